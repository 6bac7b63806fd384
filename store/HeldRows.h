#pragma once

#include "store/KeptRows.h"
#include "store/Schema.h"

#include <QStringList>
#include <QVariantList>
#include <QVector>

class Database;
class SnapshotKeeper;

// The rows of a list that keeps some of a table's columns, read into its store: every row at
// once, or, where rows were kept from an earlier load and the table's change log vouches for
// them, only the rows changed since. Each record carries its place in the table, so that rows
// of one date stand in the table's order whether they were read now or kept.
namespace HeldRows {

struct Plan
{
    QString table;
    QStringList columns;        // those read, in the table's order
    QVector<ColumnKind> kinds;  // per column read
    QStringList conditions;     // "LOGIN=?", bound to the statement's values in order
    int keyColumn = -1;         // of the columns read
    int sortColumn = -1;        // of the columns read, for an order made in memory
    bool descending = false;
    QString engineOrder;        // " order by ..." where the engine orders
};

// Reads the plan's rows, starting from what the keeper kept where it can, and gives the keeper
// the result for the next load. Throws AppError with the engine's text.
KeptRows load(Database &db, const Plan &plan, const QVariantList &values, SnapshotKeeper *keeper);

} // namespace HeldRows
