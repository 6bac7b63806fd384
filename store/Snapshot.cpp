#include "store/Snapshot.h"

#include "store/AppError.h"
#include "store/CellForm.h"
#include "store/Database.h"
#include "store/HeldRows.h"
#include "store/ResultReader.h"

#include <QRegularExpression>

#include <algorithm>
#include <iterator>
#include <memory>
#include <vector>

namespace {

QString tableOfSql(const QString &sql)
{
    static const QRegularExpression from(QStringLiteral("\\bfrom\\s+([A-Za-z_][A-Za-z0-9_]*)"),
                                         QRegularExpression::CaseInsensitiveOption);
    const auto match = from.match(sql);
    return match.hasMatch() ? match.captured(1) : QString();
}

// Every distinct value judged once, in the order they are kept: a walk over the
// values in memory order costs less than judging them in the list's order.
// Empty when no value passes: then no row needs a look.
std::vector<qint8> judgedValues(const RowStore &store, int slot, const std::function<bool(QByteArrayView)> &test)
{
    std::vector<qint8> judged(store.valueCount(slot));
    bool any = false;
    store.forEachValue(slot, [&](quint32 value, QByteArrayView bytes) {
        judged[value] = test(bytes) ? 1 : 0;
        any = any || judged[value];
    });
    return any ? judged : std::vector<qint8>();
}

} // namespace

void Snapshot::clear()
{
    m_store.clear(0);
    m_order = {};
    m_view = {};
    m_slot.clear();
    m_wholeRecord = -1;
    m_whole.clear();
    m_names.clear();
    m_kinds.clear();
    m_widths.clear();
    m_table = nullptr;
    m_keyColumn = -1;
    m_storedColumns = 0;
}

void Snapshot::open(Database &db, const TableQuery &query, const QStringList &held, SnapshotKeeper *keeper)
{
    const SqlStatement statement = query.statement();
    const TableDef *table = Schema::table(query.table);
    const ColumnDef *orderDef = table && !query.orderBy.isEmpty() ? Schema::column(*table, query.orderBy) : nullptr;
    if (held.isEmpty() || !query.isPlain() || !table || !table->rowKey || table->hiddenRowKey
        || (!query.orderBy.isEmpty() && !orderDef)) {
        m_table = table;
        load(db, statement.sql, statement.values);
        return;
    }
    // What a statement the program built is read as: its own columns only, in the table's order.
    QStringList wanted = held;
    wanted << QLatin1String(table->rowKey);
    HeldRows::Plan plan;
    plan.table = QLatin1String(table->name);
    plan.descending = query.descending;
    for (const auto &[column, value] : query.equal) {
        wanted << column;
        plan.conditions << column + QStringLiteral("=?");
    }
    if (orderDef) {
        wanted << query.orderBy;
        // Text order depends on the engine's collation: that one is left to the engine.
        if (orderDef->kind == ColumnKind::Text || orderDef->kind == ColumnKind::Logical)
            plan.engineOrder = QStringLiteral(" order by ") + QLatin1String(orderDef->name)
                               + (query.descending ? QStringLiteral(" desc") : QString());
    }
    for (const ColumnDef &def : table->columns) {
        const QString name = QLatin1String(def.name);
        if (!wanted.contains(name, Qt::CaseInsensitive))
            continue;
        if (orderDef == &def && plan.engineOrder.isEmpty())
            plan.sortColumn = int(plan.columns.size());
        if (qstrcmp(def.name, table->rowKey) == 0)
            plan.keyColumn = int(plan.columns.size());
        plan.columns << name;
        plan.kinds << def.kind;
    }
    clear();
    m_table = table;
    m_db = &db;
    KeptRows rows;
    try {
        rows = HeldRows::load(db, plan, statement.values, keeper);
    } catch (const AppError &) {
        // A table made by an older version may lack a held column: read it whole, as asked.
        load(db, statement.sql, statement.values);
        return;
    }
    // Every column of the table is offered; those not read are fetched by key.
    for (const ColumnDef &def : table->columns) {
        m_names << QLatin1String(def.name);
        m_kinds << def.kind;
        m_widths << def.width;
        m_slot << int(plan.columns.indexOf(QLatin1String(def.name)));
    }
    m_storedColumns = int(m_names.size());
    m_keyColumn = int(m_names.indexOf(QLatin1String(table->rowKey)));
    m_store = rows.store;
    m_order = rows.order;
    rebuildView();
}

