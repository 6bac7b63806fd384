#include "directories/SaveBackupCommand.h"

#include "session/Session.h"
#include "store/AppError.h"
#include "store/Backup.h"
#include "store/Clock.h"
#include "store/Database.h"

void SaveBackupCommand(Session &session)
{
    const QString caption = QStringLiteral("Резервная копия");
    Dialogs &dialogs = session.dialogs();
    const QString offered = QStringLiteral("payorders-%1.db").arg(Clock::today().toString(Qt::ISODate));
    const std::optional<QString> answer = dialogs.askPlainText(caption, QStringLiteral("Файл резервной копии"), offered);
    if (!answer)
        return;
    BackupSummary summary;
    {
        const std::unique_ptr<Dialogs::Progress> progress =
            dialogs.progress(caption, QStringLiteral("Копирование базы данных в %1").arg(answer->trimmed()));
        summary = WriteBackup(session.db(), answer->trimmed(),
                              [&progress](qint64 done, qint64 total) { return progress->report(done, total); });
    }
    dialogs.message(QStringLiteral("Резервная копия записана в %1: %2").arg(summary.path, BackupFile::describe(summary.info)));
}
