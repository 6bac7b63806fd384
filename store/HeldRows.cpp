#include "store/HeldRows.h"

#include "store/AppError.h"
#include "store/CellForm.h"
#include "store/Database.h"
#include "store/IdChunks.h"
#include "store/ListOrder.h"
#include "store/ReadTransaction.h"
#include "store/ResultReader.h"
#include "store/SnapshotKeeper.h"
#include "store/SqlText.h"

#include <QDir>
#include <QFileInfo>

#include <charconv>
#include <cstring>
#include <limits>
#include <memory>

namespace HeldRows {

namespace {

bool onPostgres(Database &db)
{
    return db.engine() == Engine::PostgreSQL;
}

// A line number of PostgreSQL's pages stays below this for any page size it is built with.
constexpr quint64 linesPerPage = 2048;

// A row's place in its table as a number that orders like the table: SQLite's rowid, or
// PostgreSQL's ctid "(page,line)". Empty for a place that cannot be told.
std::optional<quint64> placeOf(QByteArrayView text, bool postgres)
{
    const char *p = text.data();
    const char *end = p + text.size();
    if (!postgres) {
        qint64 rowid = -1;
        const auto read = std::from_chars(p, end, rowid);
        if (read.ec != std::errc() || read.ptr != end || rowid < 0)
            return std::nullopt;
        return quint64(rowid);
    }
    quint64 page = 0, line = 0;
    if (text.size() < 5 || *p != '(' || end[-1] != ')')
        return std::nullopt;
    const auto pageRead = std::from_chars(p + 1, end, page);
    if (pageRead.ec != std::errc() || *pageRead.ptr != ',')
        return std::nullopt;
    const auto lineRead = std::from_chars(pageRead.ptr + 1, end, line);
    if (lineRead.ec != std::errc() || lineRead.ptr != end - 1 || line >= linesPerPage)
        return std::nullopt;
    return page * linesPerPage + line;
}

QString selectSql(Database &db, const Plan &plan, const QString &more = {})
{
    QStringList conditions = plan.conditions;
    if (!more.isEmpty())
        conditions << more;
    return QStringLiteral("select %1,%2 from %3")
               .arg(plan.columns.join(QLatin1Char(',')), onPostgres(db) ? QStringLiteral("ctid") : QStringLiteral("rowid"),
                    plan.table)
           + (conditions.isEmpty() ? QString() : QStringLiteral(" where ") + conditions.join(QStringLiteral(" and ")))
           + plan.engineOrder;
}

// Appends the reader's rows to the store with their places; false when a place could not be told.
bool readInto(KeptRows &rows, ResultReader &reader, const Plan &plan, bool postgres)
{
    const int count = int(plan.columns.size());
    QByteArray cell;
    bool placed = true;
    while (reader.next()) {
        const quint32 record = rows.store.append();
        for (int c = 0; c < count; ++c) {
            // A null and an empty text both leave the cell without bytes.
            const QByteArrayView text = reader.text(c);
            if (text.isEmpty())
                continue;
            if (plan.kinds.at(c) == ColumnKind::Text) {
                rows.store.set(record, c, text);
                continue;
            }
            cell.resize(0); // keeps its buffer: no allocation per cell
            CellForm::appendFromEngine(cell, plan.kinds.at(c), text);
            rows.store.set(record, c, cell);
        }
        const std::optional<quint64> place = placeOf(reader.text(count), postgres);
        rows.positions.append(place.value_or(0));
        placed = placed && place;
    }
    return placed;
}

ListOrder orderOf(Database &db, const KeptRows &rows, const Plan &plan)
{
    // Where the engines differ, the list follows its own: SQLite puts a null before every value, PostgreSQL after.
    const double null = onPostgres(db) ? std::numeric_limits<double>::infinity() : -std::numeric_limits<double>::infinity();
    return ListOrder(rows.store, plan.sortColumn, plan.kinds.at(plan.sortColumn), plan.descending, null);
}

KeptRows readWhole(Database &db, const Plan &plan, const QVariantList &values)
{
    KeptRows rows;
    rows.store.clear(int(plan.columns.size()));
    std::unique_ptr<ResultReader> reader = ResultReader::open(db, selectSql(db, plan), values);
    const bool placed = readInto(rows, *reader, plan, onPostgres(db));
    reader.reset();
    // Without every place the rows keep the order they came in, and nothing is kept of them.
    if (!placed)
        rows.positions.clear();
    rows.order.resize(qsizetype(rows.store.recordCount()));
    for (quint32 r = 0; r < rows.store.recordCount(); ++r)
        rows.order[r] = r;
    if (plan.sortColumn >= 0)
        rows.order = orderOf(db, rows, plan).sorted(rows.order, rows.positions);
    return rows;
}

// The changed keys, looked up once for each of a million kept values: a hash of a few
// multiplications, then the bytes compared.
class KeySet
{
public:
    explicit KeySet(const QVector<QByteArray> &keys) : m_keys(keys)
    {
        qsizetype size = 64;
        while (size < 4 * keys.size())
            size *= 2;
        m_slots = QVector<qint32>(size, -1);
        for (qsizetype k = 0; k < keys.size(); ++k) {
            qsizetype at = slotOf(keys.at(k));
            while (m_slots.at(at) >= 0)
                at = (at + 1) & (size - 1);
            m_slots[at] = qint32(k);
        }
    }
    bool contains(QByteArrayView key) const
    {
        for (qsizetype at = slotOf(key); m_slots.at(at) >= 0; at = (at + 1) & (m_slots.size() - 1))
            if (m_keys.at(m_slots.at(at)) == key)
                return true;
        return false;
    }

private:
    qsizetype slotOf(QByteArrayView key) const
    {
        quint64 h = 0x9E3779B97F4A7C15ull ^ quint64(key.size());
        const char *p = key.data();
        qsizetype n = key.size();
        for (; n >= 8; p += 8, n -= 8) {
            quint64 word;
            std::memcpy(&word, p, 8);
            h = (h ^ word) * 0xff51afd7ed558ccdull;
            h ^= h >> 32;
        }
        quint64 rest = 0;
        std::memcpy(&rest, p, size_t(n));
        h = (h ^ rest) * 0xc4ceb9fe1a85ec53ull;
        h ^= h >> 29;
        return qsizetype(h & quint64(m_slots.size() - 1));
    }

