#include "app/ImportStatementCommand.h"

#include "app/OpenDatabase.h"
#include "app/TerminalProgress.h"
#include "bank/StatementImport.h"
#include "store/AppError.h"
#include "store/Database.h"
#include "store/DataLink.h"

#include <QDir>
#include <QTextStream>

#include <climits>

int ImportStatementCommand(const QStringList &args)
{
    QTextStream err(stderr);
    if (args.size() != 1 || args.first().startsWith(QLatin1String("--"))) {
        err << "Использование: payorders import-statement ФАЙЛ (выписка банка, например kl_to_1c.txt)\n";
        return 2;
    }
    const QString folder = QDir::currentPath();
    try {
        Database db;
        OpenWorkingDatabase(db, DataLink::readFile(QDir(folder).filePath(QStringLiteral("sql.udl"))), folder);
        const StatementImport result =
            ImportStatement(db, QDir(folder).absoluteFilePath(args.first()), TerminalProgress(QStringLiteral("Чтение выписки")));
        EndTerminalProgress();
        QTextStream(stdout) << StatementReport(result, INT_MAX).join(QLatin1Char('\n')) << "\n";
        return 0;
    } catch (const AppError &error) {
        EndTerminalProgress();
        err << error.message() << "\n" << "Ничего не отмечено\n";
        return 1;
    }
}
