#pragma once

#include "store/KeptRows.h"

#include <QByteArray>
#include <QHash>
#include <QMutex>
#include <QString>
#include <QThreadPool>

#include <optional>

// Where a list's rows wait for its next load: in memory between loads, and between runs in a
// file per database, table and statement in the user's cache folder. What it gives back is only
// a starting point: the load trusts it as far as the database's change log vouches for it.
class SnapshotKeeper
{
public:
    // How a load went, for the benches and the tests to tell.
    enum class Load { Whole, Kept, Changes };

    // Keeps its files in the user's cache folder.
    SnapshotKeeper();
    // Waits for the files still being written.
    ~SnapshotKeeper();
    SnapshotKeeper(const SnapshotKeeper &) = delete;
    SnapshotKeeper &operator=(const SnapshotKeeper &) = delete;

    // The folder of the files; none keeps rows in memory only.
    void setFolder(const QString &folder);
    QString folder() const { return m_folder; }
    QString fileOf(const QByteArray &key) const;

    // The rows kept for the key, from memory or else from their file; empty when none are, or
    // their file does not check out (it is then removed). Memory lets go of them until they are
    // kept again, so that a load changes them without a copy.
    std::optional<KeptRows> take(const QByteArray &key);
    // Keeps the rows for the next load. `changes` rows were read again since they were last
    // written to their file; past a few, the file is written anew in the background.
    void keep(const QByteArray &key, const KeptRows &rows, qsizetype changes);
    // Rows that cannot be trusted any more: neither memory nor file gives them again.
    void drop(const QByteArray &key);
    // Forgets what is in memory, so the next load starts from the files as a new run does.
    void forgetMemory();
    void waitForWrites();

    void noteLoad(Load load, qsizetype changes = 0);
    Load lastLoad() const { return m_lastLoad; }
    qsizetype lastChanges() const { return m_lastChanges; }

private:
    struct Entry
    {
        std::optional<KeptRows> rows; // none while a load has them
        qsizetype unwritten = 0; // rows read again since the file was written
        quint64 used = 0;
    };
    void writePending();
    static void clearUnused(const QString &folder);

    QString m_folder;
    QHash<QByteArray, Entry> m_memory;
    quint64 m_uses = 0;
    QMutex m_pendingLock;
    QHash<QByteArray, std::pair<QString, KeptRows>> m_pending; // files to write, the newest rows of each
    QThreadPool m_writer;
    Load m_lastLoad = Load::Whole;
    qsizetype m_lastChanges = 0;
};
