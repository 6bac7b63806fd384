#pragma once

#include "store/BackupFile.h"

#include <QStringList>

#include <functional>

class Database;

// Rows copied so far and in all; false cancels, and the work is undone.
using BackupProgress = std::function<bool(qint64 done, qint64 total)>;

struct BackupSummary
{
    QString path; // absolute
    BackupFile::Info info;
};

// Writes every row of the program's tables, every column they hold, and the schema's version to one
// SQLite file, read in one snapshot so that others may go on working. The output guard applies
// (never the database, its journal, sql.udl); the file is written beside the target under
// another name and put in place only when whole. Throws AppError; nothing is left of a failure.
BackupSummary WriteBackup(Database &db, const QString &path, const BackupProgress &progress = {});

struct RestoreSummary
{
    BackupFile::Info info;
    // The backup's version when it was older and brought up to date on the way.
    int upgradedFrom = 0;
    // Another tool's columns of the backup that the database's tables lack, as TABLE.COLUMN.
    QStringList leftOut;
    // Documents the backup holds open in an editor (state "0" or "2"): Ctrl+F3 frees them.
    qint64 lockedInBackup = 0;
};

// Documents of the database open in an editor somewhere (state "0" or "2"), each named by table,
// number, date and ID; at most `limit` of them, then how many more.
QStringList LockedDocuments(Database &db, int limit = 10);
// The refusal of a restore over those documents.
QString LockedMessage(const QStringList &locked);

// Opens the backup file (relative to the database's working folder) without writing to it and
// checks it whole: not a backup, cut short, a newer version, or the database itself are refused.
BackupFile::Info ReadBackupInfo(Database &db, const QString &path);

// Replaces every row of the program's tables of the database with the backup's, in one transaction.
// The backup is checked whole first (not a backup, cut short, a newer version: nothing changes);
// an older one is brought up to date on a copy. Refuses while a document is open in an editor
// unless `force`. Throws AppError; the database is then as it was.
RestoreSummary RestoreBackup(Database &db, const QString &path, bool force, const BackupProgress &progress = {});
