#include "support/BankSamples.h"
#include "support/Engines.h"
#include "support/FailingWrites.h"
#include "support/LegacyTables.h"
#include "support/ProgramRun.h"
#include "support/TableDigest.h"
#include "support/WindowFixture.h"

#include "store/AppError.h"
#include "store/Installer.h"
#include "store/Schema.h"
#include "store/SchemaUpgrade.h"
#include "store/TableMend.h"

#include <QDir>
#include <QFile>
#include <QMap>
#include <QProcess>
#include <QRegularExpression>
#include <QSqlQuery>
#include <QTest>

#include <memory>

// A database of an earlier version is brought up to date when it is opened, in the window and
// by every command-line mode; a newer one is refused untouched; a failed upgrade changes nothing.
namespace {

const QString recipientAccount = QStringLiteral("03100643000000018500");

QString updatedNotice()
{
    return QStringLiteral("База данных обновлена до версии %1").arg(SchemaUpgrade::latest());
}

QStringList listColumns(const QString &table)
{
    QStringList names;
    for (const ColumnDef &c : Schema::table(table)->columns)
        names << QLatin1String(c.name);
    return names;
}

QStringList tableNames()
{
    QStringList names;
    for (const TableDef &t : Schema::tables())
        names << QLatin1String(t.name);
    return names;
}

int run(const QString &folder, const QStringList &args, QString *output = nullptr)
{
    return ProgramRun::run(QStringLiteral(PAYORDERS_BINARY), folder, args, output);
}

// The income type codes of field 20 as the installation data lists them, as rows of N_PARAM.
QStringList incomeTypeRows()
{
    QFile file(QDir(Installer::dataDir()).filePath(QStringLiteral("N_PARAM.tsv")));
    if (!file.open(QIODevice::ReadOnly))
        qFatal("no N_PARAM.tsv");
    QStringList rows;
    for (const QString &line : QString::fromUtf8(file.readAll()).split(QLatin1Char('\n')))
        if (line.startsWith(QLatin1String("n\t")))
            rows << line.trimmed().split(QLatin1Char('\t')).join(QLatin1Char('|'));
    rows.sort();
    return rows;
}

QStringList incomeTypesOf(Database &db)
{
    return TableDigest::rows(db, QStringLiteral("N_PARAM"), {"TIP", "KOD", "NAME"}).filter(QRegularExpression(QStringLiteral("^n\\|")));
}

// Version 1 as an installation of it holds it: no field 22, no revoked mark, no hidden row keys
// (and so none of their indexes), bank names of 45 characters, no treasury recipient, statuses
// 09 to 12 still listed, no income types of field 20, and no version table.
void makeFirstVersion(Database &db, bool withRowKeys = false)
{
    // Every column a later version added, as the first version never had it.
    QMap<QString, QStringList> later;
    for (const SchemaUpgrade::Step &step : SchemaUpgrade::steps())
        for (const auto &[table, column] : step.columns)
            if (!(withRowKeys && qstrcmp(column, Schema::hiddenKey) == 0))
                later[QLatin1String(table)] << QLatin1String(column);
    for (auto it = later.cbegin(); it != later.cend(); ++it)
        LegacyTables::dropColumns(db, it.key(), it.value());
    if (db.engine() == Engine::PostgreSQL)
        for (const QString table : {"PL", "PL_A"})
            for (const QString column : {"BANK_PL1", "BANK_POL1"})
                db.execute(QStringLiteral("alter table %1 alter column %2 type varchar(45) using left(%2, 45)").arg(table, column));
    db.run(QStringLiteral("delete from S_POL where SCHET=?"), {recipientAccount});
    for (const QString status : {"09", "10", "11", "12"})
        db.run(QStringLiteral("insert into N_PARAM (TIP,KOD,NAME) values ('s',?,'старый статус')"), {status});
    db.run(QStringLiteral("delete from N_PARAM where TIP='n'"));
    LegacyTables::forgetVersion(db);
}

// Version 4, the last before field 20: its tables without the columns of the later steps (their
// indexes as an installation keeps them), no income type list, the version recorded.
void makeFourthVersion(Database &db)
{
    QMap<QString, QStringList> later;
    for (const SchemaUpgrade::Step &step : SchemaUpgrade::steps())
        for (const auto &[table, column] : step.columns)
            if (step.version > 4)
                later[QLatin1String(table)] << QLatin1String(column);
    QVERIFY(!later.isEmpty());
    for (auto it = later.cbegin(); it != later.cend(); ++it)
        LegacyTables::dropColumns(db, it.key(), it.value());
    TableMend::createIndexes(db);
    db.run(QStringLiteral("delete from N_PARAM where TIP='n'"));
    db.run(QStringLiteral("update SCHEMA_VER set VER=4"));
}

// Every table's rows over the columns it had, but for those the upgrade adds or takes away:
// the treasury recipient, statuses 09 to 12 and the income types of field 20.
QHash<QString, QStringList> rowsOf(Database &db, QHash<QString, QStringList> *columns)
{
    static const QRegularExpression changed(QStringLiteral("\\|%1\\||^s\\|(09|10|11|12)\\||^n\\|").arg(recipientAccount));
    QHash<QString, QStringList> rows;
    for (const QString &table : tableNames()) {
        if (columns->value(table).isEmpty())
            columns->insert(table, TableDigest::columns(db, table));
        QStringList kept = TableDigest::rows(db, table, columns->value(table));
        kept.removeIf([](const QString &row) { return changed.match(row).hasMatch(); });
        rows.insert(table, kept);
    }
    return rows;
}

qint64 scalar(Database &db, const QString &sql)
{
    QSqlQuery q = db.run(sql);
    return q.next() ? q.value(0).toLongLong() : -1;
}

TempDatabase::Options demoOptions(int documents = 40)
{
    TempDatabase::Options o;
    o.engine = Engines::current();
    o.demo = true;
    o.documents = documents;
    return o;
}

} // namespace

