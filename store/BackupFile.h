#pragma once

#include "store/Schema.h"

#include <QMap>
#include <QString>
#include <QVariant>

class Database;
class SqlDialect;

// A backup is one SQLite file, whatever engine it came from: the program's tables with every
// column they held, the version table, and a table of what it is and how many rows each
// table had, so that a file cut short is told from a whole one.
namespace BackupFile {

inline constexpr const char *infoTable = "BACKUP_INF";

struct Info
{
    int version = 0;
    QString made;   // ISO date and time
    QString engine; // of the database it was made from
    QMap<QString, qint64> rows;
    // Of every value the file holds, to tell a file damaged inside from a whole one.
    QString digest;
    qint64 documents() const { return rows.value(QStringLiteral("PL")) + rows.value(QStringLiteral("PL_A")); }
};

// "документов N (в архиве M), пользователей ..., плательщиков ..., получателей ..., банков ...".
QString describe(const Info &info);

// The digest of the values of the program's tables as the open file holds them, whatever their row order.
QString contentDigest(Database &file);

// Writes what the backup is, its version and its row counts into the open file.
void writeInfo(Database &file, const Info &info);
// Checks an open file before anything is read from it: a SQLite database as long as its header
// says, that its own check finds whole, with the info table, a version the program knows and
// every table holding the rows the info counts. Throws AppError naming the path and what is wrong.
Info check(Database &file, const QString &path);
// Refuses, before SQLite opens it, a file that is not SQLite's or is shorter than its header says.
void checkLength(const QString &path);
// The refusal of a file that could not even be opened or read as a backup.
[[noreturn]] void refuseUnreadable(const QString &path, const QString &why);

// A value read on one engine, ready to bind on the target's: null stays null; SQLite takes every
// value as it is, dates as ISO text and logicals as 0 or 1; PostgreSQL takes our columns' values
// in their kinds, and a value that is not of its column's kind is refused, `where` naming it.
QVariant carry(const ColumnDef *column, const QVariant &value, const SqlDialect &target, const QString &where);

} // namespace BackupFile
