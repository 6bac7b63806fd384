#include "store/Backup.h"

#include "store/AppError.h"
#include "store/BatchInsert.h"
#include "store/Clock.h"
#include "store/Database.h"
#include "store/ExistingTables.h"
#include "store/OutputPath.h"
#include "store/SchemaUpgrade.h"
#include "store/SqlText.h"

#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>
#include <QElapsedTimer>
#include <QSqlDriver>
#include <QSqlError>
#include <QSqlQuery>

#include <sqlite3.h>

#include <cstdio>
#include <cstring>
#include <optional>
#include <fcntl.h>
#include <unistd.h>

namespace {

// Rows between two reports of progress.
constexpr qint64 reportEvery = 2000;

// Every table as of one moment on PostgreSQL, others working meanwhile.
class ReadSnapshot
{
public:
    explicit ReadSnapshot(Database &db) : m_db(db)
    {
        m_db.execute(QStringLiteral("begin isolation level repeatable read read only"));
    }
    ~ReadSnapshot() { m_db.rollback(); }

private:
    Database &m_db;
};

// A file beside the target under a name of this run's own, removed unless it was put in place.
class FileBeside
{
public:
    FileBeside(const QString &target, const char *suffix)
        : m_path(QStringLiteral("%1.%2.%3").arg(target).arg(QCoreApplication::applicationPid()).arg(QLatin1String(suffix)))
    {
        QFile::remove(m_path);
        QFile file(m_path);
        if (!file.open(QIODevice::WriteOnly))
            throw AppError(QStringLiteral("Не удалось записать %1: %2").arg(m_path, file.errorString()));
        // Every document and every user's password: for its owner's eyes, as sql.udl is.
        file.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    }
    ~FileBeside()
    {
        if (!m_placed)
            QFile::remove(m_path);
    }
    const QString &path() const { return m_path; }

    // On the disk before it takes the target's name, which it then does at once.
    void placeAt(const QString &target)
    {
        const int fd = ::open(QFile::encodeName(m_path).constData(), O_RDONLY);
        const bool synced = fd >= 0 && ::fsync(fd) == 0;
        if (fd >= 0)
            ::close(fd);
        if (!synced || std::rename(QFile::encodeName(m_path).constData(), QFile::encodeName(target).constData()) != 0)
            throw AppError(QStringLiteral("Не удалось записать %1: %2").arg(target, QString::fromLocal8Bit(strerror(errno))));
        m_placed = true;
    }

private:
    QString m_path;
    bool m_placed = false;
};

// Copies one table's rows with every column it holds: ours by their names and kinds, another
// tool's as they are.
qint64 copyTable(Database &db, Database &file, const TableDef &table, qint64 &done, qint64 total, const BackupProgress &progress)
{
    const QString name = QLatin1String(table.name);
    const SqlDialect sqlite(Engine::SQLite);
    QStringList definitions, names;
    QList<const ColumnDef *> kinds;
    for (const ExistingTables::Column &c : ExistingTables::columnsOf(db, name)) {
        const ColumnDef *known = Schema::column(table, c.name);
        const QString written = known ? QLatin1String(known->name) : sqlIdentifier(c.name);
        definitions << (known ? written + QLatin1Char(' ') + sqlite.columnType(*known) : written);
        names << written;
        kinds << known;
    }
    file.execute(QStringLiteral("create table %1 (%2)").arg(name, definitions.join(QStringLiteral(", "))));
    QSqlQuery rows(db.connection());
    rows.setForwardOnly(true);
    if (!rows.exec(QStringLiteral("select %1 from %2").arg(names.join(QLatin1Char(',')), name)))
        throw AppError(Database::errorText(rows.lastError()));
    BatchInsert insert(file, name, names);
    qint64 copied = 0;
    QVariantList row;
    while (rows.next()) {
        row.clear();
        for (int c = 0; c < names.size(); ++c)
            row << BackupFile::carry(kinds.at(c), rows.value(c), sqlite, name + QLatin1Char('.') + names.at(c));
        insert.add(row);
        ++copied;
        if (++done % reportEvery == 0 && progress && !progress(done, total))
            throw AppError(QStringLiteral("Резервная копия отменена"));
    }
    if (rows.lastError().isValid())
        throw AppError(Database::errorText(rows.lastError()));
    insert.finish();
    return copied;
}

qint64 countRows(Database &db, const QString &table)
{
    QSqlQuery count = db.run(QStringLiteral("select count(*) from %1").arg(table));
    return count.next() ? count.value(0).toLongLong() : 0;
}

// The copy of a SQLite file keeps the program's tables and the version; other tables, views and
// triggers are not the program's data.
void keepOnlyOurTables(Database &file)
{
    QStringList kept{QLatin1String(SchemaUpgrade::versionTable)};
    for (const TableDef &table : Schema::tables())
        kept << QLatin1String(table.name);
    QList<std::pair<QString, QString>> others;
    QSqlQuery q = file.run(QStringLiteral("select type, name from sqlite_master where type in ('table','view','trigger') "
                                          "and name not like 'sqlite!_%' escape '!'"));
    while (q.next())
        if (q.value(0).toString() == QLatin1String("trigger") || !kept.contains(q.value(1).toString(), Qt::CaseInsensitive))
            others.append({q.value(0).toString(), q.value(1).toString()});
    q.finish();
    for (const auto &[type, name] : others)
        file.execute(QStringLiteral("drop %1 if exists %2").arg(type, sqlIdentifier(name)));
}

// SQLite: the database's pages copied whole in one short read, so that a computer that saves
// waits only that long, not for the whole backup.
void copyPages(Database &db, const QString &path)
{
    const QVariant handle = db.connection().driver()->handle();
    sqlite3 *source = handle.isValid() && qstrcmp(handle.typeName(), "sqlite3*") == 0 ? *static_cast<sqlite3 *const *>(handle.data())
                                                                                      : nullptr;
    if (!source)
        throw AppError(QStringLiteral("Нет соединения с базой данных"));
    sqlite3 *copy = nullptr;
    int rc = sqlite3_open_v2(QFile::encodeName(path).constData(), &copy, SQLITE_OPEN_READWRITE, nullptr);
    if (rc == SQLITE_OK) {
        sqlite3_backup *backup = sqlite3_backup_init(copy, "main", source, "main");
        if (!backup) {
            rc = sqlite3_errcode(copy);
        } else {
            QElapsedTimer waited;
            waited.start();
            // Another computer's commit holds the file a moment: wait for it as a statement would.
            while ((rc = sqlite3_backup_step(backup, -1)) == SQLITE_BUSY || rc == SQLITE_LOCKED) {
                if (waited.elapsed() > Database::SqliteBusyTimeoutMs)
                    break;
                sqlite3_sleep(20);
            }
            sqlite3_backup_finish(backup);
        }
    }
    const QString error = QString::fromUtf8(rc == SQLITE_DONE ? "" : copy ? sqlite3_errmsg(copy) : sqlite3_errstr(rc));
    sqlite3_close(copy);
    if (rc != SQLITE_DONE)
        throw AppError(QStringLiteral("База данных не копируется: %1").arg(error.isEmpty() ? QString::fromUtf8(sqlite3_errstr(rc)) : error));
}

} // namespace

