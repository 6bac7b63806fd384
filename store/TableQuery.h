#pragma once

#include "store/SqlText.h"

#include <QList>
#include <QSqlQuery>
#include <QString>
#include <QStringList>
#include <QVariant>

#include <utility>

class Database;
class SqlDialect;

// A condition on one column besides the plain equalities of a TableQuery.
struct ColumnTest
{
    enum class Test { Equal, NotEqual, In, NotIn, Less, Null, NotNull };

    QString column;
    Test test = Test::Equal;
    // One for Equal, NotEqual and Less; none for Null and NotNull, which take the column as stored;
    // In over none holds for no row.
    QVariantList values;
    bool nullAsEmpty = false; // a null counts as an empty text: coalesce(column,'')
    bool trimmed = false;     // a text counts without its outer spaces: trim(column)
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
    // Further tables of the same columns whose rows are taken too, as one set (union all); a
    // select over them orders by selected columns only.
    QStringList alsoFrom = {};
    int limit = 0;                  // at most this many rows of a select, the first in its order; 0: all

    // Whether it holds only what a data set's in-memory plan reads: the equalities and one order.
    bool isPlain() const
    {
        return tests.isEmpty() && columns.isEmpty() && thenBy.isEmpty() && alsoFrom.isEmpty() && limit == 0;
    }

    // The select as SQL text with `?` marks, and its values in order; with a dialect the values
    // are bound typed by the schema's column kinds.
    SqlStatement statement(const SqlDialect *dialect = nullptr) const;
    // The select of one table with its rows held against other writers until the transaction ends.
    SqlStatement heldStatement(const SqlDialect &dialect) const;

    // The query once for every piece of the identifiers (IdChunks), each with `column in (...)`,
    // a piece small enough to be bound once for every table.
    QList<TableQuery> inChunks(const QString &column, const QStringList &ids) const;

    // Run on db, each value bound typed: the rows of the select, or of the held one.
    QSqlQuery select(Database &db) const;
    QSqlQuery selectHeld(Database &db) const;
    // How many rows there are, or were deleted, changed or copied.
    int count(Database &db) const;
    int remove(Database &db) const;
    int update(Database &db, const Values &set) const;
    // How many rows there are, and how many of them also pass `also`, counted by one statement a table.
    std::pair<int, int> countWith(Database &db, const ColumnTest &also) const;
    // The update of the rows whose `column` is one of `ids`, a piece of them (IdChunks) at a time;
    // false as soon as a piece changes fewer rows than it names, the pieces after it left as they are.
    bool updateEach(Database &db, const QString &column, const QStringList &ids, const Values &set) const;
    // Inserts the rows, every column, into a table of the same columns in the same order.
    int copyInto(Database &db, const QString &target) const;
    // Each combination of the selected columns' values that more than one row holds, once;
    // a text counts without its outer spaces.
    QSqlQuery repeated(Database &db) const;
    // The first selected column's text of every row, the rows locked against other writers
    // until the transaction ends.
    QStringList lockRows(Database &db) const;
};
