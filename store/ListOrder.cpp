#include "store/ListOrder.h"

#include "store/CellForm.h"

#include <algorithm>

ListOrder::ListOrder(const RowStore &store, int slot, ColumnKind kind, bool descending, double null)
    : m_store(store), m_slot(slot), m_kind(kind), m_descending(descending), m_null(null)
{
    // Few distinct values (dates): each is judged once.
    const quint32 values = store.valueCount(slot);
    if (values <= store.recordCount() / 4 + 1) {
        m_valueKeys.resize(values);
        for (quint32 v = 0; v < values; ++v)
            m_valueKeys[v] = CellForm::sortKey(kind, store.value(slot, v), null);
    }
}

double ListOrder::key(quint32 record) const
{
    const quint32 value = m_store.valueOf(record, m_slot);
    return m_valueKeys.empty() ? CellForm::sortKey(m_kind, m_store.value(m_slot, value), m_null) : m_valueKeys[value];
}

bool ListOrder::before(quint32 a, quint32 b, const PackedArray &positions) const
{
    const double ka = key(a);
    const double kb = key(b);
    if (ka != kb)
        return m_descending ? ka > kb : ka < kb;
    const quint64 pa = positions.size() ? positions.at(a) : a;
    const quint64 pb = positions.size() ? positions.at(b) : b;
    return m_descending ? pa > pb : pa < pb;
}

QVector<quint32> ListOrder::sorted(QVector<quint32> records, const PackedArray &positions) const
{
    // The table's own order first: a scan that began in the middle of the table comes round again.
    if (positions.size()) {
        const auto byPlace = [&](quint32 a, quint32 b) { return positions.at(a) < positions.at(b); };
        if (!std::is_sorted(records.begin(), records.end(), byPlace))
            std::stable_sort(records.begin(), records.end(), byPlace);
    }
    if (m_valueKeys.empty()) {
        std::sort(records.begin(), records.end(), [&](quint32 a, quint32 b) { return before(a, b, positions); });
        return records;
    }
    // Rank the values, then place the records by rank in one pass, in the table's order or its reverse.
    const quint32 values = quint32(m_valueKeys.size());
    std::vector<quint32> byKey(values);
    for (quint32 v = 0; v < values; ++v)
        byKey[v] = v;
    std::sort(byKey.begin(), byKey.end(), [&](quint32 a, quint32 b) {
        return m_descending ? m_valueKeys[a] > m_valueKeys[b] : m_valueKeys[a] < m_valueKeys[b];
    });
    std::vector<quint32> rank(values);
    quint32 ranks = 0;
    for (quint32 i = 0; i < values; ++i) {
        if (i > 0 && m_valueKeys[byKey[i]] != m_valueKeys[byKey[i - 1]])
            ++ranks;
        rank[byKey[i]] = ranks;
    }
    std::vector<qsizetype> start(ranks + 2, 0);
    for (quint32 record : std::as_const(records))
        ++start[rank[m_store.valueOf(record, m_slot)] + 1];
    for (quint32 r = 1; r < ranks + 2; ++r)
        start[r] += start[r - 1];
    QVector<quint32> result(records.size());
    const qsizetype n = records.size();
    for (qsizetype i = 0; i < n; ++i) {
        const quint32 record = records.at(m_descending ? n - 1 - i : i);
        result[start[rank[m_store.valueOf(record, m_slot)]]++] = record;
    }
    return result;
}

QVector<quint32> ListOrder::merged(const QVector<quint32> &sorted, QVector<quint32> added, const PackedArray &positions) const
{
    const auto less = [&](quint32 a, quint32 b) { return before(a, b, positions); };
    std::sort(added.begin(), added.end(), less);
    QVector<quint32> result(sorted.size() + added.size());
    std::merge(sorted.begin(), sorted.end(), added.begin(), added.end(), result.begin(), less);
    return result;
}