class UpgradeTest : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase_data();

    void olderDatabaseOpensInTheWindow_data();
    void olderDatabaseOpensInTheWindow();
    void everyModeBringsItUpToDate_data();
    void everyModeBringsItUpToDate();
    void fourthVersionGainsFieldTwenty_data();
    void fourthVersionGainsFieldTwenty();
    void emptyDatabaseLeftToInit();
    void newerDatabaseRefusedUnchanged();
    void failedStepLeavesDatabaseAsItWas();
    void killedUpgradeLeavesDatabaseAsItWas();
    void twoComputersUpgradeOnce();
};

void UpgradeTest::initTestCase_data()
{
    Engines::addRows();
}

void UpgradeTest::olderDatabaseOpensInTheWindow_data()
{
    QTest::addColumn<bool>("firstVersion");
    QTest::addColumn<bool>("said");
    QTest::newRow("version 1") << true << true;
    // Made by this program before it kept versions: recorded quietly, nothing to say.
    QTest::newRow("version 2 not recorded") << false << false;
}

void UpgradeTest::olderDatabaseOpensInTheWindow()
{
    QFETCH(bool, firstVersion);
    QFETCH(bool, said);
    WindowFixture f(demoOptions());
    QVERIFY2(f.data().isValid(), qPrintable(f.data().reason()));
    Database &db = f.data().db();
    if (firstVersion)
        makeFirstVersion(db);
    else
        LegacyTables::forgetVersion(db);
    QHash<QString, QStringList> columns;
    const QHash<QString, QStringList> before = rowsOf(db, &columns);
    QVERIFY(before.value(QStringLiteral("PL")).size() > 10);

    QVERIFY(f.signIn(QStringLiteral("1")));
    const QStringList expectedLog = said ? QStringList{"message:" + updatedNotice(), "ask:Ввод пароля|Введите пароль"}
                                         : QStringList{"ask:Ввод пароля|Введите пароль"};
    QCOMPARE(f.dialogs().log, expectedLog);
    // Every row kept over the columns it had; the tables now hold the whole list.
    QCOMPARE(rowsOf(db, &columns), before);
    for (const QString &table : tableNames()) {
        QStringList made = TableDigest::columns(db, table);
        QStringList wanted = listColumns(table);
        if (table != QLatin1String("PL") && table != QLatin1String("PL_A")) {
            made.sort();
            wanted.sort();
        }
        QCOMPARE(made, wanted);
    }
    QCOMPARE(SchemaUpgrade::versionOf(db), SchemaUpgrade::latest());
    QCOMPARE(scalar(db, QStringLiteral("select max(VER) from SCHEMA_VER")), qint64(SchemaUpgrade::latest()));
    QCOMPARE(scalar(db, QStringLiteral("select count(*) from S_POL where SCHET='%1'").arg(recipientAccount)), 1);
    QCOMPARE(scalar(db, QStringLiteral("select count(*) from N_PARAM where TIP='s' and KOD in ('09','10','11','12')")), 0);
    QCOMPARE(incomeTypesOf(db), incomeTypeRows());
    // The register shows every document, and the archive move copies whole rows.
    QCOMPARE(qint64(f.window().q1().recordCount()), scalar(db, QStringLiteral("select count(*) from PL")));
    QVERIFY(db.execute(QStringLiteral("insert into PL_A select * from PL where PRIZN_DK='3'")) > 0);
    // The ID index is back: no second document of one ID.
    QVERIFY_THROWS_EXCEPTION(AppError, db.execute(QStringLiteral("insert into PL_A select * from PL where PRIZN_DK='3'")));

    // Said once: the next sign-in finds nothing to do.
    f.dialogs().log.clear();
    QVERIFY(f.signIn(QStringLiteral("1")));
    QCOMPARE(f.dialogs().log, QStringList{"ask:Ввод пароля|Введите пароль"});
}