void Snapshot::open(Database &db, const QString &sql, const QVariantList &values)
{
    m_table = Schema::table(tableOfSql(sql));
    load(db, sql, values);
}

void Snapshot::load(Database &db, const QString &sql, const QVariantList &values)
{
    const TableDef *table = m_table;
    clear();
    m_table = table;
    m_db = &db;
    std::unique_ptr<ResultReader> reader = ResultReader::open(db, sql, values);

    const int count = reader->columnCount();
    QStringList names;
    QVector<ColumnKind> kinds;
    QVector<int> widths;
    int hiddenAt = -1;
    for (int i = 0; i < count; ++i) {
        const QString name = reader->columnName(i);
        const ColumnDef *def = m_table ? Schema::column(*m_table, name) : nullptr;
        if (def) {
            names << QLatin1String(def->name);
            kinds << def->kind;
            widths << def->width;
            if (m_table->hiddenRowKey && qstrcmp(def->name, m_table->rowKey) == 0)
                hiddenAt = i;
        } else {
            names << name.toUpper();
            kinds << reader->reportedKind(i);
            widths << 0;
        }
    }
    // The hidden key is kept as the last stored column, out of the caller's sight.
    QVector<int> readerColumns; // per column of m_store
    for (int i = 0; i < count; ++i)
        if (i != hiddenAt)
            readerColumns << i;
    if (hiddenAt >= 0)
        readerColumns << hiddenAt;
    for (int i : readerColumns) {
        m_slot << int(m_slot.size());
        m_kinds << kinds.at(i);
        m_widths << widths.at(i);
        if (i != hiddenAt)
            m_names << names.at(i);
    }
    m_storedColumns = int(readerColumns.size());
    if (m_table && m_table->rowKey) {
        if (hiddenAt >= 0)
            m_keyColumn = m_storedColumns - 1;
        else if (!m_table->hiddenRowKey)
            m_keyColumn = int(m_names.indexOf(QLatin1String(m_table->rowKey)));
    }

    const int held = int(readerColumns.size());
    m_store.clear(held);
    QByteArray cell;
    while (reader->next()) {
        const quint32 record = m_store.append();
        for (int h = 0; h < held; ++h) {
            // A null and an empty text both leave the cell without bytes.
            const QByteArrayView text = reader->text(readerColumns.at(h));
            if (text.isEmpty())
                continue;
            if (m_kinds.at(h) == ColumnKind::Text) {
                m_store.set(record, h, text);
                continue;
            }
            cell.resize(0); // keeps its buffer: no allocation per cell
            CellForm::appendFromEngine(cell, m_kinds.at(h), text);
            m_store.set(record, h, cell);
        }
    }
    reader.reset();
    m_order.resize(qsizetype(m_store.recordCount()));
    for (quint32 r = 0; r < m_store.recordCount(); ++r)
        m_order[r] = r;
    rebuildView();
}

int Snapshot::columnIndex(const QString &name) const
{
    for (int i = 0; i < m_names.size(); ++i)
        if (m_names.at(i).compare(name, Qt::CaseInsensitive) == 0)
            return i;
    return -1;
}

bool Snapshot::isTableColumn(int c) const
{
    return m_table && c < m_names.size() && c != m_keyColumn && Schema::column(*m_table, m_names.at(c));
}

int Snapshot::visibleRow(int stored) const
{
    return m_filtered ? int(m_view.indexOf(stored)) : stored;
}

QByteArrayView Snapshot::raw(int stored, int column) const
{
    const int slot = m_slot.at(column);
    if (slot >= 0)
        return m_store.cell(m_order.at(stored), slot);
    fetchWhole(m_order.at(stored));
    return m_whole.at(column);
}

QVariant Snapshot::typed(int stored, int column) const
{
    return CellForm::typed(m_kinds.at(column), QString::fromUtf8(raw(stored, column)));
}

QVector<QByteArray> Snapshot::wholeRow(int stored) const
{
    if (holdsEveryColumn())
        return {};
    fetchWhole(m_order.at(stored));
    return m_whole;
}

