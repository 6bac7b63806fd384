#include "app/BackupCommand.h"

#include "app/OpenDatabase.h"
#include "app/TerminalProgress.h"
#include "store/AppError.h"
#include "store/Backup.h"
#include "store/Database.h"
#include "store/DataLink.h"
#include "store/Installer.h"

#include <QDir>
#include <QTextStream>

#include <iostream>
#include <string>

namespace {

BackupProgress onTerminal(const QString &what)
{
    return [shown = TerminalProgress(what)](qint64 done, qint64 total) {
        if (shown)
            shown(done, total);
        return true;
    };
}

QString describeDatabase(const Database &db)
{
    const DataLink &link = db.link();
    if (link.engine == Engine::SQLite)
        return QDir(db.workingDir()).absoluteFilePath(link.dataSource);
    return QStringLiteral("%1 на сервере %2").arg(link.initialCatalog, link.dataSource);
}

// The terminal's answer; anything but yes, an empty line or no input at all, is a no.
bool confirmed(const QString &question)
{
    QTextStream(stdout) << question << " [да/нет]: " << Qt::flush;
    std::string line;
    std::getline(std::cin, line);
    const QString answer = QString::fromStdString(line).trimmed().toLower();
    static const QStringList yes = {QStringLiteral("да"), QStringLiteral("д"), QStringLiteral("yes"), QStringLiteral("y")};
    return yes.contains(answer);
}

void openHere(Database &db)
{
    const QString folder = QDir::currentPath();
    OpenWorkingDatabase(db, DataLink::readFile(QDir(folder).filePath(QStringLiteral("sql.udl"))), folder);
}

} // namespace

int BackupCommand(const QStringList &args)
{
    QTextStream err(stderr);
    if (args.size() != 1 || args.first().startsWith(QLatin1String("--"))) {
        err << "Использование: payorders backup ФАЙЛ\n";
        return 2;
    }
    try {
        Database db;
        openHere(db);
        const BackupSummary summary = WriteBackup(db, args.first(), onTerminal(QStringLiteral("Копирование")));
        EndTerminalProgress();
        QTextStream(stdout) << "Резервная копия записана в " << summary.path << " (версия " << summary.info.version
                            << "): " << BackupFile::describe(summary.info) << "\n";
        return 0;
    } catch (const AppError &error) {
        EndTerminalProgress();
        err << error.message() << "\n";
        return 1;
    }
}

int RestoreCommand(const QStringList &args)
{
    QTextStream err(stderr);
    QString file;
    bool yes = false;
    bool force = false;
    bool unknown = false;
    for (const QString &arg : args) {
        if (arg == QLatin1String("--yes"))
            yes = true;
        else if (arg == QLatin1String("--force"))
            force = true;
        else if (!arg.startsWith(QLatin1String("--")) && file.isEmpty())
            file = arg;
        else
            unknown = true;
    }
    if (file.isEmpty() || unknown) {
        err << "Использование: payorders restore ФАЙЛ [--yes] [--force]\n";
        return 2;
    }
    try {
        Database db;
        openHere(db);
        // An empty database, as a new server's is, gets the tables first.
        if (SchemaUpgrade::versionOf(db) == 0) {
            Installer::createSchema(db);
            err << "В базе данных созданы таблицы программы\n";
        }
        const BackupFile::Info info = ReadBackupInfo(db, file);
        if (!force) {
            const QStringList locked = LockedDocuments(db);
            if (!locked.isEmpty())
                throw AppError(LockedMessage(locked) + QStringLiteral("; --force восстанавливает и поверх открытых"));
        }
        if (!yes) {
            const QString question = QStringLiteral("Всё содержимое базы данных %1 будет заменено резервной копией %2 от %3 "
                                                    "(%4). Продолжить?")
                                         .arg(describeDatabase(db), QDir::current().absoluteFilePath(file), info.made,
                                              BackupFile::describe(info));
            if (!confirmed(question)) {
                err << "Восстановление отменено. База данных не изменена\n";
                return 1;
            }
        }
        const RestoreSummary summary = RestoreBackup(db, file, force, onTerminal(QStringLiteral("Восстановление")));
        EndTerminalProgress();
        QTextStream out(stdout);
        out << "База данных " << describeDatabase(db) << " восстановлена из копии от " << summary.info.made << ": "
            << BackupFile::describe(summary.info) << "\n";
        if (summary.upgradedFrom > 0)
            out << "Копия версии " << summary.upgradedFrom << " приведена к версии " << SchemaUpgrade::latest() << "\n";
        if (!summary.leftOut.isEmpty())
            out << "Не восстановлены столбцы, которых нет в базе: " << summary.leftOut.join(QStringLiteral(", ")) << "\n";
        if (summary.lockedInBackup > 0)
            out << "В копии документов, открытых в редакторе при её записи: " << summary.lockedInBackup
                << "; Ctrl+F3 в реестре снимает блокировку\n";
        return 0;
    } catch (const AppError &error) {
        EndTerminalProgress();
        err << error.message() << "\n";
        return 1;
    }
}