    const QVector<QByteArray> &m_keys;
    QVector<qint32> m_slots;
};

// The kept rows with the changed ones read again: those the statement no longer gives leave the
// list, the others take their new cells and places. False when a row's place cannot be told.
bool readChanged(KeptRows &rows, Database &db, const Plan &plan, const QVariantList &values,
                 const ChangeMark::Mark &since, const QVector<QByteArray> &changed)
{
    const KeySet keys(changed);
    const int key = plan.keyColumn;
    std::vector<qint8> hit(rows.store.valueCount(key));
    for (quint32 v = 0; v < quint32(hit.size()); ++v)
        hit[v] = keys.contains(rows.store.value(key, v)) ? 1 : 0;
    QVector<quint32> kept;
    kept.reserve(rows.order.size());
    for (quint32 record : std::as_const(rows.order))
        if (!hit[rows.store.valueOf(record, key)])
            kept << record;
    const quint32 first = rows.store.recordCount();
    if (!onPostgres(db)) {
        // In the table's order, found by the log in the same view: the rows a move added lie together.
        const SqlStatement changedKeys = ChangeMark::changedKeys(db, plan.table, since);
        const QString changedRows = QStringLiteral("rowid in (select rowid from %1 where %2 in (%3))")
                                        .arg(plan.table, plan.columns.at(key), changedKeys.sql);
        std::unique_ptr<ResultReader> reader =
            ResultReader::open(db, selectSql(db, plan, changedRows), QVariantList(values) << changedKeys.values);
        if (!readInto(rows, *reader, plan, false))
            return false;
    } else {
        // A bitmap scan takes each piece's rows in the table's order.
        QStringList ids;
        for (const QByteArray &id : changed)
            ids << QString::fromUtf8(id);
        for (const QStringList &piece : IdChunks::split(ids)) {
            std::unique_ptr<ResultReader> reader = ResultReader::open(
                db, selectSql(db, plan, QStringLiteral("%1 in (%2)").arg(plan.columns.at(key), bindMarks(piece.size()))),
                QVariantList(values) << IdChunks::values(piece));
            if (!readInto(rows, *reader, plan, true))
                return false;
        }
    }
    QVector<quint32> added;
    for (quint32 r = first; r < rows.store.recordCount(); ++r)
        added << r;
    rows.order = orderOf(db, rows, plan).merged(kept, added, rows.positions);
    return true;
}

// What the kept rows are: the database and its identity, the statement and the columns.
QByteArray keyOf(Database &db, const Plan &plan, const QVariantList &values, const QString &identity)
{
    const DataLink &link = db.link();
    const QString place = db.engine() == Engine::SQLite
                              ? QFileInfo(QDir(db.workingDir()).absoluteFilePath(link.dataSource)).canonicalFilePath()
                              : link.dataSource + QLatin1Char('/') + link.initialCatalog;
    QStringList parts{onPostgres(db) ? QStringLiteral("postgresql") : QStringLiteral("sqlite"), identity, place, plan.table};
    for (int c = 0; c < plan.columns.size(); ++c)
        parts << QStringLiteral("%1:%2").arg(plan.columns.at(c)).arg(int(plan.kinds.at(c)));
    parts << plan.conditions;
    for (const QVariant &value : values)
        parts << value.toString();
    parts << QStringLiteral("order %1 %2").arg(plan.sortColumn).arg(plan.descending ? QStringLiteral("desc") : QString());
    return parts.join(QLatin1Char('\n')).toUtf8();
}

// Starts from the kept rows where the log vouches for them; empty where the database keeps no log.
std::optional<KeptRows> loadKept(Database &db, const Plan &plan, const QVariantList &values, SnapshotKeeper &keeper)
{
    ReadTransaction transaction(db);
    const std::optional<ChangeMark::State> state = ChangeMark::read(db, plan.table);
    if (!state)
        return std::nullopt;
    const QByteArray key = keyOf(db, plan, values, state->identity);
    if (std::optional<KeptRows> rows = keeper.take(key)) {
        // Past half the list, reading it whole costs less than reading its rows one by one.
        const qsizetype most = qMax<qsizetype>(1000, rows->order.size() / 2);
        const std::optional<QVector<QByteArray>> changed = ChangeMark::changedSince(db, plan.table, rows->mark, *state, most);
        if (changed && (changed->isEmpty() || readChanged(*rows, db, plan, values, rows->mark, *changed))) {
            rows->mark = state->mark;
            transaction.end();
            keeper.keep(key, *rows, changed->size());
            keeper.noteLoad(changed->isEmpty() ? SnapshotKeeper::Load::Kept : SnapshotKeeper::Load::Changes,
                            changed->size());
            return rows;
        }
        keeper.drop(key);
    }
    KeptRows rows = readWhole(db, plan, values);
    rows.mark = state->mark;
    transaction.end();
    if (rows.positions.size() == qsizetype(rows.store.recordCount()))
        keeper.keep(key, rows, -1);
    keeper.noteLoad(SnapshotKeeper::Load::Whole);
    return rows;
}

} // namespace

KeptRows load(Database &db, const Plan &plan, const QVariantList &values, SnapshotKeeper *keeper)
{
    // Only an order made in memory can take changed rows into their places; a transaction already
    // open on the connection would not give the mark and the rows one view.
    if (keeper && plan.sortColumn >= 0 && plan.keyColumn >= 0 && !db.inTransaction()) {
        try {
            if (std::optional<KeptRows> rows = loadKept(db, plan, values, *keeper))
                return *rows;
        } catch (const AppError &) {
            // A log that cannot be read leaves the list to be read whole, as before anything was kept.
        }
        keeper->noteLoad(SnapshotKeeper::Load::Whole);
    }
    return readWhole(db, plan, values);
}

} // namespace HeldRows
