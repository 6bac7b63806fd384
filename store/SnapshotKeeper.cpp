#include "store/SnapshotKeeper.h"

#include "store/SnapshotFile.h"

#include <QCryptographicHash>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>

namespace {
// The lists kept in memory: the current documents and the archive, for a user or two.
constexpr int memoryEntries = 4;
// Rows read again since the file was written before it is written anew: a reload after a mark
// costs no file, one after a move to the archive does.
constexpr qsizetype rewriteAfter = 1000;
// A file not used for this long belongs to a database that is no more, or is not worked with.
constexpr qint64 unusedDays = 45;
} // namespace

SnapshotKeeper::SnapshotKeeper()
{
    m_writer.setMaxThreadCount(1);
    const QString cache = QStandardPaths::writableLocation(QStandardPaths::CacheLocation);
    if (!cache.isEmpty())
        m_folder = cache + QStringLiteral("/snapshots");
}

SnapshotKeeper::~SnapshotKeeper()
{
    waitForWrites();
}

void SnapshotKeeper::setFolder(const QString &folder)
{
    waitForWrites();
    m_folder = folder;
}

QString SnapshotKeeper::fileOf(const QByteArray &key) const
{
    const QByteArray name = QCryptographicHash::hash(key, QCryptographicHash::Sha1).toHex().left(32);
    return m_folder + QLatin1Char('/') + QString::fromLatin1(name) + QStringLiteral(".rows");
}

std::optional<KeptRows> SnapshotKeeper::take(const QByteArray &key)
{
    const auto found = m_memory.find(key);
    if (found != m_memory.end() && found->rows) {
        found->used = ++m_uses;
        std::optional<KeptRows> rows = std::move(found->rows);
        found->rows.reset();
        return rows;
    }
    if (m_folder.isEmpty())
        return std::nullopt;
    const QString path = fileOf(key);
    if (!QFile::exists(path))
        return std::nullopt;
    std::optional<KeptRows> rows = SnapshotFile::read(path, key);
    if (!rows) {
        QFile::remove(path);
        return std::nullopt;
    }
    // A file in use is kept however long ago it was written; one unused for long is cleared.
    QFile(path).setFileTime(QDateTime::currentDateTime(), QFileDevice::FileModificationTime);
    m_memory.insert(key, {std::nullopt, 0, ++m_uses});
    return rows;
}

void SnapshotKeeper::keep(const QByteArray &key, const KeptRows &rows, qsizetype changes)
{
    Entry &entry = m_memory[key];
    entry.rows = rows;
    entry.used = ++m_uses;
    entry.unwritten += changes < 0 ? rewriteAfter : changes;
    if (m_memory.size() > memoryEntries) {
        auto oldest = m_memory.begin();
        for (auto it = m_memory.begin(); it != m_memory.end(); ++it)
            if (it->used < oldest->used)
                oldest = it;
        m_memory.erase(oldest);
    }
    if (m_folder.isEmpty() || entry.unwritten < rewriteAfter)
        return;
    entry.unwritten = 0;
    {
        QMutexLocker lock(&m_pendingLock);
        m_pending.insert(key, {fileOf(key), rows});
    }
    m_writer.start([this] { writePending(); });
}

void SnapshotKeeper::writePending()
{
    for (;;) {
        QByteArray key;
        std::pair<QString, KeptRows> job;
        {
            QMutexLocker lock(&m_pendingLock);
            if (m_pending.isEmpty())
                return;
            key = m_pending.begin().key();
            job = m_pending.take(key);
        }
        QDir().mkpath(QFileInfo(job.first).path());
        // A file that cannot be written is no loss: the next run reads the list whole.
        SnapshotFile::write(job.first, key, job.second);
        clearUnused(QFileInfo(job.first).path());
    }
}

void SnapshotKeeper::clearUnused(const QString &folder)
{
    // Files of databases long gone, and pieces of files a run ended in the middle of writing.
    const QDateTime now = QDateTime::currentDateTime();
    for (const QFileInfo &file : QDir(folder).entryInfoList({QStringLiteral("*.rows*")}, QDir::Files)) {
        const qint64 days = file.lastModified().daysTo(now);
        if (days > unusedDays || (days > 1 && file.suffix() != QLatin1String("rows")))
            QFile::remove(file.filePath());
    }
}

void SnapshotKeeper::drop(const QByteArray &key)
{
    m_memory.remove(key);
    {
        QMutexLocker lock(&m_pendingLock);
        m_pending.remove(key);
    }
    // A file being written as this runs may come back: it is checked like any other when read.
    if (!m_folder.isEmpty())
        QFile::remove(fileOf(key));
}

void SnapshotKeeper::forgetMemory()
{
    m_memory.clear();
}

void SnapshotKeeper::waitForWrites()
{
    m_writer.waitForDone();
}

void SnapshotKeeper::noteLoad(Load load, qsizetype changes)
{
    m_lastLoad = load;
    m_lastChanges = changes;
}
