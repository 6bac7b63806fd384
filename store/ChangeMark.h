#pragma once

#include "store/SqlText.h"

#include <QByteArray>
#include <QString>
#include <QVector>

#include <optional>

class Database;

// The database's own note of every change to the document tables: triggers write the key of
// each row that an insert, update or delete touches to the log CHANGES, whoever runs the
// statement, and the log names the database by an identity made once (DB_ID). A list read at
// one moment learns at the next exactly which of its rows to read again, or that it cannot tell.
namespace ChangeMark {

// The tables whose changes are noted.
const QStringList &noted();

// Makes the log, the identity and the triggers where they are missing, inside the caller's
// transaction; a table whose triggers had to be made is noted as changed whole, since its rows
// may have changed unnoted before. Where the log cannot be made, the rest goes on without it.
void install(Database &db);

// Every row of the noted tables is about to be replaced (a restore): the triggers stop noting
// row by row until renew(), in the caller's transaction. False where they go on noting.
bool pause(Database &db);
// After the replacement: the triggers note again, the tables count as changed whole, and the
// database takes a new identity, so that no list kept from before is taken as current.
void renew(Database &db, bool paused);

// Where the log stood for a read.
struct Mark
{
    qint64 seq = 0;       // the newest entry the read saw
    qint64 salt = 0;      // that entry's random salt: a log restored or rewritten since differs there
    QByteArray writers;   // PostgreSQL: the read's snapshot, which names the writers still at work then
    QByteArray stamp;     // what a change that no trigger sees alters: the table's storage and schema
};

// The table's state in the database now; to be read inside the transaction that reads its rows.
struct State
{
    QString identity;
    Mark mark;
};
// Empty when the database keeps no log, or the table's triggers are missing or switched off.
std::optional<State> read(Database &db, const QString &table);

// The keys of the table's rows changed since the mark, as the transaction of `now` sees them;
// empty when the log cannot tell (cleared past the mark, restored or rewritten since, the table
// rewritten or changed whole, a row without a key) or when more than `most` rows changed.
std::optional<QVector<QByteArray>> changedSince(Database &db, const QString &table, const Mark &since, const State &now,
                                                qsizetype most);
// The statement that gives those keys, for reading their rows in one statement.
SqlStatement changedKeys(Database &db, const QString &table, const Mark &since);

} // namespace ChangeMark
