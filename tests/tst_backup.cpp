#include "support/Engines.h"
#include "support/FailingWrites.h"
#include "support/Keys.h"
#include "support/LegacyTables.h"
#include "support/ProgramRun.h"
#include "support/TableDigest.h"
#include "support/WindowFixture.h"

#include "directories/MenuPanel.h"
#include "setup/DemoData.h"
#include "store/AppError.h"
#include "store/Backup.h"
#include "store/Schema.h"
#include "store/SchemaUpgrade.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QTest>

// A backup is one SQLite file with every row of the ten tables; a restore puts exactly those rows
// back, into either engine, or changes nothing at all.
namespace {

QStringList tableNames()
{
    QStringList names;
    for (const TableDef &t : Schema::tables())
        names << QLatin1String(t.name);
    return names;
}

// A value in one form whatever engine it was read from.
QString canonical(const ColumnDef &column, const QVariant &v)
{
    if (!v.isValid() || v.isNull())
        return QStringLiteral("<null>");
    switch (column.kind) {
    case ColumnKind::Date:
        return (v.typeId() == QMetaType::QDate ? v.toDate() : QDate::fromString(v.toString().left(10), Qt::ISODate))
            .toString(Qt::ISODate);
    case ColumnKind::Logical:
        return v.toBool() ? QStringLiteral("1") : QStringLiteral("0");
    case ColumnKind::Number:
        return QString::number(v.toDouble(), 'g', 17);
    case ColumnKind::Integer:
        return QString::number(v.toLongLong());
    case ColumnKind::Text:
        return v.toString();
    }
    return v.toString();
}

// Every row of a table over every column of the list, sorted, in one form for both engines.
QStringList canonicalRows(Database &db, const QString &table)
{
    const TableDef &def = *Schema::table(table);
    QStringList names;
    for (const ColumnDef &c : def.columns)
        names << QLatin1String(c.name);
    QSqlQuery q = db.run(QStringLiteral("select %1 from %2").arg(names.join(QLatin1Char(',')), table));
    QStringList rows;
    while (q.next()) {
        QStringList cells;
        for (int i = 0; i < def.columns.size(); ++i)
            cells << canonical(def.columns.at(i), q.value(i));
        rows << cells.join(QLatin1Char('|'));
    }
    rows.sort();
    return rows;
}

QHash<QString, QStringList> everyRow(Database &db)
{
    QHash<QString, QStringList> all;
    for (const QString &table : tableNames())
        all.insert(table, canonicalRows(db, table));
    return all;
}

// Counts of every table and the amounts of both document tables to the kopeck.
QString countsAndAmounts(Database &db)
{
    QStringList parts;
    for (const QString &table : tableNames()) {
        QSqlQuery q = db.run(QStringLiteral("select count(*) from %1").arg(table));
        parts << table + QLatin1Char('=') + (q.next() ? q.value(0).toString() : QString());
    }
    for (const QString table : {"PL", "PL_A"}) {
        QSqlQuery q = db.run(QStringLiteral("select S from %1").arg(table));
        qint64 kopecks = 0;
        while (q.next())
            kopecks += qRound64(q.value(0).toDouble() * 100);
        parts << QStringLiteral("%1 S=%2").arg(table).arg(kopecks);
    }
    return parts.join(QLatin1Char(' '));
}

QByteArray fileHash(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? QCryptographicHash::hash(file.readAll(), QCryptographicHash::Sha1).toHex() : QByteArray();
}

int run(const QString &folder, const QStringList &args, QString *output = nullptr, const QByteArray &input = {})
{
    return ProgramRun::run(QStringLiteral(PAYORDERS_BINARY), folder, args, output, input);
}

TempDatabase::Options options(Engine engine, int documents)
{
    TempDatabase::Options o;
    o.engine = engine;
    o.demo = true;
    o.documents = documents;
    return o;
}

// Rows a demo does not make: quotes, long and Cyrillic text, nulls, a tax order, users without a password.
void addAwkwardRows(TempDatabase &t)
{
    QVariantMap doc;
    for (const ColumnDef &c : Schema::table(QStringLiteral("PL"))->columns)
        if (c.kind == ColumnKind::Text)
            doc.insert(QLatin1String(c.name), QStringLiteral("Ж'\"%1;--").arg(QLatin1String(c.name)).left(c.width));
    doc.insert(QStringLiteral("ID"), QStringLiteral("010203040506789"));
    doc.insert(QStringLiteral("DATE"), QDate(2001, 2, 3));
    doc.insert(QStringLiteral("S"), 0.07);
    doc.insert(QStringLiteral("NALOG"), true);
    doc.insert(QStringLiteral("PRIZN_DK"), QStringLiteral("3"));
    t.addDocument(QStringLiteral("PL"), doc);
    t.db().execute(QStringLiteral("insert into PL_A (ID, NOM, S) values ('999999999999999', '1', 12345678901.23)"));
    t.db().execute(QStringLiteral("insert into PARAM (LOGIN, PAS) values ('без пароля', '')"));
    t.db().execute(QStringLiteral("insert into PARAM (LOGIN, PAS) values ('без пароля', '')"));
}

// A backup of a fresh demo database of the engine, in a folder of its own.
struct Made
{
    std::unique_ptr<TempDatabase> source;
    QTemporaryDir dir;
    QString file;
};

bool makeBackup(Made &made, Engine engine, int documents = 40)
{
    made.source = std::make_unique<TempDatabase>(options(engine, documents));
    if (!made.source->isValid()) {
        qWarning("%s", qPrintable(made.source->reason()));
        return false;
    }
    addAwkwardRows(*made.source);
    made.file = made.dir.filePath(QStringLiteral("copy.db"));
    QString output;
    if (run(made.source->folder(), {QStringLiteral("backup"), made.file}, &output) != 0) {
        qWarning("%s", qPrintable(output));
        return false;
    }
    return true;
}

} // namespace

