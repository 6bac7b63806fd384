#pragma once

#include "store/PackedArray.h"
#include "store/RowStore.h"
#include "store/Schema.h"

#include <QVector>

#include <vector>

// The order a list makes itself for an order by a date or a number: by the column's sort key,
// a null where the engine puts it, and records of one key by their place in the table, as an
// index walk gives them: as stored when ascending, reversed when descending. Records of no known
// place keep their place in the list.
class ListOrder
{
public:
    ListOrder(const RowStore &store, int slot, ColumnKind kind, bool descending, double null);

    // The records in the list's order.
    QVector<quint32> sorted(QVector<quint32> records, const PackedArray &positions) const;
    // A list already in this order with more records put in their places.
    QVector<quint32> merged(const QVector<quint32> &sorted, QVector<quint32> added, const PackedArray &positions) const;

private:
    double key(quint32 record) const;
    bool before(quint32 a, quint32 b, const PackedArray &positions) const;

    const RowStore &m_store;
    int m_slot;
    ColumnKind m_kind;
    bool m_descending;
    double m_null;
    std::vector<double> m_valueKeys; // per value, for a column of few values
};