void UpgradeTest::everyModeBringsItUpToDate_data()
{
    QTest::addColumn<QStringList>("args");
    QTest::newRow("pdf") << QStringList{"pdf", "orders.pdf"};
    QTest::newRow("export-bank") << QStringList{"export-bank", "1c_to_kl.txt"};
    QTest::newRow("import-banks") << QStringList{"import-banks", "banks.xml"};
    QTest::newRow("init") << QStringList{"init"};
}

void UpgradeTest::everyModeBringsItUpToDate()
{
    QFETCH(QStringList, args);
    TempDatabase t(demoOptions(30));
    QVERIFY2(t.isValid(), qPrintable(t.reason()));
    QFile banks(QDir(t.folder()).filePath(QStringLiteral("banks.xml")));
    QVERIFY(banks.open(QIODevice::WriteOnly));
    banks.write(BankSamples::ed807(BankSamples::manyBanks(3)));
    banks.close();
    makeFirstVersion(t.db());
    QHash<QString, QStringList> columns;
    const QHash<QString, QStringList> before = rowsOf(t.db(), &columns);

    QString output;
    // Tax orders made before field 22 have none, and the export leaves them out, saying so.
    const bool export_ = args.first() == QLatin1String("export-bank");
    const int status = run(t.folder(), args, &output);
    QVERIFY2(status == 0 || (export_ && status == 1 && output.contains(QStringLiteral("не записан"))), qPrintable(output));
    QCOMPARE(output.count(updatedNotice()), 1);
    QCOMPARE(SchemaUpgrade::versionOf(t.db()), SchemaUpgrade::latest());
    QCOMPARE(TableDigest::columns(t.db(), QStringLiteral("PL_A")), listColumns(QStringLiteral("PL_A")));
    if (args.first() != QLatin1String("import-banks")) {
        QCOMPARE(rowsOf(t.db(), &columns), before);
    }
    // Run again (the export sends again what it sent the first time): nothing more to upgrade.
    const QStringList again = args.first() == QLatin1String("export-bank") ? args + QStringList{"--resend"} : args;
    QCOMPARE(run(t.folder(), again, &output), status);
    QVERIFY2(!output.contains(QStringLiteral("обновлена")), qPrintable(output));
}

