#pragma once

#include <QStringList>

// `payorders backup FILE`: the working folder's database to one SQLite file.
int BackupCommand(const QStringList &args);
// `payorders restore FILE [--yes] [--force]`: the working folder's database replaced by a backup.
int RestoreCommand(const QStringList &args);
