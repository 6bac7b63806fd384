#pragma once

#include <QStringList>

class Database;

// Tables laid out as another tool would make them, for the installer's mending.
namespace LegacyTables {

// Makes the table anew without the named columns (the hidden row key among
// them, say), keeping every row and the order of the other columns. A table that is not one
// of the list's (a later version's own) goes whole.
void dropColumns(Database &db, const QString &table, const QStringList &columns);
// Drops the table that records the schema's version, as in an installation made before versions were kept.
void forgetVersion(Database &db);

} // namespace LegacyTables
