#include "store/IdChunks.h"

namespace IdChunks {

QList<QStringList> split(QStringList ids, int size)
{
    // One order on every computer: PostgreSQL then takes row locks without deadlocks.
    ids.sort();
    ids.removeDuplicates();
    QList<QStringList> pieces;
    for (qsizetype at = 0; at < ids.size(); at += size)
        pieces << ids.mid(at, size);
    return pieces;
}

QVariantList values(const QStringList &ids)
{
    QVariantList list;
    list.reserve(ids.size());
    for (const QString &id : ids)
        list << id;
    return list;
}

} // namespace IdChunks
