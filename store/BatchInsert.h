#pragma once

#include <QSqlQuery>
#include <QStringList>
#include <QVariantList>

class Database;

// Rows inserted into one table several to a statement, through one prepared statement:
// a statement per row costs a server a round trip each.
class BatchInsert
{
public:
    // The column names are written as given; quote any that need it.
    BatchInsert(Database &db, const QString &table, const QStringList &columns);
    // One row, its values in the order of the columns; may write the rows gathered so far.
    void add(const QVariantList &row);
    // Writes what is left.
    void finish();

private:
    QString sql(int rows) const;
    void flush();

    Database &m_db;
    QString m_table;
    QStringList m_columns;
    int m_rowsPerStatement;
    QSqlQuery m_full;
    bool m_prepared = false;
    QVariantList m_values;
};
