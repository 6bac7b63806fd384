#include "store/SnapshotFile.h"

#include <QFile>
#include <QSaveFile>
#include <QtEndian>

#include <cstring>
#include <memory>

namespace SnapshotFile {

namespace {

constexpr char magic[8] = {'P', 'L', 'K', 'E', 'P', 'T', '\r', '\n'};
// A file of any other version is not read: a later program may lay its arrays out otherwise.
constexpr quint32 version = 1;
constexpr qsizetype fixedHeader = 40; // magic, version, columns, records, size, checksum
constexpr qsizetype checksumAt = 32;
constexpr qsizetype chunkSize = 8192;

// A 64-bit checksum that reads eight bytes at a time in four lanes: a million rows take milliseconds.
class Checksum
{
public:
    void add(const char *data, qsizetype size)
    {
        m_total += quint64(size);
        if (m_filled) {
            const qsizetype take = qMin<qsizetype>(size, 32 - m_filled);
            std::memcpy(m_buffer + m_filled, data, take);
            m_filled += int(take);
            data += take;
            size -= take;
            if (m_filled < 32)
                return;
            block(m_buffer);
            m_filled = 0;
        }
        for (; size >= 32; data += 32, size -= 32)
            block(data);
        std::memcpy(m_buffer, data, size);
        m_filled = int(size);
    }
    quint64 result() const
    {
        quint64 h = rotl(m_lanes[0], 1) + rotl(m_lanes[1], 7) + rotl(m_lanes[2], 12) + rotl(m_lanes[3], 18) + m_total;
        for (int i = 0; i < m_filled; ++i)
            h = rotl(h ^ (quint8(m_buffer[i]) * prime5), 11) * prime1;
        h ^= h >> 33;
        h *= prime2;
        h ^= h >> 29;
        h *= prime3;
        return h ^ (h >> 32);
    }

private:
    static constexpr quint64 prime1 = 0x9E3779B185EBCA87ull;
    static constexpr quint64 prime2 = 0xC2B2AE3D27D4EB4Full;
    static constexpr quint64 prime3 = 0x165667B19E3779F9ull;
    static constexpr quint64 prime5 = 0x27D4EB2F165667C5ull;
    static quint64 rotl(quint64 x, int r) { return (x << r) | (x >> (64 - r)); }
    void block(const char *p)
    {
        for (int lane = 0; lane < 4; ++lane) {
            quint64 word;
            std::memcpy(&word, p + 8 * lane, 8);
            m_lanes[lane] = rotl(m_lanes[lane] + word * prime2, 31) * prime1;
        }
    }

