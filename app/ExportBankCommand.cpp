#include "app/ExportBankCommand.h"

#include "app/OpenDatabase.h"
#include "bank/BankSending.h"
#include "store/AppError.h"
#include "store/Database.h"
#include "store/DataLink.h"
#include "store/OutputPath.h"

#include <QDir>
#include <QTextStream>

int ExportBankCommand(const QStringList &args)
{
    QTextStream err(stderr);
    const QString folder = QDir::currentPath();
    try {
        QStringList rest;
        BankSending sending;
        sending.choice = DocumentChoice::fromArguments(args, &rest);
        bool strict = false;
        QString out;
        for (const QString &arg : rest) {
            if (arg == QLatin1String("--utf8"))
                sending.utf8 = true;
            else if (arg == QLatin1String("--strict"))
                strict = true;
            else if (arg == QLatin1String("--resend"))
                sending.resend = true;
            else if (!arg.startsWith(QLatin1String("--")) && out.isEmpty())
                out = arg;
            else
                throw AppError(QStringLiteral("Неизвестный параметр: %1").arg(arg));
        }
        if (out.isEmpty())
            throw AppError(QStringLiteral("Не задан файл выгрузки: payorders export-bank ФАЙЛ.txt [--utf8] [--strict] [--resend] "
                                          "[--archive] [--marked | --all | --id ID ...]"));

        const DataLink link = DataLink::readFile(QDir(folder).filePath(QStringLiteral("sql.udl")));
        const QString target = CheckOutputPath(out, folder, link);
        Database db;
        OpenWorkingDatabase(db, link, folder);
        const BankSent sent = SendToBank(db, sending, target, out, [&](const ClientBankExport &result) {
            for (const QString &failure : result.checkFailures)
                err << failure << "\n";
            for (const QString &failure : result.unwritable)
                err << failure << "\n";
            if (strict && (!result.checkFailures.isEmpty() || !result.unwritable.isEmpty()))
                throw AppError(QStringLiteral("С --strict файл не записан: документы с ошибками выше"));
        });
        if (sent.chosen == 0)
            throw AppError(QStringLiteral("Нет выполненных документов для выгрузки; файл не записан"));
        if (sent.file.written == 0)
            throw AppError(QStringLiteral("Нет новых документов для выгрузки: все выбранные (%1) уже отправлены в банк, "
                                          "--resend отправит их снова; файл не записан")
                               .arg(sent.sentBefore));

        QTextStream(stdout) << "Выгружено документов: " << sent.file.written << " из " << sent.chosen << " в " << out << "\n"
                            << SentSummary(sent).join(QLatin1Char('\n')) << "\n";
        // Documents left out make the run a failure, though the others are written.
        return sent.file.unwritable.isEmpty() && sent.file.checkFailures.isEmpty() ? 0 : 1;
    } catch (const AppError &error) {
        err << error.message() << "\n";
        return 1;
    }
}
