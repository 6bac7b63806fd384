#include "store/TableQuery.h"
#include "store/Database.h"
#include "store/IdChunks.h"
#include "store/Schema.h"
#include "store/SqlText.h"

namespace {

// The where and order of a query as SQL text, its values collected in the order of their marks.
class Builder
{
public:
    Builder(const TableQuery &query, const SqlDialect *dialect)
        : m_query(query), m_dialect(dialect), m_table(dialect ? Schema::table(query.table) : nullptr)
    {
    }

    // A value made ready to bind for its column, where the schema knows the column's kind.
    void bind(const QString &column, const QVariant &value) { bind(definition(column), value); }

    // Marks for many values of one column, its kind found once.
    QString marks(const QString &column, const QVariantList &values)
    {
        const ColumnDef *def = definition(column);
        for (const QVariant &value : values)
            bind(def, value);
        return bindMarks(values.size());
    }

    // One test as a condition, its values bound; empty for a test every row passes.
    QString condition(const ColumnTest &t)
    {
        QString name = t.trimmed ? QStringLiteral("trim(%1)").arg(t.column) : t.column;
        if (t.nullAsEmpty)
            name = QStringLiteral("coalesce(%1,'')").arg(name);
        switch (t.test) {
        case ColumnTest::Test::Equal:
            return compared(name, QStringLiteral("=?"), t);
        case ColumnTest::Test::NotEqual:
            return compared(name, QStringLiteral("<>?"), t);
        case ColumnTest::Test::Less:
            return compared(name, QStringLiteral("<?"), t);
        case ColumnTest::Test::In:
            // In none: no row, rather than a statement the engine refuses.
            return t.values.isEmpty() ? QStringLiteral("1=0") : name + QStringLiteral(" in (") + marks(t.column, t.values) + QLatin1Char(')');
        case ColumnTest::Test::NotIn:
            return t.values.isEmpty() ? QString() : name + QStringLiteral(" not in (") + marks(t.column, t.values) + QLatin1Char(')');
        case ColumnTest::Test::Null:
            return t.column + QStringLiteral(" is null");
        case ColumnTest::Test::NotNull:
            return t.column + QStringLiteral(" is not null");
        }
        return {};
    }

    // The query's conditions; each call binds their values again, for one more table.
    QString where()
    {
        QStringList conditions;
        for (const auto &[column, value] : m_query.equal) {
            conditions << column + QStringLiteral("=?");
            bind(column, value);
        }
        for (const ColumnTest &t : m_query.tests)
            if (const QString c = condition(t); !c.isEmpty())
                conditions << c;
        return conditions.isEmpty() ? QString() : QStringLiteral(" where ") + conditions.join(QStringLiteral(" and "));
    }

    QString order() const
    {
        if (m_query.orderBy.isEmpty())
            return {};
        QString text = QStringLiteral(" order by ") + m_query.orderBy + (m_query.descending ? QStringLiteral(" desc") : QString());
        for (const QString &column : m_query.thenBy)
            text += QStringLiteral(", ") + column;
        return text;
    }

    QString limit() const { return m_query.limit > 0 ? QStringLiteral(" limit %1").arg(m_query.limit) : QString(); }

    SqlStatement statement(const QString &head)
    {
        SqlStatement s;
        s.sql = head + where();
        s.values = m_values;
        return s;
    }

    // The select over every table of the query, one after the other, without order.
    QString selects()
    {
        const QString what = m_query.columns.isEmpty() ? QStringLiteral("*") : m_query.columns.join(QLatin1Char(','));
        QStringList parts;
        for (const QString &table : QStringList{m_query.table} + m_query.alsoFrom)
            parts << QStringLiteral("select %1 from %2").arg(what, table) + where();
        return parts.join(QStringLiteral(" union all "));
    }

    const QVariantList &values() const { return m_values; }

private:
    QString compared(const QString &name, const QString &op, const ColumnTest &t)
    {
        bind(t.column, t.values.value(0));
        return name + op;
    }

    const ColumnDef *definition(const QString &column) const
    {
        return m_table ? Schema::column(*m_table, column) : nullptr;
    }

    void bind(const ColumnDef *def, const QVariant &value) { m_values << (def ? m_dialect->toDb(def->kind, value) : value); }

    const TableQuery &m_query;
    const SqlDialect *m_dialect;
    const TableDef *m_table;
    QVariantList m_values;
};

int affected(Database &db, const SqlStatement &statement)
{
    return db.run(statement.sql, statement.values).numRowsAffected();
}

// The query over each of its tables alone: a statement that changes rows names one table.
QList<TableQuery> eachTable(const TableQuery &query)
{
    QList<TableQuery> tables{query};
    tables.first().alsoFrom.clear();
    for (const QString &table : query.alsoFrom) {
        tables << tables.first();
        tables.last().table = table;
    }
    return tables;
}

TableQuery withIn(const TableQuery &query, const QString &column, const QStringList &ids)
{
    TableQuery piece = query;
    piece.tests.append({column, ColumnTest::Test::In, IdChunks::values(ids)});
    return piece;
}

} // namespace

