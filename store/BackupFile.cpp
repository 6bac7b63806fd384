#include "store/BackupFile.h"

#include "store/AppError.h"
#include "store/Database.h"
#include "store/ExistingTables.h"
#include "store/ResultReader.h"
#include "store/SchemaUpgrade.h"

#include <QDate>
#include <QFile>
#include <QtEndian>
#include <QSqlQuery>

namespace BackupFile {

namespace {

const QString kindValue = QStringLiteral("payorders backup");
const QString rowsKey = QStringLiteral("rows ");

[[noreturn]] void notBackup(const QString &path, const QString &why)
{
    throw AppError(QStringLiteral("Файл %1 не является резервной копией базы платёжных поручений (%2). "
                                  "База данных не изменена")
                       .arg(path, why));
}

[[noreturn]] void damaged(const QString &path, const QString &why)
{
    throw AppError(QStringLiteral("Резервная копия %1 неполна или повреждена (%2). База данных не изменена").arg(path, why));
}

// A value of another tool's form that our kind cannot read.
[[noreturn]] void unreadable(const QString &where, const QVariant &value)
{
    throw AppError(QStringLiteral("%1: значение «%2» не переносится в PostgreSQL").arg(where, value.toString().left(60)));
}

// The version and the row counts, each table holding what the info counts.
Info counted(Database &file, const QString &path, const QMap<QString, QString> &values)
{
    Info info;
    info.made = values.value(QStringLiteral("made"));
    info.engine = values.value(QStringLiteral("engine"));
    info.version = SchemaUpgrade::versionOf(file);
    if (info.version > SchemaUpgrade::latest())
        throw AppError(QStringLiteral("Резервная копия %1 версии %2, а эта программа знает версии до %3: "
                                      "установите новую программу. База данных не изменена")
                           .arg(path)
                           .arg(info.version)
                           .arg(SchemaUpgrade::latest()));
    for (const TableDef &table : Schema::tables()) {
        const QString name = QLatin1String(table.name);
        bool known = false;
        const qint64 expected = values.value(rowsKey + name).toLongLong(&known);
        if (!known || !ExistingTables::isTable(file, name))
            damaged(path, QStringLiteral("нет таблицы %1").arg(name));
        QSqlQuery count = file.run(QStringLiteral("select count(*) from %1").arg(name));
        const qint64 found = count.next() ? count.value(0).toLongLong() : -1;
        if (found != expected)
            damaged(path, QStringLiteral("в таблице %1 строк %2 из %3").arg(name).arg(found).arg(expected));
        info.rows.insert(name, expected);
    }
    info.digest = values.value(QStringLiteral("digest"));
    if (info.digest != contentDigest(file))
        damaged(path, QStringLiteral("значения в файле не те, что были записаны"));
    return info;
}

} // namespace

QString contentDigest(Database &file)
{
    // FNV-1a: the same on every computer and in every later version, unlike a seeded hash.
    const auto mix = [](QByteArrayView bytes, quint64 hash) {
        for (const char c : bytes)
            hash = (hash ^ quint8(c)) * 1099511628211ULL;
        return hash;
    };
    QStringList parts;
    for (const TableDef &table : Schema::tables()) {
        const QString name = QLatin1String(table.name);
        quint64 sum = 0;
        const std::unique_ptr<ResultReader> rows = ResultReader::open(file, QStringLiteral("select * from %1").arg(name));
        while (rows->next()) {
            quint64 hash = 14695981039346656037ULL;
            for (int c = 0; c < rows->columnCount(); ++c) {
                const QByteArrayView cell = rows->text(c);
                hash = mix(cell.isNull() ? QByteArrayView("\xff") : cell, hash);
                hash = mix(QByteArrayView("\x1f"), hash);
            }
            sum += hash; // rows in any order give one sum
        }
        parts << name + QLatin1Char(':') + QString::number(sum, 16);
    }
    return parts.join(QLatin1Char(','));
}

QString describe(const Info &info)
{
    const auto rows = [&info](const char *table) { return info.rows.value(QLatin1String(table)); };
    return QStringLiteral("документов %1 (в архиве %2), пользователей %3, плательщиков %4, получателей %5, банков %6")
        .arg(info.documents())
        .arg(rows("PL_A"))
        .arg(rows("PARAM"))
        .arg(rows("S_PLAT"))
        .arg(rows("S_POL"))
        .arg(rows("BANK"));
}

void writeInfo(Database &file, const Info &info)
{
    const QString table = QLatin1String(infoTable);
    file.execute(QStringLiteral("create table %1 (NAME VARCHAR(30), VAL VARCHAR(100))").arg(table));
    const QString insert = QStringLiteral("insert into %1 (NAME, VAL) values (?, ?)").arg(table);
    file.run(insert, {QStringLiteral("kind"), kindValue});
    file.run(insert, {QStringLiteral("made"), info.made});
    file.run(insert, {QStringLiteral("engine"), info.engine});
    file.run(insert, {QStringLiteral("version"), QString::number(info.version)});
    file.run(insert, {QStringLiteral("digest"), info.digest});
    for (auto it = info.rows.cbegin(); it != info.rows.cend(); ++it)
        file.run(insert, {rowsKey + it.key(), QString::number(it.value())});
    const QString version = QLatin1String(SchemaUpgrade::versionTable);
    file.execute(QStringLiteral("create table if not exists %1 (VER INTEGER)").arg(version));
    file.execute(QStringLiteral("delete from %1").arg(version));
    file.run(QStringLiteral("insert into %1 (VER) values (?)").arg(version), {info.version});
}

void checkLength(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        throw AppError(QStringLiteral("Не открывается файл %1: %2. База данных не изменена").arg(path, file.errorString()));
    const QByteArray header = file.read(100);
    if (!header.startsWith(QByteArrayLiteral("SQLite format 3\0")))
        notBackup(path, header.isEmpty() ? QStringLiteral("файл пуст") : QStringLiteral("это не файл SQLite"));
    if (header.size() < 100)
        damaged(path, QStringLiteral("файл короче заголовка"));
    const quint32 pageSize = qFromBigEndian<quint16>(header.constData() + 16) == 1 ? 65536 : qFromBigEndian<quint16>(header.constData() + 16);
    // The page count in the header holds while the change counter matches the one it was written with.
    if (qFromBigEndian<quint32>(header.constData() + 24) != qFromBigEndian<quint32>(header.constData() + 92))
        return;
    const qint64 whole = qint64(pageSize) * qFromBigEndian<quint32>(header.constData() + 28);
    if (file.size() < whole)
        damaged(path, QStringLiteral("файл короче, чем в нём записано: %1 байт из %2").arg(file.size()).arg(whole));
}

[[noreturn]] void refuseUnreadable(const QString &path, const QString &why)
{
    // SQLite says so of a file that is not one of its databases at all.
    if (why.contains(QLatin1String("not a database")))
        notBackup(path, why);
    if (why.contains(QLatin1String("malformed")))
        damaged(path, QStringLiteral("SQLite находит файл испорченным: %1").arg(why));
    damaged(path, why);
}

Info check(Database &file, const QString &path)
{
    try {
        QStringList problems;
        QSqlQuery q = file.run(QStringLiteral("pragma quick_check"));
        while (q.next() && problems.size() < 3)
            problems << q.value(0).toString();
        if (!ExistingTables::isTable(file, QLatin1String(infoTable)))
            notBackup(path, QStringLiteral("в нём нет таблицы %1").arg(QLatin1String(infoTable)));
        QMap<QString, QString> values;
        QSqlQuery info = file.run(QStringLiteral("select NAME, VAL from %1").arg(QLatin1String(infoTable)));
        while (info.next())
            values.insert(info.value(0).toString(), info.value(1).toString());
        if (values.value(QStringLiteral("kind")) != kindValue)
            notBackup(path, QStringLiteral("таблица %1 не той программы").arg(QLatin1String(infoTable)));
        if (problems != QStringList{QStringLiteral("ok")})
            damaged(path, problems.join(QStringLiteral("; ")));
        return counted(file, path, values);
    } catch (const AppError &error) {
        if (error.message().contains(path))
            throw;
        refuseUnreadable(path, error.message());
    }
}

QVariant carry(const ColumnDef *column, const QVariant &value, const SqlDialect &target, const QString &where)
{
    if (!value.isValid() || value.isNull())
        return QVariant(value.metaType());
    // SQLite keeps what it is given: only PostgreSQL's dates and logicals need its forms.
    if (target.engine() == Engine::SQLite) {
        if (value.typeId() == QMetaType::QDate)
            return value.toDate().toString(Qt::ISODate);
        if (value.typeId() == QMetaType::Bool)
            return value.toBool() ? 1 : 0;
        return value;
    }
    if (!column)
        return value;
    switch (column->kind) {
    case ColumnKind::Date: {
        const QDate date = value.typeId() == QMetaType::QDate ? value.toDate()
                                                               : QDate::fromString(value.toString().left(10), Qt::ISODate);
        if (!date.isValid())
            unreadable(where, value);
        return date;
    }
    case ColumnKind::Number: {
        bool ok = false;
        const double number = value.toDouble(&ok);
        if (!ok)
            unreadable(where, value);
        return number;
    }
    case ColumnKind::Logical: {
        const QString text = value.toString().trimmed().toLower();
        if (value.typeId() == QMetaType::Bool || text == QLatin1String("1") || text == QLatin1String("0"))
            return value.toBool();
        if (text == QLatin1String("true") || text == QLatin1String("t"))
            return true;
        if (text == QLatin1String("false") || text == QLatin1String("f"))
            return false;
        unreadable(where, value);
    }
    case ColumnKind::Integer: {
        bool ok = false;
        const qlonglong number = value.toLongLong(&ok);
        if (!ok)
            unreadable(where, value);
        return number;
    }
    case ColumnKind::Text:
        return value.toString();
    }
    return value;
}

} // namespace BackupFile