class BackupTest : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase_data();

    void roundTripKeepsEveryRow_data();
    void roundTripKeepsEveryRow();
    void backupReadsOneMoment();
    void anotherToolsColumnsAndTables();
    void brokenBackupChangesNothing_data();
    void brokenBackupChangesNothing();
    void olderBackupBroughtUpToDate();
    void restoreRefusesWhileDocumentsAreOpen();
    void restoreAsksFirst();
    void failedRestoreChangesNothing();
    void backupGuardsItsOutput_data();
    void backupGuardsItsOutput();
    void backupFromTheMenu();
    void cancelledBackupLeavesNoFile();
};

void BackupTest::initTestCase_data()
{
    Engines::addRows();
}

void BackupTest::roundTripKeepsEveryRow_data()
{
    QTest::addColumn<int>("target");
    QTest::newRow("into sqlite") << int(Engine::SQLite);
    QTest::newRow("into postgresql") << int(Engine::PostgreSQL);
}

// From the global row's engine into the target's: SQLite to SQLite, SQLite to PostgreSQL and back.
void BackupTest::roundTripKeepsEveryRow()
{
    QFETCH(int, target);
    Made made;
    QVERIFY(makeBackup(made, Engines::current()));
    const QHash<QString, QStringList> source = everyRow(made.source->db());
    const QString sums = countsAndAmounts(made.source->db());
    QVERIFY(source.value(QStringLiteral("PL")).size() > 20);

    TempDatabase there(options(Engine(target), 10));
    QVERIFY2(there.isValid(), qPrintable(there.reason()));
    QString output;
    QCOMPARE(run(there.folder(), {QStringLiteral("restore"), made.file, QStringLiteral("--yes")}, &output), 0);
    QVERIFY2(output.contains(QStringLiteral("восстановлена")), qPrintable(output));
    QCOMPARE(countsAndAmounts(there.db()), sums);
    const QHash<QString, QStringList> restored = everyRow(there.db());
    for (const QString &table : tableNames())
        QCOMPARE(restored.value(table), source.value(table));
    // New rows get keys of their own after the restored ones.
    there.db().execute(QStringLiteral("insert into PARAM (LOGIN, PAS) values ('новый', '7')"));
    QCOMPARE(there.scalar(QStringLiteral("select count(distinct RID) from PARAM")).toInt(),
             there.scalar(QStringLiteral("select count(*) from PARAM")).toInt());
    QCOMPARE(there.scalar(QStringLiteral("select max(VER) from SCHEMA_VER")).toInt(), SchemaUpgrade::latest());
}

