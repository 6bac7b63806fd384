#pragma once

#include "store/ChangeMark.h"
#include "store/PackedArray.h"
#include "store/RowStore.h"

#include <QVector>

// A list's rows as kept between loads: the store of its held columns, each record's place in
// its table, the list's order, and where the table's change log stood when they were read.
// Copies share their arrays until one of them is changed.
struct KeptRows
{
    RowStore store;
    PackedArray positions;   // per record: its place in the table (SQLite's rowid, PostgreSQL's ctid)
    QVector<quint32> order;  // the list: records in the list's order
    ChangeMark::Mark mark;
};
