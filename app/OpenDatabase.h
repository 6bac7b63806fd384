#pragma once

#include <QString>

class Database;
struct DataLink;

// Opens the database a command-line mode works on and brings an older one up to date,
// saying so once on the standard error. Throws AppError, as for a database newer than the program.
void OpenWorkingDatabase(Database &db, const DataLink &link, const QString &folder);
