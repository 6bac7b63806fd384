#pragma once

#include "store/KeptRows.h"

#include <QByteArray>
#include <QString>

#include <optional>

// A list's kept rows as one file: a header that names what they are (the key: database, table,
// statement and columns) and where the change log stood, then the arrays of the store exactly as
// a store holds them, in the list's order, so that reading it is mapping it. A checksum covers
// everything, so a file cut short, damaged or written for something else is never taken.
namespace SnapshotFile {

// Writes the rows to path through a temporary file renamed into place; false when it cannot.
bool write(const QString &path, const QByteArray &key, const KeptRows &rows);
// The rows kept at path for this key, their arrays mapped from the file; empty when there is
// no such file or anything about it does not check out.
std::optional<KeptRows> read(const QString &path, const QByteArray &key);

} // namespace SnapshotFile
