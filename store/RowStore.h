#pragma once

#include "store/PackedArray.h"

#include <QByteArray>
#include <QByteArrayView>
#include <QVector>

#include <memory>

// The cells of a snapshot, kept column by column. A cell is the number of one
// of its column's values, and a value is kept once however many rows repeat it
// (dates, names, states), until a column proves to hold mostly distinct values.
// Records are only appended; a changed record gets new values, the old bytes stay
// until the store is cleared. Copies share their arrays until one of them changes.
class RowStore
{
public:
    explicit RowStore(int columns = 0) { clear(columns); }

    void clear(int columns);
    int columnCount() const { return int(m_columns.size()); }
    quint32 recordCount() const { return m_records; }

    // A new record with every cell empty.
    quint32 append();
    void set(quint32 record, int column, QByteArrayView bytes);
    QByteArrayView cell(quint32 record, int column) const { return value(column, valueOf(record, column)); }

    // The numbers behind the cells, for a walk that judges each distinct value once.
    quint32 valueOf(quint32 record, int column) const { return quint32(m_columns.at(column).cells.at(record)); }
    quint32 valueCount(int column) const { return quint32(m_columns.at(column).ends.size()); }
    QByteArrayView value(int column, quint32 number) const;
    // Calls f(number, bytes) for every value of the column in turn.
    template <typename F> void forEachValue(int column, F &&f) const
    {
        const Column &c = m_columns.at(column);
        const char *base = c.baseBytes.constData();
        const qsizetype baseSize = c.baseBytes.size();
        qsizetype begin = 0;
        c.ends.forEach([&](qsizetype number, quint64 end) {
            const char *bytes = qsizetype(end) <= baseSize ? base + begin : c.bytes.constData() + (begin - baseSize);
            f(quint32(number), QByteArrayView(bytes, qsizetype(end) - begin));
            begin = qsizetype(end);
        });
    }

    // A column as its arrays: a value number per record, where each value ends in the values'
    // bytes (value 0, the empty one, ends at 0), and those bytes: the ones the store was built
    // over, then the ones added since.
    struct ColumnImage
    {
        PackedArray cells;
        PackedArray ends{4};
        QByteArray bytes;
        QByteArray laterBytes;
    };
    ColumnImage image(int column) const;
    // A store of these columns; keepAlive holds whatever memory their arrays lie in, which
    // stays as it is: records and values added later are kept apart.
    // The images are taken as they are: a reader checks them first (see SnapshotFile).
    static RowStore fromImages(quint32 records, const QVector<ColumnImage> &columns,
                               std::shared_ptr<const void> keepAlive = {});

private:
    struct Column
    {
        PackedArray cells;       // value number per record; 0 is the empty value
        QByteArray baseBytes;    // the values' bytes the store was built over
        QByteArray bytes;        // the bytes of the values added since, one after another
        PackedArray ends{4};     // where each value ends in baseBytes and then bytes
        QVector<quint32> seen;   // open-addressing set of value numbers + 1, while repeats are looked for
        quint32 last = 0;        // the value set last: neighbouring rows often repeat it
        bool pooling = true;
    };
    quint32 addValue(Column &column, QByteArrayView bytes);
    quint32 pooledValue(Column &column, QByteArrayView bytes);
    static QByteArrayView bytesOf(const Column &column, quint32 number);
    static void rehash(Column &column, qsizetype size);

    QVector<Column> m_columns;
    quint32 m_records = 0;
    std::shared_ptr<const void> m_keepAlive;
};