SqlStatement TableQuery::statement(const SqlDialect *dialect) const
{
    Builder builder(*this, dialect);
    const QString sql = builder.selects() + builder.order() + builder.limit();
    return {sql, builder.values()};
}

SqlStatement TableQuery::heldStatement(const SqlDialect &dialect) const
{
    SqlStatement s = statement(&dialect);
    s.sql += dialect.lockRows();
    return s;
}

QList<TableQuery> TableQuery::inChunks(const QString &column, const QStringList &ids) const
{
    QList<TableQuery> pieces;
    for (const QStringList &piece : IdChunks::split(ids, IdChunks::Size / int(1 + alsoFrom.size())))
        pieces << withIn(*this, column, piece);
    return pieces;
}

QSqlQuery TableQuery::select(Database &db) const
{
    const SqlStatement s = statement(&db.dialect());
    return db.run(s.sql, s.values);
}

QSqlQuery TableQuery::selectHeld(Database &db) const
{
    const SqlStatement s = heldStatement(db.dialect());
    return db.run(s.sql, s.values);
}

int TableQuery::count(Database &db) const
{
    int counted = 0;
    for (const TableQuery &one : eachTable(*this)) {
        const SqlStatement s = Builder(one, &db.dialect()).statement(QStringLiteral("select count(*) from ") + one.table);
        QSqlQuery q = db.run(s.sql, s.values);
        counted += q.next() ? q.value(0).toInt() : 0;
    }
    return counted;
}

std::pair<int, int> TableQuery::countWith(Database &db, const ColumnTest &also) const
{
    std::pair<int, int> counted{0, 0};
    for (const TableQuery &one : eachTable(*this)) {
        Builder builder(one, &db.dialect());
        // Bound first: the condition comes before the where.
        const QString passing = builder.condition(also);
        const SqlStatement s = builder.statement(QStringLiteral("select count(*), sum(case when %1 then 1 else 0 end) from %2")
                                                     .arg(passing.isEmpty() ? QStringLiteral("1=1") : passing, one.table));
        QSqlQuery q = db.run(s.sql, s.values);
        if (q.next()) {
            counted.first += q.value(0).toInt();
            // No row sums to null.
            counted.second += q.value(1).toInt();
        }
    }
    return counted;
}

int TableQuery::remove(Database &db) const
{
    int removed = 0;
    for (const TableQuery &one : eachTable(*this))
        removed += affected(db, Builder(one, &db.dialect()).statement(QStringLiteral("delete from ") + one.table));
    return removed;
}

int TableQuery::update(Database &db, const Values &set) const
{
    int changed = 0;
    for (const TableQuery &one : eachTable(*this)) {
        Builder builder(one, &db.dialect());
        QStringList assigned;
        for (const auto &[column, value] : set) {
            assigned << column + QStringLiteral("=?");
            builder.bind(column, value);
        }
        changed += affected(db, builder.statement(QStringLiteral("update %1 set %2").arg(one.table, assigned.join(QLatin1Char(',')))));
    }
    return changed;
}

bool TableQuery::updateEach(Database &db, const QString &column, const QStringList &ids, const Values &set) const
{
    for (const QStringList &piece : IdChunks::split(ids))
        if (withIn(*this, column, piece).update(db, set) != piece.size())
            return false;
    return true;
}

int TableQuery::copyInto(Database &db, const QString &target) const
{
    int copied = 0;
    for (const TableQuery &one : eachTable(*this))
        copied += affected(db, Builder(one, &db.dialect()).statement(QStringLiteral("insert into %1 select * from %2").arg(target, one.table)));
    return copied;
}

QSqlQuery TableQuery::repeated(Database &db) const
{
    TableQuery rows = *this;
    rows.orderBy.clear();
    rows.thenBy.clear();
    rows.limit = 0;
    const SqlStatement all = rows.statement(&db.dialect());
    const TableDef *def = Schema::table(table);
    QStringList keys;
    for (const QString &column : columns) {
        const ColumnDef *c = def ? Schema::column(*def, column) : nullptr;
        keys << (c && c->kind == ColumnKind::Text ? QStringLiteral("trim(%1)").arg(column) : column);
    }
    const QString key = keys.join(QLatin1Char(','));
    return db.run(QStringLiteral("select %1 from (%2) rows_of_all group by %1 having count(*)>1").arg(key, all.sql), all.values);
}

QStringList TableQuery::lockRows(Database &db) const
{
    QSqlQuery q = selectHeld(db);
    QStringList texts;
    while (q.next())
        texts << q.value(0).toString();
    return texts;
}