void Snapshot::fetchWhole(quint32 record) const
{
    if (m_wholeRecord == qint64(record))
        return;
    const ColumnKind keyKind = m_kinds.at(m_keyColumn);
    const QVariant key = m_db->dialect().toDb(
        keyKind, CellForm::typed(keyKind, QString::fromUtf8(m_store.cell(record, m_slot.at(m_keyColumn)))));
    std::unique_ptr<ResultReader> reader = ResultReader::open(
        *m_db, QStringLiteral("select * from %1 where %2=?").arg(QLatin1String(m_table->name), QLatin1String(m_table->rowKey)),
        {key});
    QVector<QByteArray> whole(m_storedColumns);
    // A row deleted on another computer since the list was read shows empty here;
    // writing it is refused.
    if (reader->next()) {
        for (int i = 0; i < reader->columnCount(); ++i) {
            const int c = columnIndex(reader->columnName(i));
            const QByteArrayView text = reader->text(i);
            if (c >= 0 && !text.isEmpty())
                CellForm::appendFromEngine(whole[c], m_kinds.at(c), text);
        }
    }
    m_whole = whole;
    m_wholeRecord = record;
}

void Snapshot::write(int stored, const QVector<QVariant> &values)
{
    const quint32 record = m_order.at(stored);
    QVector<QByteArray> whole(m_storedColumns);
    for (int c = 0; c < m_storedColumns; ++c) {
        const QByteArray raw = CellForm::raw(m_kinds.at(c), values.at(c)).toUtf8();
        if (m_slot.at(c) >= 0)
            m_store.set(record, m_slot.at(c), raw);
        else
            whole[c] = raw;
    }
    if (holdsEveryColumn())
        return;
    m_whole = whole;
    m_wholeRecord = record;
}

void Snapshot::insert(int stored, const QVector<QVariant> &values)
{
    const int at = qBound(0, stored, storedCount());
    m_order.insert(at, m_store.append());
    write(at, values);
    rebuildView();
}

void Snapshot::remove(int stored)
{
    if (m_wholeRecord == qint64(m_order.at(stored)))
        m_wholeRecord = -1;
    m_order.removeAt(stored);
    rebuildView();
}

int Snapshot::firstVisibleMatch(int c, const std::function<bool(QByteArrayView)> &test) const
{
    const int n = visibleCount();
    const int slot = m_slot.at(c);
    if (slot < 0) {
        for (int row = 0; row < n; ++row)
            if (test(raw(storedRow(row), c)))
                return row;
        return -1;
    }
    const std::vector<qint8> judged = judgedValues(m_store, slot, test);
    for (int row = 0; row < n && !judged.empty(); ++row)
        if (judged[m_store.valueOf(m_order.at(storedRow(row)), slot)])
            return row;
    return -1;
}

QVector<int> Snapshot::storedMatches(int c, const std::function<bool(QByteArrayView)> &test) const
{
    QVector<int> rows;
    const int n = storedCount();
    const int slot = m_slot.at(c);
    if (slot < 0) {
        for (int row = 0; row < n; ++row)
            if (test(raw(row, c)))
                rows << row;
        return rows;
    }
    const std::vector<qint8> judged = judgedValues(m_store, slot, test);
    for (int row = 0; row < n && !judged.empty(); ++row)
        if (judged[m_store.valueOf(m_order.at(row), slot)])
            rows << row;
    return rows;
}

void Snapshot::setFilter(const RowFilter &filter)
{
    m_filter = filter;
    rebuildView();
}

void Snapshot::setFiltered(bool on)
{
    m_filtered = on;
    rebuildView();
}

void Snapshot::rebuildView()
{
    m_view.clear();
    if (!m_filtered || m_filter.isEmpty())
        return;
    // Columns are resolved here: a reopened query may list them elsewhere.
    const int column = columnIndex(m_filter.column());
    if (column < 0)
        return;
    m_filter.prepare(m_kinds.at(column));
    m_view = storedMatches(column, [this](QByteArrayView raw) { return m_filter.passes(raw); });
    for (RowFilter &more : m_filter.further()) {
        const int other = columnIndex(more.column());
        more.prepare(other < 0 ? ColumnKind::Text : m_kinds.at(other));
        const QVector<int> passing =
            other < 0 ? QVector<int>() : storedMatches(other, [&more](QByteArrayView raw) { return more.passes(raw); });
        QVector<int> both;
        std::set_intersection(m_view.cbegin(), m_view.cend(), passing.cbegin(), passing.cend(), std::back_inserter(both));
        m_view = both;
    }
}
