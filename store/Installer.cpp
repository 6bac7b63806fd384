#include "store/Installer.h"
#include "store/AppError.h"
#include "store/Database.h"
#include "store/DataLink.h"
#include "store/Schema.h"
#include "store/SqlText.h"
#include "store/TextWidth.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSqlQuery>

namespace Installer {

QString dataDir()
{
    const QString beside = QCoreApplication::applicationDirPath() + QStringLiteral("/data");
    if (QFileInfo::exists(beside + QStringLiteral("/TNP.tsv")))
        return beside;
    return QStringLiteral(PAYORDERS_DATA_DIR);
}

SchemaUpgrade::Outcome createSchema(Database &db)
{
    return SchemaUpgrade::install(db);
}

static QVariant fromText(const ColumnDef &column, const QString &text)
{
    switch (column.kind) {
    case ColumnKind::Logical:
        return text == QLatin1String("1") || text.compare(QLatin1String("true"), Qt::CaseInsensitive) == 0;
    case ColumnKind::Number:
        return text.isEmpty() ? QVariant() : QVariant(text.toDouble());
    case ColumnKind::Integer:
        return text.toLongLong();
    case ColumnKind::Text:
        return column.width > 0 ? leftCharacters(text, column.width) : text;
    default:
        return text;
    }
}

// A column and its value: the file's rows of one code list.
using ListOf = std::pair<const char *, QString>;

// Loads the file's rows into the table; with a key column, only the rows whose key the table lacks;
// with a list, only that list's rows.
static void loadTable(Database &db, const TableDef &table, const QString &path, const char *key = nullptr,
                      const ListOf &list = {nullptr, {}})
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly | QIODevice::Text))
        throw AppError(QStringLiteral("Не открывается файл %1: %2").arg(path, file.errorString()));
    const QStringList lines = QString::fromUtf8(file.readAll()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    if (lines.isEmpty())
        return;
    const QStringList header = lines.first().trimmed().split(QLatin1Char('\t'));
    QList<const ColumnDef *> columns;
    for (const QString &name : header) {
        const ColumnDef *c = Schema::column(table, name);
        if (!c)
            throw AppError(QStringLiteral("В файле %1 неизвестный столбец %2").arg(path, name));
        columns << c;
    }
    const QString sql = QStringLiteral("insert into %1 (%2) values (%3)")
                            .arg(QLatin1String(table.name), header.join(QLatin1Char(',')), bindMarks(columns.size()));
    const int keyAt = key ? int(header.indexOf(QLatin1String(key))) : -1;
    const int listAt = list.first ? int(header.indexOf(QLatin1String(list.first))) : -1;
    for (int i = 1; i < lines.size(); ++i) {
        QString line = lines.at(i);
        if (line.endsWith(QLatin1Char('\r')))
            line.chop(1);
        const QStringList cells = line.split(QLatin1Char('\t'));
        if (list.first && cells.value(listAt) != list.second)
            continue;
        if (keyAt >= 0) {
            QSqlQuery there = db.run(QStringLiteral("select count(*) from %1 where %2=?").arg(QLatin1String(table.name), QLatin1String(key)),
                                     {cells.value(keyAt)});
            if (there.next() && there.value(0).toLongLong() > 0)
                continue;
        }
        QVariantList values;
        for (int c = 0; c < columns.size(); ++c)
            values << db.dialect().toDb(columns.at(c)->kind, fromText(*columns.at(c), cells.value(c)));
        db.run(sql, values);
    }
}

void addKeptRows(Database &db, const QString &dir)
{
    // Every installation carries the unified tax payment's recipient.
    const std::pair<const char *, const char *> keptRows[] = {{"S_POL", "SCHET"}};
    for (const auto &[name, key] : keptRows)
        loadTable(db, *Schema::table(QLatin1String(name)), QDir(dir).filePath(QLatin1String(name) + QStringLiteral(".tsv")), key);
}

void dropRetiredCodes(Database &db)
{
    // Statuses 09 to 12 were folded into 13 in October 2021. Documents that hold one keep it.
    db.run(QStringLiteral("delete from N_PARAM where TIP=? and KOD in (?,?,?,?)"),
           {QStringLiteral("s"), QStringLiteral("09"), QStringLiteral("10"), QStringLiteral("11"), QStringLiteral("12")});
}

