#pragma once

#include <QStringList>
#include <QVariantList>

// A list of identifiers bound in pieces small enough for either engine's limit
// of bound values (SQLite's can be as low as 999).
namespace IdChunks {

inline constexpr int Size = 500;

// The identifiers sorted, each once, in pieces of at most `size`.
QList<QStringList> split(QStringList ids, int size = Size);
QVariantList values(const QStringList &ids);

} // namespace IdChunks
