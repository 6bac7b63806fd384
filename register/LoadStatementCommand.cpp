#include "register/LoadStatementCommand.h"

#include "bank/StatementImport.h"
#include "register/ListedDocuments.h"
#include "session/Session.h"
#include "store/AppError.h"
#include "store/Database.h"

#include <QDir>

namespace {
// What a message box can show of each list; the rest are counted.
constexpr int ShownEntries = 10;
} // namespace

void LoadStatementCommand(Session &session)
{
    const QString caption = QStringLiteral("Выписка банка");
    Dialogs &dialogs = session.dialogs();
    const QString folder = session.db().workingDir();
    const std::optional<QString> answer =
        dialogs.askPlainText(caption, QStringLiteral("Файл выписки"), QDir(folder).filePath(QLatin1String(BankStatementFileName)));
    if (!answer)
        return;
    if (answer->trimmed().isEmpty())
        throw AppError(QStringLiteral("Не задан файл выписки"));
    const QString path = QDir(folder).absoluteFilePath(answer->trimmed());

    StatementImport result;
    {
        const std::unique_ptr<Dialogs::Progress> progress = dialogs.progress(caption, QStringLiteral("Чтение выписки %1").arg(path));
        result = ImportStatement(session.db(), path, [&progress](qint64 done, qint64 total) {
            if (!progress->report(done, total))
                throw AppError(QStringLiteral("Загрузка выписки отменена; ничего не отмечено"));
        });
    }
    // The list shows the orders as they now stand, under the filter it had, the selected one still selected.
    ReloadRegisterAt(session, session.documents().isEmpty() ? QVariant() : session.documents().rowKey());
    dialogs.message(StatementReport(result, ShownEntries).join(QLatin1Char('\n')));
}
