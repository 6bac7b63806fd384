#include "store/Backup.h"

#include "store/AppError.h"
#include "store/BatchInsert.h"
#include "store/ChangeMark.h"
#include "store/Database.h"
#include "store/ExistingTables.h"
#include "store/SchemaUpgrade.h"
#include "store/SqlText.h"
#include "store/WriteTransaction.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSqlError>
#include <QSqlQuery>
#include <QTemporaryDir>

#include <optional>

namespace {

constexpr qint64 reportEvery = 2000;

qint64 countOf(Database &db, const QString &sql)
{
    QSqlQuery q = db.run(sql);
    return q.next() ? q.value(0).toLongLong() : 0;
}

// The backup is never the database it would replace.
void refuseTheDatabaseItself(Database &db, const QString &backup)
{
    if (db.engine() != Engine::SQLite)
        return;
    const QString database = QFileInfo(QDir(db.workingDir()).absoluteFilePath(db.link().dataSource)).canonicalFilePath();
    if (!database.isEmpty() && QFileInfo(backup).canonicalFilePath() == database)
        throw AppError(QStringLiteral("Файл %1 — это сама база данных, а не резервная копия. База данных не изменена").arg(backup));
}

// An older backup is brought up to date on a copy, so that the file itself stays as it was.
class UpToDateCopy
{
public:
    UpToDateCopy(Database &backup, const QString &path, const QString &workingDir)
    {
        if (!m_dir.isValid())
            throw AppError(QStringLiteral("Не создаётся временная папка для копии %1").arg(path));
        const QString copy = m_path = m_dir.filePath(QStringLiteral("backup.db"));
        backup.close();
        if (!QFile::copy(path, copy))
            throw AppError(QStringLiteral("Резервная копия %1 не копируется во временную папку %2").arg(path, m_dir.path()));
        QFile::setPermissions(copy, QFileDevice::ReadOwner | QFileDevice::WriteOwner);
        DataLink link;
        link.engine = Engine::SQLite;
        link.dataSource = copy;
        backup.open(link, workingDir);
        SchemaUpgrade::bringUpToDate(backup);
    }
    const QString &path() const { return m_path; }

private:
    QTemporaryDir m_dir;
    QString m_path;
};

// Writes the other computers out for the length of the restore; they may still read the old rows.
void lockTables(Database &db)
{
    if (db.engine() != Engine::PostgreSQL)
        return; // SQLite's write lock already covers the whole file
    QStringList names;
    for (const TableDef &table : Schema::tables())
        names << QLatin1String(table.name);
    db.execute(QStringLiteral("lock table %1 in exclusive mode").arg(names.join(QStringLiteral(", "))));
}

// The backup's columns that the database's table has too, as read and as written; the rest named.
struct Columns
{
    QStringList read, written;
    QList<const ColumnDef *> kinds;
};

Columns matchColumns(Database &backup, Database &db, const TableDef &table, QStringList &leftOut)
{
    const QString name = QLatin1String(table.name);
    const QList<ExistingTables::Column> target = ExistingTables::columnsOf(db, name);
    Columns columns;
    for (const ExistingTables::Column &c : ExistingTables::columnsOf(backup, name)) {
        const ColumnDef *known = Schema::column(table, c.name);
        QString there;
        for (const ExistingTables::Column &t : target)
            if (t.name.compare(c.name, Qt::CaseInsensitive) == 0)
                there = t.name;
        if (there.isEmpty()) {
            leftOut << name + QLatin1Char('.') + c.name;
            continue;
        }
        columns.read << sqlIdentifier(c.name);
        columns.written << (known ? QLatin1String(known->name) : sqlIdentifier(there));
        columns.kinds << known;
    }
    return columns;
}

// The backup file attached to a SQLite database, so that SQLite copies the rows itself; it
// holds values in the forms SQLite keeps, whatever engine they came from.
class Attached
{
public:
    Attached(Database &db, const QString &path) : m_db(db)
    {
        m_db.run(QStringLiteral("attach database ? as %1").arg(QLatin1String(schema)), {path});
    }
    ~Attached()
    {
        try {
            m_db.execute(QStringLiteral("detach database %1").arg(QLatin1String(schema)));
        } catch (const AppError &) {
            // The connection closes it at the latest.
        }
    }
    static constexpr const char *schema = "BACKUP";

private:
    Database &m_db;
};

void copyRows(Database &backup, Database &db, const QString &table, const Columns &columns, qint64 &done, qint64 total,
              const BackupProgress &progress)
{
    QSqlQuery rows(backup.connection());
    rows.setForwardOnly(true);
    if (!rows.exec(QStringLiteral("select %1 from %2").arg(columns.read.join(QLatin1Char(',')), table)))
        throw AppError(Database::errorText(rows.lastError()));
    BatchInsert insert(db, table, columns.written);
    QVariantList row;
    while (rows.next()) {
        row.clear();
        for (int c = 0; c < columns.read.size(); ++c)
            row << BackupFile::carry(columns.kinds.at(c), rows.value(c), db.dialect(), table + QLatin1Char('.') + columns.read.at(c));
        insert.add(row);
        if (++done % reportEvery == 0 && progress && !progress(done, total))
            throw AppError(QStringLiteral("Восстановление отменено. База данных не изменена"));
    }
    if (rows.lastError().isValid())
        throw AppError(Database::errorText(rows.lastError()));
    insert.finish();
}

// A server's own counter of the hidden keys goes on after the restored ones.
void continueRowKeys(Database &db)
{
    if (db.engine() != Engine::PostgreSQL)
        return;
    for (const TableDef &table : Schema::tables())
        if (table.hiddenRowKey)
            db.run(QStringLiteral("select setval(pg_get_serial_sequence(?, ?), coalesce(max(%1), 0) + 1, false) from %2")
                       .arg(QLatin1String(table.rowKey), QLatin1String(table.name)),
                   {QString::fromLatin1(table.name).toLower(), QString::fromLatin1(table.rowKey).toLower()});
}

// The backup file opened for reading, checked whole.
BackupFile::Info openBackup(Database &db, const QString &path, Database &backup)
{
    if (path.trimmed().isEmpty())
        throw AppError(QStringLiteral("Не задан файл резервной копии"));
    const QString absolute = QDir(db.workingDir()).absoluteFilePath(path);
    if (!QFileInfo(absolute).isFile())
        throw AppError(QStringLiteral("Нет файла резервной копии %1. База данных не изменена").arg(absolute));
    refuseTheDatabaseItself(db, absolute);
    DataLink link;
    link.engine = Engine::SQLite;
    link.dataSource = absolute;
    BackupFile::checkLength(absolute);
    try {
        backup.open(link, db.workingDir(), Database::Access::ReadOnly);
    } catch (const AppError &error) {
        BackupFile::refuseUnreadable(absolute, error.message());
    }
    return BackupFile::check(backup, absolute);
}

} // namespace

