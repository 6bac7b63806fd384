#pragma once

#include <QList>
#include <QString>

class Database;

namespace ExistingTables {

struct Column
{
    QString name;
    QString type;     // as declared; SQLite may have none
    bool key = false; // gives each row its own value by itself
};

// "table", another kind of object ("view", ...), or empty when the name is free.
QString kindOf(Database &db, const QString &name);
bool isTable(Database &db, const QString &name);
// The columns of a table in their order.
QList<Column> columnsOf(Database &db, const QString &table);
bool hasColumn(const QList<Column> &columns, const QString &name);

// Refuses, before anything is changed, a database whose tables of our names the
// program could not use: a view in a table's place, a column of a type that would
// change or refuse our values, a text column narrower than ours, a row key that
// gives no key, document IDs that repeat. Throws AppError naming the table and the column.
void refuseUnusable(Database &db);

} // namespace ExistingTables