// What another computer changes while the backup is written is not in it, the backup is whole,
// and that computer is not held off meanwhile.
void BackupTest::backupReadsOneMoment()
{
    TempDatabase t(options(Engines::current(), 2500));
    QVERIFY2(t.isValid(), qPrintable(t.reason()));
    const QString sums = countsAndAmounts(t.db());
    const QHash<QString, QStringList> before = everyRow(t.db());
    Database other;
    other.open(t.link(), t.folder());
    QTemporaryDir dir;
    Database db;
    db.open(t.link(), t.folder());
    int reports = 0;
    const BackupSummary summary = WriteBackup(db, dir.filePath(QStringLiteral("b.db")), [&](qint64, qint64) {
        if (reports++ == 0) {
            // Tables read before and after this moment.
            other.execute(QStringLiteral("update PL set S=S+1"));
            other.execute(QStringLiteral("delete from S_POL"));
            other.execute(QStringLiteral("update BANK set NAMEP='другой'"));
        }
        return true;
    });
    QVERIFY(reports > 1);
    QVERIFY(countsAndAmounts(t.db()) != sums);

    TempDatabase check(options(Engine::SQLite, 0));
    QVERIFY2(check.isValid(), qPrintable(check.reason()));
    RestoreBackup(check.db(), summary.path, false);
    QCOMPARE(countsAndAmounts(check.db()), sums);
    QCOMPARE(everyRow(check.db()), before);
}

// Another tool's column of one of the ten tables goes into the backup and back where the database has
// it too, and is named where it has not; that tool's own tables and triggers stay out of the backup.
void BackupTest::anotherToolsColumnsAndTables()
{
    TempDatabase t(options(Engines::current(), 20));
    QVERIFY2(t.isValid(), qPrintable(t.reason()));
    t.db().execute(QStringLiteral("alter table S_POL add column ZAMETKA varchar(20)"));
    t.db().execute(QStringLiteral("update S_POL set ZAMETKA='проверен'"));
    t.db().execute(QStringLiteral("create table CHUZHAYA (X varchar(5))"));
    FailingWrites::refuse(t.db(), QStringLiteral("PL"), QStringLiteral("delete"));
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("b.db"));
    QString output;
    QCOMPARE(run(t.folder(), {QStringLiteral("backup"), file}, &output), 0);
    {
        Database backup;
        DataLink link;
        link.dataSource = file;
        backup.open(link, dir.path(), Database::Access::ReadOnly);
        QStringList tables = backup.connection().tables();
        tables.sort();
        QStringList expected = tableNames() + QStringList{"BACKUP_INF", "SCHEMA_VER"};
        expected.sort();
        QCOMPARE(tables, expected);
        QSqlQuery triggers = backup.run(QStringLiteral("select count(*) from sqlite_master where type='trigger'"));
        QVERIFY(triggers.next());
        QCOMPARE(triggers.value(0).toInt(), 0);
        QCOMPARE(TableDigest::rows(backup, QStringLiteral("S_POL"), {QStringLiteral("ZAMETKA")}).first(), QStringLiteral("проверен"));
    }
    TempDatabase there(options(Engines::current(), 0));
    QVERIFY2(there.isValid(), qPrintable(there.reason()));
    QCOMPARE(run(there.folder(), {QStringLiteral("restore"), file, QStringLiteral("--yes")}, &output), 0);
    QVERIFY2(output.contains(QStringLiteral("Не восстановлены столбцы, которых нет в базе: S_POL.ZAMETKA"), Qt::CaseInsensitive),
             qPrintable(output));
    QCOMPARE(everyRow(there.db()), everyRow(t.db()));
    there.db().execute(QStringLiteral("alter table S_POL add column ZAMETKA varchar(20)"));
    QCOMPARE(run(there.folder(), {QStringLiteral("restore"), file, QStringLiteral("--yes")}, &output), 0);
    QVERIFY2(!output.contains(QStringLiteral("Не восстановлены")), qPrintable(output));
    QCOMPARE(TableDigest::rows(there.db(), QStringLiteral("S_POL"), {QStringLiteral("ZAMETKA")}),
             TableDigest::rows(t.db(), QStringLiteral("S_POL"), {QStringLiteral("ZAMETKA")}));
}

