#pragma once

#include "store/SchemaUpgrade.h"

#include <QString>

class Database;

// The code a user types to sign in as the administrator.
inline const QString AdministratorCode = QStringLiteral("*");

namespace Installer {

// The folder with the installation data: code lists, bank sample, the
// administrator's row.
QString dataDir();
// Brings the database to the program's version, on an empty one too, then makes again
// whatever the tables lack: a table, a column, an index.
SchemaUpgrade::Outcome createSchema(Database &db);
// Loads each code list and the administrator row into its table when that table is empty,
// then the rows below.
void loadInstallationData(Database &db, const QString &dataDir);
// Loads the table from its file in the installation data when the table is empty.
void loadIntoEmptyTable(Database &db, const QString &dataDir, const char *table);
// The treasury's requisites that changed since a database was made, where it still holds the old ones.
void renewTreasuryRequisites(Database &db);
// Rows every installation carries, added where the table lacks them.
void addKeptRows(Database &db, const QString &dataDir);
// Codes the lists offer no more.
void dropRetiredCodes(Database &db);
// Writes a SQLite sql.udl into the folder unless one is there, readable by its owner
// alone; true when written.
bool writeDefaultDataLink(const QString &folder);
// The folder's sql.udl, when it holds a password, becomes readable by its owner alone;
// true when its permissions were narrowed.
bool protectDataLink(const QString &folder);
// Makes an empty SQLite file where the folder's sql.udl names one that is not there yet.
void createSqliteFileIfMissing(const QString &folder);
// The address F1 names for help, fixed when the program is built.
QString contactAddress();

} // namespace Installer
