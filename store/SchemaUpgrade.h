#pragma once

#include <QList>
#include <QtGlobal>
#include <QString>

#include <utility>

class Database;

// The version of a database's schema, kept in a small table of the program's own, and the
// steps that bring an older database up to the version this program knows.
namespace SchemaUpgrade {

inline constexpr const char *versionTable = "SCHEMA_VER";
// The PostgreSQL advisory lock the upgrade holds, so that a second computer waits for the first.
inline constexpr qint64 lockKey = 0x7061796f72; // "payor"

// One version: what it adds and the work that brings the version before it there. Each
// step is run once, in the transaction of the whole upgrade.
struct Step
{
    int version;
    const char *adds;
    // The columns it adds, as (table, column): a database without the version table that
    // holds them all is of this version already. Empty where columns cannot tell.
    QList<std::pair<const char *, const char *>> columns;
    void (*work)(Database &db);
};

const QList<Step> &steps();
// The version this program makes and reads.
int latest();

// The database's version: the row of SCHEMA_VER; without one, judged by what its tables hold;
// 0 when it holds no document table yet.
int versionOf(Database &db);

struct Outcome
{
    int before = 0;
    int after = 0;
    // Said once: an existing database was brought to a later version.
    bool upgraded() const { return before > 0 && after > before; }
};

// On opening: a database of an older version gets the steps it lacks, all in one transaction
// under a lock that a second computer waits on (it then finds the work done). A newer one is
// refused before anything is written; a database without our tables is left to init.
// Throws AppError; a failed step leaves the database as it was.
Outcome bringUpToDate(Database &db);
// The installation: as above from an empty database too, then whatever the list has that the
// tables lack (a table, a column, an index, the change log's triggers) is made again.
Outcome install(Database &db);

// "База данных обновлена до версии N", or empty when nothing was upgraded.
QString notice(const Outcome &outcome);
// The refusal of a database newer than the program.
QString newerMessage(int found);

} // namespace SchemaUpgrade