void BackupTest::brokenBackupChangesNothing_data()
{
    QTest::addColumn<QString>("damage");
    QTest::addColumn<QString>("said");
    QTest::newRow("empty file") << "cut:0" << "не является резервной копией";
    QTest::newRow("first 100 bytes") << "cut:100" << "неполна или повреждена|не является резервной копией";
    QTest::newRow("first page") << "cut:4096" << "неполна или повреждена|не является резервной копией";
    QTest::newRow("half") << "cut:half" << "неполна или повреждена";
    QTest::newRow("all but the last page") << "cut:-4096" << "неполна или повреждена";
    QTest::newRow("all but the last byte") << "cut:-1" << "неполна или повреждена";
    QTest::newRow("text file") << "text" << "не является резервной копией";
    QTest::newRow("the database of another folder") << "database" << "не является резервной копией";
    QTest::newRow("a row lost") << "row" << "неполна или повреждена";
    QTest::newRow("a value changed") << "value" << "неполна или повреждена";
    QTest::newRow("bytes overwritten inside") << "bytes" << "неполна или повреждена";
    QTest::newRow("newer version") << "newer" << "версии";
}

void BackupTest::brokenBackupChangesNothing()
{
    QFETCH(QString, damage);
    QFETCH(QString, said);
    Made made;
    QVERIFY(makeBackup(made, Engines::current(), 2500));
    QFile file(made.file);
    const qint64 size = file.size();
    if (damage.startsWith(QLatin1String("cut:"))) {
        const QString at = damage.mid(4);
        const qint64 keep = at == QLatin1String("half") ? size / 2 : at.startsWith(QLatin1Char('-')) ? size + at.toLongLong() : at.toLongLong();
        QVERIFY(file.resize(keep));
    } else if (damage == QLatin1String("bytes")) {
        QVERIFY(file.open(QIODevice::ReadWrite));
        for (qint64 at = size / 3; at < size * 2 / 3; at += 4096) {
            file.seek(at);
            file.write("\x13\x37\x13\x37");
        }
        file.close();
    } else if (damage == QLatin1String("text")) {
        QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write("Provider=SQLite;Data Source=payorders.db;\n");
        file.close();
    } else if (damage == QLatin1String("database")) {
        TempDatabase lite(options(Engine::SQLite, 5));
        QVERIFY(QFile::remove(made.file));
        QVERIFY(QFile::copy(QDir(lite.folder()).filePath(QStringLiteral("payorders.db")), made.file));
    } else {
        Database edit;
        DataLink link;
        link.dataSource = made.file;
        edit.open(link, made.dir.path());
        if (damage == QLatin1String("row"))
            edit.execute(QStringLiteral("delete from PL where rowid in (select rowid from PL limit 1)"));
        else if (damage == QLatin1String("value"))
            edit.execute(QStringLiteral("update PL set NAZNACH1='подмена' where rowid in (select rowid from PL limit 1)"));
        else
            edit.run(QStringLiteral("update SCHEMA_VER set VER=?"), {SchemaUpgrade::latest() + 1});
    }

    TempDatabase there(options(Engines::current(), 15));
    QVERIFY2(there.isValid(), qPrintable(there.reason()));
    const QByteArray before = TableDigest::of(there.db());
    const QByteArray backupBefore = fileHash(made.file);
    QString output;
    QCOMPARE(run(there.folder(), {QStringLiteral("restore"), made.file, QStringLiteral("--yes")}, &output), 1);
    QVERIFY2(output.contains(QRegularExpression(said)), qPrintable(output));
    QVERIFY2(output.contains(QStringLiteral("База данных не изменена")), qPrintable(output));
    QCOMPARE(TableDigest::of(there.db()), before);
    QCOMPARE(fileHash(made.file), backupBefore);
}

