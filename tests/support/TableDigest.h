#pragma once

#include <QByteArray>
#include <QStringList>

class Database;

// What a database holds, read back to tell whether a refused or failed command changed it.
namespace TableDigest {

// Every table and view with its columns and rows, and every index, as one hash.
QByteArray of(Database &db);
// The rows of a table over the columns, each as one text, sorted; a null shows as <null>.
QStringList rows(Database &db, const QString &table, const QStringList &columns);
// The table's columns in their order, upper-case.
QStringList columns(Database &db, const QString &table);

} // namespace TableDigest