void UpgradeTest::fourthVersionGainsFieldTwenty_data()
{
    QTest::addColumn<QStringList>("own"); // the income type list the database holds already
    QTest::newRow("no list: the installation's comes") << QStringList();
    QTest::newRow("a list of the user's own stays") << QStringList{"n|1|зарплата моя"};
}

// A database of version 4 opened in the window gains field 20 at the end of both document tables
// and the income type list, every row kept; a list the user made stays as it is.
void UpgradeTest::fourthVersionGainsFieldTwenty()
{
    QFETCH(QStringList, own);
    WindowFixture f(demoOptions());
    QVERIFY2(f.data().isValid(), qPrintable(f.data().reason()));
    Database &db = f.data().db();
    makeFourthVersion(db);
    for (const QString &row : own)
        db.run(QStringLiteral("insert into N_PARAM (TIP,KOD,NAME) values (?,?,?)"),
               {row.section(QLatin1Char('|'), 0, 0), row.section(QLatin1Char('|'), 1, 1), row.section(QLatin1Char('|'), 2)});
    QVERIFY(!TableDigest::columns(db, QStringLiteral("PL")).contains(QStringLiteral("P20_NAZPL")));
    QCOMPARE(SchemaUpgrade::versionOf(db), 4);
    QHash<QString, QStringList> columns;
    const QHash<QString, QStringList> before = rowsOf(db, &columns);
    QVERIFY(before.value(QStringLiteral("PL")).size() > 10);
    QVERIFY(before.value(QStringLiteral("PL_A")).size() > 5);

    QVERIFY(f.signIn(QStringLiteral("1")));
    QCOMPARE(f.dialogs().log, (QStringList{"message:" + updatedNotice(), "ask:Ввод пароля|Введите пароль"}));
    QCOMPARE(SchemaUpgrade::versionOf(db), SchemaUpgrade::latest());
    QCOMPARE(rowsOf(db, &columns), before);
    for (const QString table : {"PL", "PL_A"}) {
        QCOMPARE(TableDigest::columns(db, table), listColumns(table));
        QCOMPARE(TableDigest::columns(db, table).last(), QStringLiteral("P20_NAZPL"));
        // No document had field 20 before.
        QCOMPARE(scalar(db, QStringLiteral("select count(*) from %1 where P20_NAZPL is not null and P20_NAZPL<>''").arg(table)), 0);
    }
    QCOMPARE(incomeTypesOf(db), own.isEmpty() ? incomeTypeRows() : own);
    // Field 20 is stored, and the archive moves whole rows with it.
    db.run(QStringLiteral("update PL set P20_NAZPL='1' where PRIZN_DK='3'"));
    const qint64 completed = scalar(db, QStringLiteral("select count(*) from PL where PRIZN_DK='3'"));
    QCOMPARE(db.execute(QStringLiteral("insert into PL_A select * from PL where PRIZN_DK='3'")), int(completed));
    QCOMPARE(scalar(db, QStringLiteral("select count(*) from PL_A where P20_NAZPL='1'")), completed);
    QVERIFY_THROWS_EXCEPTION(AppError, db.execute(QStringLiteral("insert into PL_A select * from PL where PRIZN_DK='3'")));
}

void UpgradeTest::emptyDatabaseLeftToInit()
{
    TempDatabase t(demoOptions(0));
    QVERIFY2(t.isValid(), qPrintable(t.reason()));
    for (const QString &table : tableNames())
        t.db().execute(QStringLiteral("drop table %1").arg(table));
    LegacyTables::forgetVersion(t.db());
    const QByteArray before = TableDigest::of(t.db());
    const SchemaUpgrade::Outcome outcome = SchemaUpgrade::bringUpToDate(t.db());
    QCOMPARE(outcome.after, 0);
    QCOMPARE(TableDigest::of(t.db()), before);
}

