#include "support/TableDigest.h"

#include "store/Database.h"

#include <QCryptographicHash>
#include <QSqlQuery>
#include <QSqlRecord>

namespace TableDigest {

namespace {

QStringList indexes(Database &db)
{
    QSqlQuery q = db.run(db.engine() == Engine::SQLite
                             ? QStringLiteral("select name from sqlite_master where type='index'")
                             : QStringLiteral("select indexname from pg_indexes where schemaname=current_schema()"));
    QStringList names;
    while (q.next())
        names << q.value(0).toString().toUpper();
    names.sort();
    return names;
}

} // namespace

QByteArray of(Database &db)
{
    QCryptographicHash hash(QCryptographicHash::Sha1);
    QStringList tables = db.connection().tables(QSql::Tables) + db.connection().tables(QSql::Views);
    for (QString &name : tables)
        name = name.toUpper();
    tables.sort();
    for (const QString &name : tables) {
        QSqlQuery q = db.run(QStringLiteral("select * from %1").arg(name));
        const QSqlRecord r = q.record();
        hash.addData(name.toUtf8());
        for (int c = 0; c < r.count(); ++c)
            hash.addData(r.fieldName(c).toUpper().toUtf8() + ',');
        while (q.next())
            for (int c = 0; c < r.count(); ++c)
                hash.addData(q.value(c).toString().toUtf8() + '\x1F');
    }
    hash.addData(indexes(db).join(QLatin1Char(',')).toUtf8());
    return hash.result().toHex();
}

QStringList rows(Database &db, const QString &table, const QStringList &columns)
{
    QSqlQuery q = db.run(QStringLiteral("select %1 from %2").arg(columns.join(QLatin1Char(',')), table));
    QStringList all;
    while (q.next()) {
        QStringList cells;
        for (int i = 0; i < columns.size(); ++i)
            cells << (q.value(i).isNull() ? QStringLiteral("<null>") : q.value(i).toString());
        all << cells.join(QLatin1Char('|'));
    }
    all.sort();
    return all;
}

QStringList columns(Database &db, const QString &table)
{
    const QSqlRecord record = db.run(QStringLiteral("select * from %1 where 1=0").arg(table)).record();
    QStringList names;
    for (int i = 0; i < record.count(); ++i)
        names << record.fieldName(i).toUpper();
    return names;
}

} // namespace TableDigest
