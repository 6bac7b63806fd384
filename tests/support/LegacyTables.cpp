#include "support/LegacyTables.h"

#include "store/Database.h"
#include "store/Schema.h"
#include "store/SchemaUpgrade.h"

#include <QSqlQuery>

namespace LegacyTables {

void dropColumns(Database &db, const QString &table, const QStringList &columns)
{
    const TableDef *known = Schema::table(table);
    if (!known) {
        // A table of a later version's own, such as the change log: that version brought it whole,
        // and the triggers that write to it.
        QSqlQuery q = db.run(db.engine() == Engine::SQLite
                                 ? QStringLiteral("select 'drop trigger ' || name from sqlite_master where type='trigger' "
                                                  "and sql like '%' || ? || '%'")
                                 : QStringLiteral("select 'drop trigger ' || t.tgname || ' on ' || t.tgrelid::regclass "
                                                  "from pg_trigger t join pg_proc p on p.oid=t.tgfoid "
                                                  "where p.prosrc ilike '%' || ? || '%'"),
                             {table});
        QStringList drops;
        while (q.next())
            drops << q.value(0).toString();
        for (const QString &drop : drops)
            db.execute(drop);
        db.execute(QStringLiteral("drop table if exists %1").arg(table));
        return;
    }
    const TableDef &def = *known;
    const QByteArray copyName = (table + QStringLiteral("_OLD")).toLatin1();
    TableDef copy{copyName.constData(), {}, nullptr, false};
    QStringList kept;
    for (const ColumnDef &c : def.columns) {
        if (columns.contains(QLatin1String(c.name), Qt::CaseInsensitive))
            continue;
        copy.columns.append(c);
        kept << QLatin1String(c.name);
    }
    db.execute(db.dialect().createTable(copy));
    db.execute(QStringLiteral("insert into %1 (%2) select %2 from %3")
                   .arg(QLatin1String(copyName), kept.join(QLatin1Char(',')), table));
    db.execute(QStringLiteral("drop table %1").arg(table));
    db.execute(QStringLiteral("alter table %1 rename to %2").arg(QLatin1String(copyName), table));
}

void forgetVersion(Database &db)
{
    db.execute(QStringLiteral("drop table if exists %1").arg(QLatin1String(SchemaUpgrade::versionTable)));
}

} // namespace LegacyTables