// A backup made before field 22 existed: restored, it gains the column, every row kept; the file stays as it was.
void BackupTest::olderBackupBroughtUpToDate()
{
    Made made;
    QVERIFY(makeBackup(made, Engines::current()));
    QHash<QString, QStringList> source = everyRow(made.source->db());
    {
        Database edit;
        DataLink link;
        link.dataSource = made.file;
        edit.open(link, made.dir.path());
        for (const QString table : {"PL", "PL_A"})
            LegacyTables::dropColumns(edit, table, {QStringLiteral("P22_KOD")});
        edit.execute(QStringLiteral("update SCHEMA_VER set VER=1"));
        // As the earlier version wrote it: the digest of what the file holds.
        edit.run(QStringLiteral("update BACKUP_INF set VAL=? where NAME='digest'"), {BackupFile::contentDigest(edit)});
    }
    const QByteArray backupBefore = fileHash(made.file);
    TempDatabase there(options(Engines::current(), 10));
    QVERIFY2(there.isValid(), qPrintable(there.reason()));
    QString output;
    QCOMPARE(run(there.folder(), {QStringLiteral("restore"), made.file, QStringLiteral("--yes")}, &output), 0);
    QVERIFY2(output.contains(QStringLiteral("Копия версии 1 приведена к версии %1").arg(SchemaUpgrade::latest())), qPrintable(output));
    QCOMPARE(fileHash(made.file), backupBefore);
    const TableDef &documents = *Schema::table(QStringLiteral("PL"));
    const int p22 = int(Schema::column(documents, QStringLiteral("P22_KOD")) - documents.columns.constData());
    for (const QString table : {"PL", "PL_A"}) {
        // Field 22 was not in the old backup: it comes back empty, everything else as it was.
        QStringList expected;
        for (const QString &row : source.value(table)) {
            QStringList cells = row.split(QLatin1Char('|'));
            cells[p22] = QStringLiteral("<null>");
            expected << cells.join(QLatin1Char('|'));
        }
        expected.sort();
        QCOMPARE(canonicalRows(there.db(), table), expected);
        source.remove(table);
    }
    for (auto it = source.cbegin(); it != source.cend(); ++it)
        QCOMPARE(canonicalRows(there.db(), it.key()), it.value());
}