    quint64 m_lanes[4] = {prime1 + prime2, prime2, 0, 0 - prime1};
    char m_buffer[32];
    int m_filled = 0;
    quint64 m_total = 0;
};

qsizetype padded(qsizetype size)
{
    return (size + 7) & ~qsizetype(7);
}

void put32(QByteArray &out, quint32 value)
{
    value = qToLittleEndian(value);
    out.append(reinterpret_cast<const char *>(&value), 4);
}

void put64(QByteArray &out, quint64 value)
{
    value = qToLittleEndian(value);
    out.append(reinterpret_cast<const char *>(&value), 8);
}

void putBytes(QByteArray &out, const QByteArray &bytes)
{
    put32(out, quint32(bytes.size()));
    out.append(bytes);
    out.resize(padded(out.size()), '\0');
}

// The header, once with the sections' places left open to learn its size, then with them.
QByteArray header(const QByteArray &key, const KeptRows &rows, quint64 records, const QVector<quint64> &offsets, quint64 size)
{
    QByteArray out;
    out.append(magic, 8);
    put32(out, version);
    put32(out, quint32(rows.store.columnCount()));
    put64(out, records);
    put64(out, size);
    put64(out, 0); // the checksum, written last
    putBytes(out, key);
    put64(out, quint64(rows.mark.seq));
    put64(out, quint64(rows.mark.salt));
    putBytes(out, rows.mark.stamp);
    putBytes(out, rows.mark.writers);
    put32(out, quint32(rows.positions.width()));
    put32(out, 0);
    put64(out, offsets.value(0));
    for (int c = 0; c < rows.store.columnCount(); ++c) {
        const RowStore::ColumnImage image = rows.store.image(c);
        put32(out, quint32(image.cells.width()));
        put32(out, 0);
        put64(out, offsets.value(1 + 3 * c));
        put64(out, quint64(image.ends.size()));
        put64(out, offsets.value(2 + 3 * c));
        put64(out, quint64(image.bytes.size() + image.laterBytes.size()));
        put64(out, offsets.value(3 + 3 * c));
    }
    return out;
}

void appendNumber(QByteArray &out, int width, quint64 value)
{
    value = qToLittleEndian(value);
    out.append(reinterpret_cast<const char *>(&value), width); // the low bytes come first
}

class Output
{
public:
    explicit Output(QSaveFile &file) : m_file(file) {}
    void write(const char *data, qsizetype size)
    {
        m_sum.add(data, size);
        m_ok = m_ok && m_file.write(data, size) == size;
        m_written += size;
    }
    void pad()
    {
        static const char zeros[8] = {};
        write(zeros, padded(m_written) - m_written);
    }
    // A packed array's numbers in the list's order, at its own width.
    void permuted(const PackedArray &array, const QVector<quint32> &order)
    {
        QByteArray chunk;
        const int width = array.width();
        for (qsizetype at = 0; at < order.size(); at += chunkSize) {
            const qsizetype count = qMin<qsizetype>(chunkSize, order.size() - at);
            chunk.resize(0);
            for (qsizetype i = 0; i < count; ++i)
                appendNumber(chunk, width, array.at(order.at(at + i)));
            write(chunk.constData(), chunk.size());
        }
        pad();
    }
    void whole(const PackedArray &array)
    {
        QByteArray chunk;
        for (qsizetype at = 0; at < array.size(); at += chunkSize) {
            chunk.resize(0);
            array.appendBytes(chunk, at, qMin<qsizetype>(chunkSize, array.size() - at));
            write(chunk.constData(), chunk.size());
        }
        pad();
    }
    bool ok() const { return m_ok; }
    quint64 checksum() const { return m_sum.result(); }

private:
    QSaveFile &m_file;
    Checksum m_sum;
    qsizetype m_written = 0;
    bool m_ok = true;
};

// What a file says, read with every bound checked.
class Input
{
public:
    Input(const char *data, qsizetype size, qsizetype at) : m_data(data), m_size(size), m_at(at) {}
    bool ok() const { return m_ok; }
    quint32 u32()
    {
        quint32 value = 0;
        if (take(4))
            std::memcpy(&value, m_data + m_at - 4, 4);
        return qFromLittleEndian(value);
    }
    quint64 u64()
    {
        quint64 value = 0;
        if (take(8))
            std::memcpy(&value, m_data + m_at - 8, 8);
        return qFromLittleEndian(value);
    }
    QByteArray bytes()
    {
        const quint32 size = u32();
        if (!take(size))
            return {};
        QByteArray value(m_data + m_at - size, size);
        m_at = padded(m_at);
        return value;
    }
    // Bytes at a place the header names, inside the file and on an eight-byte boundary.
    QByteArray section(quint64 offset, quint64 size)
    {
        if (offset % 8 || offset > quint64(m_size) || size > quint64(m_size) - offset) {
            m_ok = false;
            return {};
        }
        return QByteArray::fromRawData(m_data + offset, qsizetype(size));
    }

private:
    bool take(quint64 size)
    {
        m_ok = m_ok && size <= quint64(m_size - m_at);
        if (m_ok)
            m_at += qsizetype(size);
        return m_ok;
    }
    const char *m_data;
    qsizetype m_size;
    qsizetype m_at;
    bool m_ok = true;
};

bool validWidth(quint32 width)
{
    return width == 1 || width == 2 || width == 4 || width == 8;
}

// Every number of the array below the limit: a cell names a value the column has.
bool allBelow(const PackedArray &array, quint64 limit)
{
    const qsizetype n = array.size();
    quint64 largest = 0;
    for (qsizetype i = 0; i < n; ++i)
        largest = qMax(largest, array.at(i));
    return n == 0 || largest < limit;
}

// The values' ends rise from 0 to the end of their bytes.
bool endsRise(const PackedArray &ends, quint64 bytes)
{
    if (ends.size() == 0 || ends.at(0) != 0)
        return false;
    for (qsizetype i = 1; i < ends.size(); ++i)
        if (ends.at(i) < ends.at(i - 1))
            return false;
    return ends.at(ends.size() - 1) == bytes;
}

struct Mapping
{
    QFile file;
    const char *data = nullptr;
    qsizetype size = 0;
};

} // namespace

bool write(const QString &path, const QByteArray &key, const KeptRows &rows)
{
    const RowStore &store = rows.store;
    const quint64 records = quint64(rows.order.size());
    // The sections' places follow from the header's size and each array's.
    QVector<quint64> offsets;
    quint64 at = quint64(padded(header(key, rows, records, {}, 0).size()));
    offsets << at;
    at += quint64(padded(records * rows.positions.width()));
    for (int c = 0; c < store.columnCount(); ++c) {
        const RowStore::ColumnImage image = store.image(c);
        offsets << at;
        at += quint64(padded(records * image.cells.width()));
        offsets << at;
        at += quint64(padded(image.ends.size() * 4));
        offsets << at;
        at += quint64(padded(image.bytes.size() + image.laterBytes.size()));
    }
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return false;
    const QByteArray head = header(key, rows, records, offsets, at);
    file.write(head.constData(), checksumAt + 8);
    Output out(file);
    out.write(head.constData() + checksumAt + 8, head.size() - checksumAt - 8);
    out.pad();
    out.permuted(rows.positions, rows.order);
    for (int c = 0; c < store.columnCount(); ++c) {
        const RowStore::ColumnImage image = store.image(c);
        out.permuted(image.cells, rows.order);
        out.whole(image.ends);
        out.write(image.bytes.constData(), image.bytes.size());
        out.write(image.laterBytes.constData(), image.laterBytes.size());
        out.pad();
    }
    const quint64 sum = qToLittleEndian(out.checksum());
    if (!out.ok() || !file.seek(checksumAt) || file.write(reinterpret_cast<const char *>(&sum), 8) != 8)
        return false;
    return file.commit();
}

std::optional<KeptRows> read(const QString &path, const QByteArray &key)
{
    auto mapping = std::make_shared<Mapping>();
    mapping->file.setFileName(path);
    if (!mapping->file.open(QIODevice::ReadOnly) || mapping->file.size() < fixedHeader)
        return std::nullopt;
    mapping->size = qsizetype(mapping->file.size());
    mapping->data = reinterpret_cast<const char *>(mapping->file.map(0, mapping->size));
    if (!mapping->data || std::memcmp(mapping->data, magic, 8) != 0)
        return std::nullopt;
    Input in(mapping->data, mapping->size, 8);
    const quint32 fileVersion = in.u32();
    const quint32 columns = in.u32();
    const quint64 records = in.u64();
    const quint64 size = in.u64();
    const quint64 sum = in.u64();
    if (fileVersion != version || size != quint64(mapping->size) || records > 0xffffffffu || columns > 1024)
        return std::nullopt;
    Checksum check;
    check.add(mapping->data + checksumAt + 8, mapping->size - checksumAt - 8);
    if (check.result() != sum || in.bytes() != key)
        return std::nullopt;

    KeptRows rows;
    rows.mark.seq = qint64(in.u64());
    rows.mark.salt = qint64(in.u64());
    rows.mark.stamp = in.bytes();
    rows.mark.writers = in.bytes();
    const quint32 positionWidth = in.u32();
    in.u32();
    const quint64 positionsAt = in.u64();
    if (!in.ok() || !validWidth(positionWidth))
        return std::nullopt;
    rows.positions = PackedArray::over(in.section(positionsAt, records * positionWidth), int(positionWidth));
    QVector<RowStore::ColumnImage> images(columns);
    for (quint32 c = 0; c < columns; ++c) {
        const quint32 cellWidth = in.u32();
        in.u32();
        const quint64 cellsAt = in.u64();
        const quint64 values = in.u64();
        const quint64 endsAt = in.u64();
        const quint64 bytes = in.u64();
        const quint64 bytesAt = in.u64();
        if (!in.ok() || !validWidth(cellWidth) || values == 0 || values > 0xffffffffu || bytes > 0xffffffffu)
            return std::nullopt;
        RowStore::ColumnImage &image = images[c];
        image.cells = PackedArray::over(in.section(cellsAt, records * cellWidth), int(cellWidth));
        image.ends = PackedArray::over(in.section(endsAt, values * 4), 4);
        image.bytes = in.section(bytesAt, bytes);
        if (!in.ok() || !endsRise(image.ends, bytes) || !allBelow(image.cells, values))
            return std::nullopt;
    }
    rows.store = RowStore::fromImages(quint32(records), images, mapping);
    rows.order.resize(qsizetype(records));
    for (quint32 r = 0; r < quint32(records); ++r)
        rows.order[r] = r;
    return rows;
}

} // namespace SnapshotFile