BackupSummary WriteBackup(Database &db, const QString &path, const BackupProgress &progress)
{
    if (path.trimmed().isEmpty())
        throw AppError(QStringLiteral("Не задан файл резервной копии"));
    BackupSummary summary;
    summary.path = CheckOutputPath(path, db.workingDir(), db.link());
    FileBeside part(summary.path, "part");
    {
        // From a SQLite file its pages are the backup's first form; from PostgreSQL one snapshot's rows.
        std::optional<ReadSnapshot> snapshot;
        if (db.engine() == Engine::SQLite)
            copyPages(db, part.path());
        else
            snapshot.emplace(db);
        Database file;
        DataLink link;
        link.engine = Engine::SQLite;
        link.dataSource = part.path();
        file.open(link, db.workingDir());
        // A file that is not whole never takes the target's name, so it needs no journal.
        file.execute(QStringLiteral("pragma journal_mode=off"));
        file.execute(QStringLiteral("pragma synchronous=off"));
        file.transaction();

        BackupFile::Info &info = summary.info;
        Database &source = snapshot ? db : file;
        info.version = SchemaUpgrade::versionOf(source);
        if (info.version == 0)
            throw AppError(QStringLiteral("В базе данных нет таблиц программы: резервная копия не записана"));
        info.made = Clock::now().toString(Qt::ISODate);
        info.engine = db.engine() == Engine::PostgreSQL ? QStringLiteral("PostgreSQL") : QStringLiteral("SQLite");
        qint64 total = 0;
        for (const TableDef &table : Schema::tables())
            total += countRows(source, QLatin1String(table.name));
        if (snapshot) {
            qint64 done = 0;
            for (const TableDef &table : Schema::tables())
                info.rows.insert(QLatin1String(table.name), copyTable(db, file, table, done, total, progress));
        } else {
            if (progress && !progress(total / 2, total))
                throw AppError(QStringLiteral("Резервная копия отменена"));
            keepOnlyOurTables(file);
            for (const TableDef &table : Schema::tables())
                info.rows.insert(QLatin1String(table.name), countRows(file, QLatin1String(table.name)));
        }
        info.digest = BackupFile::contentDigest(file);
        BackupFile::writeInfo(file, info);
        file.commit();
        if (progress)
            progress(total, total);
    }
    part.placeAt(summary.path);
    return summary;
}

QStringList LockedDocuments(Database &db, int limit)
{
    QStringList named;
    qint64 count = 0;
    for (const QString table : {"PL", "PL_A"}) {
        QSqlQuery q = db.run(QStringLiteral("select NOM, DATE, ID from %1 where PRIZN_DK in ('0','2') order by DATE, NOM").arg(table));
        while (q.next()) {
            if (++count > limit)
                continue;
            const QVariant date = q.value(1);
            const QString day = date.typeId() == QMetaType::QDate ? date.toDate().toString(QStringLiteral("dd.MM.yy"))
                                                                   : QDate::fromString(date.toString().left(10), Qt::ISODate)
                                                                         .toString(QStringLiteral("dd.MM.yy"));
            named << QStringLiteral("%1 № %2 от %3 (ID %4)")
                         .arg(table == QLatin1String("PL") ? QStringLiteral("документ") : QStringLiteral("архивный документ"),
                              q.value(0).toString().trimmed(), day.isEmpty() ? QStringLiteral("?") : day, q.value(2).toString());
        }
    }
    if (count > limit)
        named << QStringLiteral("и ещё %1").arg(count - limit);
    return named;
}
