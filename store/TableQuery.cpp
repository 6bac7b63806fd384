#include "store/TableQuery.h"
#include "store/Database.h"
#include "store/IdChunks.h"
#include "store/Schema.h"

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
        return QStringList(values.size(), QStringLiteral("?")).join(QLatin1Char(','));
    }

    QString where()
    {
        QStringList conditions;
        for (const auto &[column, value] : m_query.equal) {
            conditions << column + QStringLiteral("=?");
            bind(column, value);
        }
        for (const ColumnTest &t : m_query.tests) {
            const QString name = t.nullAsEmpty ? QStringLiteral("coalesce(%1,'')").arg(t.column) : t.column;
            switch (t.test) {
            case ColumnTest::Test::Equal:
                conditions << name + QStringLiteral("=?");
                bind(t.column, t.values.value(0));
                break;
            case ColumnTest::Test::NotEqual:
                conditions << name + QStringLiteral("<>?");
                bind(t.column, t.values.value(0));
                break;
            case ColumnTest::Test::In:
                // In none: no row, rather than a statement the engine refuses.
                conditions << (t.values.isEmpty() ? QStringLiteral("1=0")
                                                  : name + QStringLiteral(" in (") + marks(t.column, t.values) + QLatin1Char(')'));
                break;
            case ColumnTest::Test::NotIn:
                if (!t.values.isEmpty())
                    conditions << name + QStringLiteral(" not in (") + marks(t.column, t.values) + QLatin1Char(')');
                break;
            }
        }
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

    SqlStatement statement(const QString &head)
    {
        SqlStatement s;
        s.sql = head + where();
        s.values = m_values;
        return s;
    }

private:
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

} // namespace

SqlStatement TableQuery::statement(const SqlDialect *dialect) const
{
    Builder builder(*this, dialect);
    const QString what = columns.isEmpty() ? QStringLiteral("*") : columns.join(QLatin1Char(','));
    SqlStatement s = builder.statement(QStringLiteral("select %1 from %2").arg(what, table));
    s.sql += builder.order();
    return s;
}

QList<TableQuery> TableQuery::inChunks(const QString &column, const QStringList &ids) const
{
    QList<TableQuery> pieces;
    for (const QStringList &piece : IdChunks::split(ids)) {
        TableQuery query = *this;
        query.tests.append({column, ColumnTest::Test::In, IdChunks::values(piece)});
        pieces << query;
    }
    return pieces;
}

int TableQuery::count(Database &db) const
{
    const SqlStatement s = Builder(*this, &db.dialect()).statement(QStringLiteral("select count(*) from ") + table);
    QSqlQuery q = db.run(s.sql, s.values);
    return q.next() ? q.value(0).toInt() : 0;
}

int TableQuery::remove(Database &db) const
{
    return affected(db, Builder(*this, &db.dialect()).statement(QStringLiteral("delete from ") + table));
}

int TableQuery::update(Database &db, const Values &set) const
{
    Builder builder(*this, &db.dialect());
    QStringList assigned;
    for (const auto &[column, value] : set) {
        assigned << column + QStringLiteral("=?");
        builder.bind(column, value);
    }
    return affected(db, builder.statement(QStringLiteral("update %1 set %2").arg(table, assigned.join(QLatin1Char(',')))));
}

int TableQuery::copyInto(Database &db, const QString &target) const
{
    return affected(db, Builder(*this, &db.dialect()).statement(QStringLiteral("insert into %1 select * from %2").arg(target, table)));
}

QStringList TableQuery::lockRows(Database &db) const
{
    const SqlStatement s = statement(&db.dialect());
    QSqlQuery q = db.run(s.sql + db.dialect().lockRows(), s.values);
    QStringList texts;
    while (q.next())
        texts << q.value(0).toString();
    return texts;
}