void UpgradeTest::newerDatabaseRefusedUnchanged()
{
    WindowFixture f(demoOptions(20));
    QVERIFY2(f.data().isValid(), qPrintable(f.data().reason()));
    Database &db = f.data().db();
    const int newer = SchemaUpgrade::latest() + 1;
    db.run(QStringLiteral("update SCHEMA_VER set VER=?"), {newer});
    // A column the program would add to an older database: nothing may be mended either.
    LegacyTables::dropColumns(db, QStringLiteral("PL_A"), {QStringLiteral("P22_KOD")});
    const QByteArray before = TableDigest::of(db);

    QVERIFY(!f.signIn(QStringLiteral("1")));
    QCOMPARE(f.dialogs().log, QStringList{"message:" + SchemaUpgrade::newerMessage(newer)});
    QVERIFY(SchemaUpgrade::newerMessage(newer).contains(QString::number(newer)));
    QVERIFY(SchemaUpgrade::newerMessage(newer).contains(QString::number(SchemaUpgrade::latest())));
    QCOMPARE(TableDigest::of(db), before);

    for (const QStringList &args : {QStringList{"pdf", "orders.pdf"}, QStringList{"init"}}) {
        QString output;
        QCOMPARE(run(f.data().folder(), args, &output), 1);
        QVERIFY2(output.contains(SchemaUpgrade::newerMessage(newer)), qPrintable(output));
        QCOMPARE(TableDigest::of(db), before);
    }
    QVERIFY(!QFile::exists(QDir(f.data().folder()).filePath(QStringLiteral("orders.pdf"))));
}

void UpgradeTest::failedStepLeavesDatabaseAsItWas()
{
    WindowFixture f(demoOptions(20));
    QVERIFY2(f.data().isValid(), qPrintable(f.data().reason()));
    Database &db = f.data().db();
    // The row keys stay: on SQLite adding one makes the table anew, without the failing trigger.
    makeFirstVersion(db, true);
    // The last work of the step, the treasury recipient, cannot be written: the columns added before it must go too.
    FailingWrites::refuse(db, QStringLiteral("S_POL"), QStringLiteral("insert"));
    const QByteArray before = TableDigest::of(db);

    QVERIFY(!f.signIn(QStringLiteral("1")));
    QCOMPARE(f.dialogs().log.size(), 1);
    const QString shown = f.dialogs().log.first();
    QVERIFY2(shown.startsWith(QStringLiteral("message:База данных не обновлена до версии %1 и осталась как была")
                                  .arg(SchemaUpgrade::latest())),
             qPrintable(shown));
    QVERIFY2(shown.contains(FailingWrites::message()), qPrintable(shown));
    QCOMPARE(TableDigest::of(db), before);
    QVERIFY(!TableDigest::columns(db, QStringLiteral("PL")).contains(QStringLiteral("P22_KOD")));

    FailingWrites::allow(db, QStringLiteral("S_POL"));
    f.dialogs().log.clear();
    QVERIFY(f.signIn(QStringLiteral("1")));
    QCOMPARE(f.dialogs().log.first(), "message:" + updatedNotice());
    QCOMPARE(TableDigest::columns(db, QStringLiteral("PL")), listColumns(QStringLiteral("PL")));
}

