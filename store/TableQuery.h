#pragma once

#include "store/SqlText.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <QVariant>

#include <utility>

class Database;
class SqlDialect;

// A condition on one column besides the plain equalities of a TableQuery.
struct ColumnTest
{
    enum class Test { Equal, NotEqual, In, NotIn };

    QString column;
    Test test = Test::Equal;
    QVariantList values; // one for Equal and NotEqual; In over none holds for no row
    bool nullAsEmpty = false; // a null counts as an empty text: coalesce(column,'')
};

// A statement the program builds itself over one table: the rows whose columns equal the
// given values and pass the further tests, in the order of one column. A data set reads
// what it needs from it as it stands, never from SQL text parsed back; the commands select,
// count, copy, update and delete rows through it.
struct TableQuery
{
    using Values = QList<std::pair<QString, QVariant>>;

    QString table = {};
    Values equal = {};              // column = value, all of them
    QString orderBy = {};           // a column, "1" for the first, empty for none
    bool descending = false;
    QList<ColumnTest> tests = {};   // further conditions, all of them
    QStringList columns = {};       // what a select gives; empty: every column
    QStringList thenBy = {};        // further order columns, ascending

    // Whether it holds only what a data set's in-memory plan reads: the equalities and one order.
    bool isPlain() const { return tests.isEmpty() && columns.isEmpty() && thenBy.isEmpty(); }

    // The select as SQL text with `?` marks, and its values in order; with a dialect the values
    // are bound typed by the schema's column kinds.
    SqlStatement statement(const SqlDialect *dialect = nullptr) const;

    // The query once for every piece of the identifiers (IdChunks), each with `column in (...)`.
    QList<TableQuery> inChunks(const QString &column, const QStringList &ids) const;

    // Run on db, each value bound typed: how many rows there are, or were deleted, changed or copied.
    int count(Database &db) const;
    int remove(Database &db) const;
    int update(Database &db, const Values &set) const;
    // Inserts the rows, every column, into a table of the same columns in the same order.
    int copyInto(Database &db, const QString &target) const;
    // The first selected column's text of every row, the rows locked against other writers
    // until the transaction ends.
    QStringList lockRows(Database &db) const;
};