void BackupTest::restoreRefusesWhileDocumentsAreOpen()
{
    Made made;
    QVERIFY(makeBackup(made, Engines::current()));
    TempDatabase there(options(Engines::current(), 0));
    QVERIFY2(there.isValid(), qPrintable(there.reason()));
    there.addDocument(QStringLiteral("PL"), {{"ID", "OPEN00000000001"}, {"NOM", "71"}, {"PRIZN_DK", "0"}, {"DATE", QDate(2026, 3, 2)}});
    there.addDocument(QStringLiteral("PL_A"), {{"ID", "OPEN00000000002"}, {"NOM", "72"}, {"PRIZN_DK", "2"}, {"DATE", QDate(2026, 3, 3)}});
    there.addDocument(QStringLiteral("PL"), {{"ID", "DONE00000000003"}, {"NOM", "73"}, {"PRIZN_DK", "3"}});
    const QByteArray before = TableDigest::of(there.db());
    QString output;
    QCOMPARE(run(there.folder(), {QStringLiteral("restore"), made.file, QStringLiteral("--yes")}, &output), 1);
    QVERIFY2(output.contains(QStringLiteral("№ 71 от 02.03.26 (ID OPEN00000000001)")), qPrintable(output));
    QVERIFY2(output.contains(QStringLiteral("№ 72 от 03.03.26 (ID OPEN00000000002)")), qPrintable(output));
    QVERIFY2(!output.contains(QStringLiteral("DONE00000000003")), qPrintable(output));
    QCOMPARE(TableDigest::of(there.db()), before);
    // Nor through the core, whatever the command asked before.
    QVERIFY_THROWS_EXCEPTION(AppError, RestoreBackup(there.db(), made.file, false));
    QCOMPARE(TableDigest::of(there.db()), before);

    QCOMPARE(run(there.folder(), {QStringLiteral("restore"), made.file, QStringLiteral("--yes"), QStringLiteral("--force")}, &output), 0);
    QCOMPARE(everyRow(there.db()), everyRow(made.source->db()));
}

void BackupTest::restoreAsksFirst()
{
    Made made;
    QVERIFY(makeBackup(made, Engines::current()));
    TempDatabase there(options(Engines::current(), 10));
    QVERIFY2(there.isValid(), qPrintable(there.reason()));
    const QByteArray before = TableDigest::of(there.db());
    QString output;
    for (const QByteArray &answer : {QByteArray("нет\n"), QByteArray(""), QByteArray("\n")}) {
        QCOMPARE(run(there.folder(), {QStringLiteral("restore"), made.file}, &output, answer), 1);
        QVERIFY2(output.contains(QStringLiteral("Продолжить? [да/нет]")) && output.contains(QStringLiteral("отменено")),
                 qPrintable(output));
        QCOMPARE(TableDigest::of(there.db()), before);
    }
    QCOMPARE(run(there.folder(), {QStringLiteral("restore"), made.file}, &output, "да\n"), 0);
    QCOMPARE(everyRow(there.db()), everyRow(made.source->db()));
}

// The last table cannot be written: the tables emptied and filled before it come back as they were.
void BackupTest::failedRestoreChangesNothing()
{
    Made made;
    QVERIFY(makeBackup(made, Engines::current()));
    TempDatabase there(options(Engines::current(), 10));
    QVERIFY2(there.isValid(), qPrintable(there.reason()));
    FailingWrites::refuse(there.db(), QStringLiteral("VID_PL"), QStringLiteral("insert"));
    const QByteArray before = TableDigest::of(there.db());
    QString output;
    QCOMPARE(run(there.folder(), {QStringLiteral("restore"), made.file, QStringLiteral("--yes")}, &output), 1);
    QVERIFY2(output.contains(FailingWrites::message()), qPrintable(output));
    QCOMPARE(TableDigest::of(there.db()), before);
}

void BackupTest::backupGuardsItsOutput_data()
{
    QTest::addColumn<QString>("target");
    QTest::newRow("the data link") << "sql.udl";
    QTest::newRow("the database") << "payorders.db";
    QTest::newRow("its journal") << "payorders.db-journal";
    QTest::newRow("a folder") << ".";
}