// PostgreSQL: the server ends the upgrading connection halfway; SQLite: the program is killed before
// its commit. Either way the database is as it was, and the next opening upgrades it.
void UpgradeTest::killedUpgradeLeavesDatabaseAsItWas()
{
    TempDatabase t(demoOptions(20));
    QVERIFY2(t.isValid(), qPrintable(t.reason()));
    makeFirstVersion(t.db());
    const QByteArray before = TableDigest::of(t.db());
    Database blocker;
    blocker.open(t.link(), t.folder());
    blocker.execute(QStringLiteral("begin"));
    // PostgreSQL: the upgrade waits to alter BANK, after PL and PL_A are altered. SQLite: a reader
    // keeps the upgrade from its commit.
    if (t.link().engine == Engine::PostgreSQL)
        blocker.execute(QStringLiteral("lock table BANK in access share mode"));
    else
        QCOMPARE(scalar(blocker, QStringLiteral("select count(*) from PL")) > 0, true);

    QProcess process;
    ProgramRun::start(process, QStringLiteral(PAYORDERS_BINARY), t.folder(), {QStringLiteral("pdf"), QStringLiteral("orders.pdf")});
    bool stopped = false;
    const QString journal = QDir(t.folder()).filePath(QStringLiteral("payorders.db-journal"));
    for (int i = 0; i < 600 && !stopped && process.state() != QProcess::NotRunning; ++i) {
        QTest::qWait(100);
        if (t.link().engine == Engine::PostgreSQL) {
            QSqlQuery q = t.db().run(QStringLiteral("select pid from pg_stat_activity where datname=current_database() "
                                                    "and wait_event_type='Lock' and query ilike 'alter table BANK%'"));
            if (q.next())
                stopped = scalar(t.db(), QStringLiteral("select pg_terminate_backend(%1)::int").arg(q.value(0).toLongLong())) == 1;
        } else if (QFile::exists(journal)) {
            QTest::qWait(500);
            process.kill();
            stopped = true;
        }
    }
    QVERIFY2(stopped, "the upgrade was never caught halfway");
    QString output;
    QVERIFY(ProgramRun::finish(process, &output) != 0);
    blocker.execute(QStringLiteral("rollback"));
    QCOMPARE(TableDigest::of(t.db()), before);
    QVERIFY(!TableDigest::columns(t.db(), QStringLiteral("PL")).contains(QStringLiteral("P22_KOD")));

    QCOMPARE(run(t.folder(), {QStringLiteral("pdf"), QStringLiteral("orders.pdf")}, &output), 0);
    QVERIFY2(output.contains(updatedNotice()), qPrintable(output));
    QCOMPARE(TableDigest::columns(t.db(), QStringLiteral("PL")), listColumns(QStringLiteral("PL")));
}

void UpgradeTest::twoComputersUpgradeOnce()
{
    TempDatabase t(demoOptions(20));
    QVERIFY2(t.isValid(), qPrintable(t.reason()));
    makeFirstVersion(t.db());
    QHash<QString, QStringList> columns;
    const QHash<QString, QStringList> before = rowsOf(t.db(), &columns);
    // Held while both start, so that both come to the upgrade before either has done it.
    Database holder;
    holder.open(t.link(), t.folder());
    const bool pg = t.link().engine == Engine::PostgreSQL;
    if (pg)
        holder.run(QStringLiteral("select pg_advisory_lock(?)"), {SchemaUpgrade::lockKey});
    else
        holder.execute(QStringLiteral("begin immediate"));

    QProcess first, second;
    ProgramRun::start(first, QStringLiteral(PAYORDERS_BINARY), t.folder(), {QStringLiteral("pdf"), QStringLiteral("a.pdf")});
    ProgramRun::start(second, QStringLiteral(PAYORDERS_BINARY), t.folder(), {QStringLiteral("pdf"), QStringLiteral("b.pdf")});
    if (pg) {
        for (int i = 0; i < 600; ++i) {
            if (scalar(t.db(), QStringLiteral("select count(*) from pg_stat_activity where datname=current_database() "
                                              "and wait_event='advisory'")) == 2)
                break;
            QTest::qWait(100);
        }
    } else {
        QTest::qWait(1500);
    }
    if (pg)
        holder.run(QStringLiteral("select pg_advisory_unlock(?)"), {SchemaUpgrade::lockKey});
    else
        holder.execute(QStringLiteral("rollback"));

    QString firstOutput, secondOutput;
    QCOMPARE(ProgramRun::finish(first, &firstOutput), 0);
    QCOMPARE(ProgramRun::finish(second, &secondOutput), 0);
    QCOMPARE(firstOutput.count(updatedNotice()) + secondOutput.count(updatedNotice()), 1);
    QCOMPARE(rowsOf(t.db(), &columns), before);
    QCOMPARE(TableDigest::columns(t.db(), QStringLiteral("PL")), listColumns(QStringLiteral("PL")));
    QCOMPARE(scalar(t.db(), QStringLiteral("select count(*) from S_POL where SCHET='%1'").arg(recipientAccount)), 1);
}

QTEST_MAIN(UpgradeTest)
#include "tst_upgrade.moc"