void loadIntoEmptyTable(Database &db, const QString &dir, const char *name)
{
    QSqlQuery count = db.run(QStringLiteral("select count(*) from %1").arg(QLatin1String(name)));
    if (count.next() && count.value(0).toLongLong() > 0)
        return;
    loadTable(db, *Schema::table(QLatin1String(name)), QDir(dir).filePath(QLatin1String(name) + QStringLiteral(".tsv")));
}

void addCodeList(Database &db, const QString &dir, const QString &list)
{
    // An empty table is the installation data's to fill whole; a list the user has stays as it is.
    QSqlQuery counts = db.run(QStringLiteral("select count(*), sum(case when TIP=? then 1 else 0 end) from N_PARAM"), {list});
    if (!counts.next() || counts.value(0).toLongLong() == 0 || counts.value(1).toLongLong() > 0)
        return;
    loadTable(db, *Schema::table(QStringLiteral("N_PARAM")), QDir(dir).filePath(QStringLiteral("N_PARAM.tsv")), nullptr,
              {"TIP", list});
}

void renewTreasuryRequisites(Database &db)
{
    struct Renamed
    {
        const char *table, *key, *keyValue, *column, *before, *after;
    };
    // The Treasury renamed its Tula office's bank on 27 October 2025; a name a user or an import gave stays.
    const Renamed renamed[] = {
        {"BANK", "NEWNUM", "017003983", "NAMEP", "ОТДЕЛЕНИЕ ТУЛА БАНКА РОССИИ//УФК по Тульской области г Тула",
         "ОКЦ № 7 ГУ Банка России по ЦФО//УФК по Тульской области, г Тула"},
    };
    for (const Renamed &r : renamed)
        db.run(QStringLiteral("update %1 set %2=? where %3=? and %2=?")
                   .arg(QLatin1String(r.table), QLatin1String(r.column), QLatin1String(r.key)),
               {QString::fromUtf8(r.after), QLatin1String(r.keyValue), QString::fromUtf8(r.before)});
}

void loadInstallationData(Database &db, const QString &dir)
{
    const char *tables[] = {"TNP", "N_PARAM", "N_ENP", "NALOG", "VID_PL", "BANK", "PARAM"};
    db.transaction();
    try {
        for (const char *name : tables)
            loadIntoEmptyTable(db, dir, name);
        addKeptRows(db, dir);
        dropRetiredCodes(db);
        db.commit();
    } catch (...) {
        db.rollback();
        throw;
    }
}

bool writeDefaultDataLink(const QString &folder)
{
    const QString path = QDir(folder).filePath(QStringLiteral("sql.udl"));
    if (QFileInfo::exists(path))
        return false;
    DataLink link;
    link.engine = Engine::SQLite;
    link.dataSource = QStringLiteral("payorders.db");
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Text))
        throw AppError(QStringLiteral("Не записывается файл %1: %2").arg(path, file.errorString()));
    file.write(link.toText().toUtf8());
    file.close();
    file.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    return true;
}

bool protectDataLink(const QString &folder)
{
    const QString path = QDir(folder).filePath(QStringLiteral("sql.udl"));
    if (!QFileInfo(path).isFile() || DataLink::readFile(path).password.isEmpty())
        return false;
    const QFileDevice::Permissions others = QFileDevice::ReadGroup | QFileDevice::WriteGroup | QFileDevice::ExeGroup
                                            | QFileDevice::ReadOther | QFileDevice::WriteOther | QFileDevice::ExeOther;
    QFile file(path);
    if (!(file.permissions() & others))
        return false;
    if (!file.setPermissions(file.permissions() & ~others))
        throw AppError(QStringLiteral("Не меняются права файла %1: %2").arg(path, file.errorString()));
    return true;
}

void createSqliteFileIfMissing(const QString &folder)
{
    const DataLink link = DataLink::readFile(QDir(folder).filePath(QStringLiteral("sql.udl")));
    if (link.engine != Engine::SQLite)
        return;
    const QString path = QDir(folder).absoluteFilePath(link.dataSource);
    if (QFileInfo::exists(path))
        return;
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        throw AppError(QStringLiteral("Не создаётся файл %1: %2").arg(path, file.errorString()));
}

} // namespace Installer
