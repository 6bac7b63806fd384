#include "store/TableMend.h"

#include "store/Database.h"
#include "store/ExistingTables.h"
#include "store/Schema.h"
#include "store/SqlText.h"

#include <QRegularExpression>

namespace TableMend {

namespace {

using ExistingTables::Column;
using ExistingTables::hasColumn;

// The archive moves copy whole rows by position, so these keep the schema's order.
bool keepsColumnOrder(const TableDef &table)
{
    return qstrcmp(table.name, "PL") == 0 || qstrcmp(table.name, "PL_A") == 0;
}

// Makes the table anew with the schema's columns, then any others it had, and copies every row.
void rebuildTable(Database &db, const TableDef &table, const QList<Column> &existing)
{
    const QString name = QLatin1String(table.name);
    const QString fresh = name + QStringLiteral("_MEND");
    QStringList definitions;
    QStringList copied;
    for (const ColumnDef &c : table.columns) {
        definitions << QLatin1String(c.name) + QLatin1Char(' ') + db.dialect().columnType(c);
        if (hasColumn(existing, QLatin1String(c.name)))
            copied << QLatin1String(c.name);
    }
    for (const Column &c : existing) {
        if (Schema::column(table, c.name))
            continue;
        const QString quoted = sqlIdentifier(c.name);
        definitions << (quoted + QLatin1Char(' ') + c.type).trimmed();
        copied << quoted;
    }
    db.execute(QStringLiteral("create table %1 (%2)").arg(fresh, definitions.join(QStringLiteral(", "))));
    db.execute(QStringLiteral("insert into %1 (%2) select %2 from %3").arg(fresh, copied.join(QLatin1Char(',')), name));
    db.execute(QStringLiteral("drop table %1").arg(name));
    db.execute(QStringLiteral("alter table %1 rename to %2").arg(fresh, name));
}

// The table holds the schema's first columns in the schema's order and nothing else:
// columns added at the end keep the order both document tables share.
bool holdsSchemaHead(const TableDef &table, const QList<Column> &existing)
{
    if (existing.size() > table.columns.size())
        return false;
    for (int i = 0; i < existing.size(); ++i)
        if (existing.at(i).name.compare(QLatin1String(table.columns.at(i).name), Qt::CaseInsensitive) != 0)
            return false;
    return true;
}

// A text column an earlier version made narrower than ours (SQLite keeps no declared width).
void widenNarrowText(Database &db, const TableDef &table, const QList<Column> &existing)
{
    if (db.engine() != Engine::PostgreSQL)
        return;
    static const QRegularExpression varchar(QStringLiteral("^character varying\\(([0-9]+)\\)$"));
    for (const Column &e : existing) {
        const ColumnDef *c = Schema::column(table, e.name);
        const auto m = varchar.match(e.type.toLower());
        if (c && c->kind == ColumnKind::Text && m.hasMatch() && m.captured(1).toInt() < c->width)
            db.execute(QStringLiteral("alter table %1 alter column %2 type %3")
                           .arg(QLatin1String(table.name), QLatin1String(c->name), db.dialect().columnType(*c)));
    }
}

// SQLite cannot add an INTEGER PRIMARY KEY to a table, so there the row key means a rebuild.
void mendTable(Database &db, const TableDef &table)
{
    const QList<Column> existing = ExistingTables::columnsOf(db, QLatin1String(table.name));
    widenNarrowText(db, table, existing);
    QList<const ColumnDef *> missing;
    for (const ColumnDef &c : table.columns)
        if (!hasColumn(existing, QLatin1String(c.name)))
            missing << &c;
    if (missing.isEmpty())
        return;
    const bool keyMissing = table.hiddenRowKey && !hasColumn(existing, QLatin1String(table.rowKey));
    if ((keyMissing && db.engine() == Engine::SQLite) || (keepsColumnOrder(table) && !holdsSchemaHead(table, existing))) {
        rebuildTable(db, table, existing);
        return;
    }
    for (const ColumnDef *c : missing)
        db.execute(QStringLiteral("alter table %1 add column %2 %3")
                       .arg(QLatin1String(table.name), QLatin1String(c->name), db.dialect().columnType(*c)));
}

} // namespace

void bringTablesToList(Database &db)
{
    for (const TableDef &table : Schema::tables()) {
        if (ExistingTables::isTable(db, QLatin1String(table.name)))
            mendTable(db, table);
        else
            db.execute(db.dialect().createTable(table));
    }
}

void createIndexes(Database &db)
{
    // A document's ID is its only identity: never two alike in one table.
    const char *documentTables[] = {"PL", "PL_A"};
    for (const char *t : documentTables) {
        db.execute(QStringLiteral("create unique index if not exists %1_ID on %1 (ID)").arg(QLatin1String(t)));
        db.execute(QStringLiteral("create index if not exists %1_DATE on %1 (DATE)").arg(QLatin1String(t)));
    }
    db.execute(QStringLiteral("create index if not exists BANK_NEWNUM on BANK (NEWNUM)"));
    db.execute(QStringLiteral("create index if not exists PARAM_PAS on PARAM (PAS)"));
}

} // namespace TableMend