QString LockedMessage(const QStringList &locked)
{
    return QStringLiteral("Документы открыты в редакторе: %1. Восстановление не выполнено: закончите их правку "
                          "(или снимите блокировку Ctrl+F3) и повторите")
        .arg(locked.join(QStringLiteral("; ")));
}

BackupFile::Info ReadBackupInfo(Database &db, const QString &path)
{
    Database backup;
    return openBackup(db, path, backup);
}

RestoreSummary RestoreBackup(Database &db, const QString &path, bool force, const BackupProgress &progress)
{
    RestoreSummary summary;
    Database backup;
    summary.info = openBackup(db, path, backup);
    const QString absolute = QDir(db.workingDir()).absoluteFilePath(path);
    std::optional<UpToDateCopy> copy;
    if (summary.info.version < SchemaUpgrade::latest()) {
        copy.emplace(backup, absolute, db.workingDir());
        summary.upgradedFrom = summary.info.version;
    }

    std::optional<Attached> attached;
    if (db.engine() == Engine::SQLite)
        attached.emplace(db, copy ? copy->path() : absolute);
    WriteTransaction transaction(db);
    lockTables(db);
    const QStringList locked = LockedDocuments(db);
    if (!locked.isEmpty() && !force)
        throw AppError(LockedMessage(locked));
    // Replaced whole, not noted row by row; afterwards no list kept from before is taken as current.
    const bool paused = ChangeMark::pause(db);
    for (const TableDef &table : Schema::tables())
        db.execute(QStringLiteral("delete from %1").arg(QLatin1String(table.name)));
    qint64 total = 0;
    for (const qint64 rows : summary.info.rows)
        total += rows;
    qint64 done = 0;
    for (const TableDef &table : Schema::tables()) {
        const QString name = QLatin1String(table.name);
        const Columns columns = matchColumns(backup, db, table, summary.leftOut);
        if (attached) {
            db.execute(QStringLiteral("insert into main.%1 (%2) select %3 from %4.%1")
                           .arg(name, columns.written.join(QLatin1Char(',')), columns.read.join(QLatin1Char(',')),
                                QLatin1String(Attached::schema)));
            done += summary.info.rows.value(name);
            if (progress && !progress(done, total))
                throw AppError(QStringLiteral("Восстановление отменено. База данных не изменена"));
        } else {
            copyRows(backup, db, name, columns, done, total, progress);
        }
        const qint64 written = countOf(db, QStringLiteral("select count(*) from %1").arg(name));
        // Rows the upgrade of an older backup added are its own; a whole backup gives all it counted.
        if (written < summary.info.rows.value(name))
            throw AppError(QStringLiteral("В таблицу %1 восстановлено строк %2 из %3. База данных не изменена")
                               .arg(name)
                               .arg(written)
                               .arg(summary.info.rows.value(name)));
        summary.info.rows.insert(name, written);
    }
    continueRowKeys(db);
    ChangeMark::renew(db, paused);
    summary.lockedInBackup = countOf(db, QStringLiteral("select count(*) from PL where PRIZN_DK in ('0','2')"))
                             + countOf(db, QStringLiteral("select count(*) from PL_A where PRIZN_DK in ('0','2')"));
    if (progress && !progress(total, total))
        throw AppError(QStringLiteral("Восстановление отменено. База данных не изменена"));
    transaction.commit();
    return summary;
}