void BackupTest::backupGuardsItsOutput()
{
    QFETCH(QString, target);
    TempDatabase t(options(Engines::current(), 10));
    QVERIFY2(t.isValid(), qPrintable(t.reason()));
    if (t.link().engine == Engine::PostgreSQL && target.startsWith(QLatin1String("payorders.db")))
        QSKIP("the database is on the server");
    const QStringList files = QDir(t.folder()).entryList(QDir::Files | QDir::Hidden);
    QHash<QString, QByteArray> hashes;
    for (const QString &name : files)
        hashes.insert(name, fileHash(QDir(t.folder()).filePath(name)));
    QString output;
    QCOMPARE(run(t.folder(), {QStringLiteral("backup"), target}, &output), 1);
    QVERIFY2(output.contains(QStringLiteral("не записан")), qPrintable(output));
    QCOMPARE(QDir(t.folder()).entryList(QDir::Files | QDir::Hidden), files);
    for (const QString &name : files)
        QCOMPARE(fileHash(QDir(t.folder()).filePath(name)), hashes.value(name));
}

// F2, the menu's last entry, a file name: a backup a restore accepts, its rows those of the database.
void BackupTest::backupFromTheMenu()
{
    auto f = WindowFixture::signedInOver(QStringLiteral("1"), [](TempDatabase &t) {
        t.addDocument(QStringLiteral("PL"), {{"ID", "M00000000000001"}, {"NOM", "5"}, {"PRIZN_DK", "3"}, {"S", 10.5}});
    });
    QVERIFY(f);
    f->dialogs().log.clear();
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("из окна.db"));
    f->dialogs().plainTextAnswers.enqueue(file);
    Keys::press(Qt::Key_F2);
    for (int i = 0; i < MenuPanel::entries().indexOf(QStringLiteral("РЕЗЕРВНАЯ КОПИЯ")); ++i)
        Keys::press(Qt::Key_Down);
    Keys::press(Qt::Key_Return);
    QVERIFY2(f->dialogs().log.first().startsWith(QStringLiteral("plain:Резервная копия|Файл резервной копии|payorders-")),
             qPrintable(f->dialogs().log.join('\n')));
    QVERIFY2(f->dialogs().messages().size() == 1 && f->dialogs().messages().first().startsWith(QStringLiteral("Резервная копия записана в ")),
             qPrintable(f->dialogs().log.join('\n')));
    QCOMPARE(focusName(), QStringLiteral("grid_m"));
    // Passwords and every document: the owner's alone.
    QCOMPARE(QFile(file).permissions() & (QFileDevice::ReadGroup | QFileDevice::ReadOther), QFileDevice::Permissions());
    TempDatabase check(options(Engine::SQLite, 0));
    RestoreBackup(check.db(), file, false);
    QCOMPARE(everyRow(check.db()), everyRow(f->data().db()));
}

// Cancelled halfway, from the window: no file, no part of one; an earlier backup of that name stays whole.
void BackupTest::cancelledBackupLeavesNoFile()
{
    auto f = WindowFixture::signedInOver(QStringLiteral("1"), [](TempDatabase &t) {
        DemoData::Options demo;
        demo.documents = 2500;
        DemoData::add(t.db(), demo);
    });
    QVERIFY(f);
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("b.db"));
    QFile earlier(file);
    QVERIFY(earlier.open(QIODevice::WriteOnly));
    earlier.write("an earlier backup");
    earlier.close();
    f->dialogs().plainTextAnswers.enqueue(file);
    f->dialogs().cancelAtReport = 1;
    Keys::press(Qt::Key_F2);
    for (int i = 0; i < MenuPanel::entries().indexOf(QStringLiteral("РЕЗЕРВНАЯ КОПИЯ")); ++i)
        Keys::press(Qt::Key_Down);
    Keys::press(Qt::Key_Return);
    QCOMPARE(f->dialogs().errors(), QStringList{QStringLiteral("Резервная копия отменена")});
    QCOMPARE(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden), QStringList{QStringLiteral("b.db")});
    QVERIFY(earlier.open(QIODevice::ReadOnly));
    QCOMPARE(earlier.readAll(), QByteArray("an earlier backup"));
}

QTEST_MAIN(BackupTest)
#include "tst_backup.moc"
