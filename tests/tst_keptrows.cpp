// The register's rows kept between loads and between runs: a kept list against the rows read
// whole, changes made elsewhere and by hand, files that do not check out, a database without
// the change log, two programs on one database. Through the real window and keys.
#include "support/Engines.h"
#include "support/Keys.h"
#include "support/LegacyTables.h"
#include "support/ScriptedDialogs.h"
#include "support/WindowFixture.h"

#include "document/RegisterQuery.h"
#include "register/RegisterModel.h"
#include "store/AppError.h"
#include "store/Backup.h"
#include "store/Installer.h"
#include "store/ListOrder.h"
#include "store/PackedArray.h"
#include "store/SchemaUpgrade.h"
#include "store/SnapshotKeeper.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>
#include <QSqlQuery>
#include <QStackedWidget>
#include <QTemporaryDir>
#include <QTest>

#include <memory>

using Load = SnapshotKeeper::Load;

namespace {

const QString PL = QStringLiteral("PL");
const QString PLA = QStringLiteral("PL_A");

// Many documents of a few dates, written in no particular order of their IDs, of two users:
// a list's rows of one date stand in the table's order, and that order must survive keeping.
void addDocuments(TempDatabase &d, const QString &table, int count, const QString &prefix)
{
    d.db().transaction();
    QRandomGenerator random(count);
    const QStringList recipients{QStringLiteral("ООО \"Ромашка\""), QStringLiteral("АО \"Технопарк\""),
                                 QStringLiteral("ИП Сидоров"), QString()};
    for (int i = 0; i < count; ++i) {
        const int n = int(random.bounded(900000));
        d.addDocument(table, {{"ID", QStringLiteral("%1%2%3").arg(prefix).arg(n, 6, 10, QLatin1Char('0')).arg(i, 4, 10, QLatin1Char('0'))},
                              {"DATE", QDate(2025, 3, 1).addDays(i % 7)},
                              {"NOM", QString::number(i % 50)},
                              {"S", 100.0 + (n % 997) / 4.0},
                              {"NAME_PL1", QStringLiteral("ООО \"Северный ветер\"")},
                              {"NAME_POL1", recipients.at(i % recipients.size())},
                              {"NALOG", i % 5 == 0},
                              {"VID_PLAT", QStringLiteral("1")},
                              {"LOGIN", i % 3 ? QStringLiteral("1") : QStringLiteral("2")},
                              {"CHEKED", i % 4 ? QString() : QStringLiteral("V")},
                              {"PRIZN_DK", table == PLA ? QStringLiteral("3") : QString::number(1 + i % 3)}});
    }
    d.db().commit();
}

void prepareDocuments(TempDatabase &d)
{
    addDocuments(d, PL, 120, QStringLiteral("C"));
    addDocuments(d, PLA, 240, QStringLiteral("A"));
}

// The list as the grid shows it and the commands judge it: every held cell of every row, in order.
QStringList listOf(DataSet &q1)
{
    QVector<int> columns;
    for (const QString &name : registerHeldColumns())
        columns << q1.columnIndex(name);
    QStringList rows;
    for (int r = 0; r < q1.recordCount(); ++r) {
        QStringList cells;
        for (int c : columns)
            cells << q1.rawAt(r, c);
        rows << cells.join(QLatin1Char('|'));
    }
    return rows;
}

// The same statement read whole now, with nothing kept.
QStringList wholeList(Database &db, bool archive, const std::optional<QString> &owner)
{
    DataSet whole(db);
    whole.setHeldColumns(registerHeldColumns());
    whole.setQuery(RegisterQuery(archive, owner));
    whole.open();
    return listOf(whole);
}

QStringList wholeList(MainWindow &window)
{
    Session &s = window.session();
    return wholeList(s.db(), s.isArchive(), s.documentOwner());
}

// Another run of the program on the same working folder: its own connection, dialogs and keeper.
struct Program
{
    Database db;
    ScriptedDialogs dialogs;
    std::unique_ptr<MainWindow> window;

    Program(const QString &folder, const QString &password, const QString &cacheFolder = {})
    {
        window = std::make_unique<MainWindow>(db, dialogs);
        if (!cacheFolder.isEmpty())
            window->session().keptRows().setFolder(cacheFolder);
        dialogs.textAnswers.enqueue(password);
        if (!window->ConnectAndSignIn(folder))
            return;
        window->resize(1024, 700);
        window->show();
        focus();
    }
    bool signedIn() const { return window->isVisible(); }
    // Keys go to the window a user works in.
    void focus()
    {
        window->activateWindow();
        if (!QTest::qWaitForWindowActive(window.get()))
            qWarning("the program's window did not become active");
        if (QWidget *grid = window->pages()->currentWidget()->focusWidget())
            grid->setFocus();
    }
    SnapshotKeeper &keeper() { return window->session().keptRows(); }
};

SnapshotKeeper &keeperOf(WindowFixture &f)
{
    return f.window().session().keptRows();
}

std::unique_ptr<WindowFixture> signedIn(const QString &password = QStringLiteral("1"))
{
    return WindowFixture::signedInOver(password, prepareDocuments);
}

// Reloads until the list is kept: the first load of a table reads it whole.
void toKeptArchive(WindowFixture &f)
{
    if (!f.window().session().isArchive())
        Keys::press(Qt::Key_F5, Qt::AltModifier);
    Keys::press(Qt::Key_F11);
}

QStringList filesIn(const QString &folder)
{
    return QDir(folder).entryList({QStringLiteral("*.rows")}, QDir::Files, QDir::Name);
}

} // namespace

class KeptRowsTest : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase_data() { Engines::addRows(); }
    void packedArrayKeepsEveryNumber();
    void orderMergedLikeSorted();
    void keptListShowsWhatAWholeReadShows_data();
    void keptListShowsWhatAWholeReadShows();
    void changeElsewhereIsSeen_data();
    void changeElsewhereIsSeen();
    void changesBetweenRunsAreSeen();
    void rowsReadSinceTheFileAreWrittenToIt();
    void writerStillAtWorkIsSeen();
    void writersDoNotWaitForEachOther();
    void fileThatDoesNotCheckOutIsThrownAway_data();
    void fileThatDoesNotCheckOutIsThrownAway();
    void databaseWithoutTheLogIsReadWhole();
    void olderDatabaseGetsTheLogWhenOpened();
    void changeNoTriggerSawIsSeen_data();
    void changeNoTriggerSawIsSeen();
    void logClearedPastAListReadsItWhole();
    void restoredDatabaseIsReadWhole();
    void restoreGivesTheDatabaseANewIdentity();
    void twoProgramsKeepTheirOwn();
};

void KeptRowsTest::packedArrayKeepsEveryNumber()
{
    if (Engines::current() != Engine::SQLite)
        QSKIP("no database involved");
    // Numbers laid out elsewhere at one byte, then wider ones appended and set among them.
    QByteArray laidOut;
    for (int i = 0; i < 300; ++i)
        laidOut.append(char(i % 256));
    PackedArray array = PackedArray::over(QByteArray::fromRawData(laidOut.constData(), laidOut.size()), 1);
    QVector<quint64> expected;
    for (int i = 0; i < 300; ++i)
        expected << quint64(i % 256);
    for (const quint64 n : {7ull, 300ull, 70000ull, 5000000000ull, 3ull}) {
        array.append(n);
        expected << n;
    }
    array.set(10, 200);
    expected[10] = 200;
    QCOMPARE(laidOut.at(10), char(10)); // what it was made over stays as it was
    array.set(301, 9);
    expected[301] = 9;
    array.set(20, 100000); // wider than the laid-out numbers
    expected[20] = 100000;
    QCOMPARE(array.size(), expected.size());
    QVector<quint64> walked(expected.size());
    array.forEach([&](qsizetype i, quint64 n) { walked[i] = n; });
    QCOMPARE(walked, expected);
    const PackedArray own = array.owned();
    for (qsizetype i = 0; i < expected.size(); ++i) {
        QCOMPARE(array.at(i), expected.at(i));
        QCOMPARE(own.at(i), expected.at(i));
    }
    QCOMPARE(array.width(), 8);
}

void KeptRowsTest::orderMergedLikeSorted()
{
    if (Engines::current() != Engine::SQLite)
        QSKIP("no database involved");
    // Records of few keys and of many, with places in any order: rows put into a kept list
    // stand exactly where a list sorted whole puts them.
    for (const bool fewKeys : {true, false}) {
        for (const bool descending : {true, false}) {
            RowStore store(1);
            PackedArray places;
            QRandomGenerator random(fewKeys ? 7 : 11);
            const int count = 5000;
            for (int i = 0; i < count; ++i) {
                const quint32 r = store.append();
                if (random.bounded(20))
                    store.set(r, 0, QByteArray::number(fewKeys ? random.bounded(30) : random.bounded(100000)));
                places.append(quint64(i) * 7919 % 100003); // each its own place, in no order
            }
            const ListOrder order(store, 0, ColumnKind::Number, descending, -1e300);
            QVector<quint32> all, first, later;
            for (quint32 r = 0; r < quint32(count); ++r) {
                all << r;
                (r % 9 ? first : later) << r;
            }
            QCOMPARE(order.merged(order.sorted(first, places), later, places), order.sorted(all, places));
        }
    }
}

void KeptRowsTest::keptListShowsWhatAWholeReadShows_data()
{
    QTest::addColumn<bool>("archive");
    QTest::addColumn<QString>("password"); // 1 sees every user's documents, 2 only his own
    QTest::newRow("archive") << true << "1";
    QTest::newRow("archive, own documents") << true << "2";
    QTest::newRow("current") << false << "1";
    QTest::newRow("current, own documents") << false << "2";
}

void KeptRowsTest::keptListShowsWhatAWholeReadShows()
{
    QFETCH(bool, archive);
    QFETCH(QString, password);
    SIGNED_IN(f, password);
    MainWindow &window = f->window();
    SnapshotKeeper &keeper = keeperOf(*f);
    if (archive)
        Keys::press(Qt::Key_F5, Qt::AltModifier);
    QCOMPARE(keeper.lastLoad(), Load::Whole);
    const QStringList whole = wholeList(window);
    QVERIFY(whole.size() > 30);
    QCOMPARE(listOf(window.q1()), whole);
    // From memory.
    Keys::press(Qt::Key_F11);
    QCOMPARE(keeper.lastLoad(), Load::Kept);
    QCOMPARE(listOf(window.q1()), whole);
    // From the file, as a new run finds it.
    keeper.waitForWrites();
    keeper.forgetMemory();
    Keys::press(Qt::Key_F11);
    QCOMPARE(keeper.lastLoad(), Load::Kept);
    QCOMPARE(listOf(window.q1()), whole);
    // A mark set and taken off a row taken from the file: the next loads show what the table holds.
    // (PostgreSQL stores a changed row anew, so among its date's rows it may stand elsewhere then.)
    if (archive) {
        Keys::press(Qt::Key_Down);
        for (int i = 0; i < 2; ++i) {
            const QString mark = window.q1().text(QStringLiteral("CHEKED"));
            Keys::press(Qt::Key_Space);
            QVERIFY(window.q1().text(QStringLiteral("CHEKED")) != mark);
            Keys::press(Qt::Key_F11);
            QCOMPARE(keeper.lastLoad(), Load::Changes);
            QCOMPARE(listOf(window.q1()), wholeList(window));
        }
    }
    // Search and filter work over a list taken from the file.
    const QStringList now = wholeList(window);
    Keys::press(Qt::Key_F6, Qt::AltModifier);
    Keys::type(QStringLiteral("АО"));
    Keys::press(Qt::Key_Return);
    const int recipient = window.q1().columnIndex(QStringLiteral("NAME_POL1"));
    QStringList expected;
    for (const QString &row : now)
        if (row.contains(QStringLiteral("АО \"Технопарк\"")))
            expected << row;
    QCOMPARE(listOf(window.q1()), expected);
    QCOMPARE(window.q1().rawAt(0, recipient), QStringLiteral("АО \"Технопарк\""));
    Keys::press(Qt::Key_F9);
    QCOMPARE(listOf(window.q1()), now);
    QVERIFY(f->dialogs().errors().isEmpty());
}

void KeptRowsTest::changeElsewhereIsSeen_data()
{
    QTest::addColumn<QString>("password");
    QTest::addColumn<QString>("sqlite");
    QTest::addColumn<QString>("postgresql");
    const auto row = [](const char *name, const char *password, const QString &sql, const QString &pg = {}) {
        QTest::newRow(name) << QString::fromLatin1(password) << sql << (pg.isEmpty() ? sql : pg);
    };
    // Statements another program or a hand at the console sends, each taking the first archived document of a date.
    const QString first = QStringLiteral("(select min(ID) from PL_A where DATE='2025-03-03')");
    row("insert of a date's document", "1",
        QStringLiteral("insert into PL_A (ID,DATE,NOM,S,NAME_POL1,LOGIN,PRIZN_DK) "
                       "values ('X1','2025-03-03','77',5,'ООО \"Новый\"','1','3')"));
    row("update of a shown column", "1", QStringLiteral("update PL_A set NAME_POL1='ООО \"Другой\"' where ID=") + first);
    row("update of the date", "1", QStringLiteral("update PL_A set DATE='2025-03-05' where ID=") + first);
    row("update of every mark", "1", QStringLiteral("update PL_A set CHEKED='V'"));
    row("update of the key", "1", QStringLiteral("update PL_A set ID='Y1' where ID=") + first);
    row("delete of one", "1", QStringLiteral("delete from PL_A where ID=") + first);
    row("delete of a date", "1", QStringLiteral("delete from PL_A where DATE='2025-03-04'"));
    row("everything removed", "1", QStringLiteral("delete from PL_A"), QStringLiteral("truncate PL_A"));
    row("moved in by hand", "1",
        QStringLiteral("insert into PL_A select * from PL where DATE='2025-03-02'"));
    row("given to another user", "2", QStringLiteral("update PL_A set LOGIN='1' where LOGIN='2' and DATE='2025-03-06'"));
    row("taken from another user", "2", QStringLiteral("update PL_A set LOGIN='2' where LOGIN='1' and DATE='2025-03-06'"));
}

void KeptRowsTest::changeElsewhereIsSeen()
{
    QFETCH(QString, password);
    QFETCH(QString, sqlite);
    QFETCH(QString, postgresql);
    SIGNED_IN(f, password);
    MainWindow &window = f->window();
    toKeptArchive(*f);
    QCOMPARE(keeperOf(*f).lastLoad(), Load::Kept);
    const QStringList before = listOf(window.q1());
    f->otherComputer().execute(Engines::current() == Engine::SQLite ? sqlite : postgresql);
    const QStringList whole = wholeList(window);
    QVERIFY2(whole != before, "the statement changed nothing the list shows");
    Keys::press(Qt::Key_F11);
    QCOMPARE(listOf(window.q1()), whole);
    // And once more from the file, which a new run would take.
    keeperOf(*f).waitForWrites();
    keeperOf(*f).forgetMemory();
    Keys::press(Qt::Key_F11);
    QCOMPARE(listOf(window.q1()), whole);
}

void KeptRowsTest::changesBetweenRunsAreSeen()
{
    SIGNED_IN(f);
    const QString folder = f->data().folder();
    {
        Program first(folder, QStringLiteral("1"));
        QVERIFY(first.signedIn());
        Keys::press(Qt::Key_F5, Qt::AltModifier);
        QCOMPARE(first.keeper().lastLoad(), Load::Whole);
        first.keeper().waitForWrites();
    }
    // While no program runs: another computer moves documents in, out and changes one.
    Database &other = f->otherComputer();
    other.execute(QStringLiteral("insert into PL_A select * from PL where DATE='2025-03-01'"));
    other.execute(QStringLiteral("delete from PL where DATE='2025-03-01'"));
    other.execute(QStringLiteral("delete from PL_A where DATE='2025-03-07'"));
    other.execute(QStringLiteral("update PL_A set S=1.5 where ID=(select max(ID) from PL_A)"));
    Program second(folder, QStringLiteral("1"));
    QVERIFY(second.signedIn());
    Keys::press(Qt::Key_F5, Qt::AltModifier);
    QCOMPARE(second.keeper().lastLoad(), Load::Changes);
    QCOMPARE(listOf(second.window->q1()), wholeList(*second.window));
    // The current documents too: their kept file was written at the first sign-in.
    Keys::press(Qt::Key_F5, Qt::AltModifier);
    QCOMPARE(listOf(second.window->q1()), wholeList(*second.window));
}

void KeptRowsTest::rowsReadSinceTheFileAreWrittenToIt()
{
    SIGNED_IN(f);
    MainWindow &window = f->window();
    SnapshotKeeper &keeper = keeperOf(*f);
    Keys::press(Qt::Key_F5, Qt::AltModifier);
    keeper.waitForWrites();
    keeper.forgetMemory();
    // Rows added in two batches, each read into a list that stands on the file; together they
    // are enough for the file to be written anew, from the file's arrays and the rows beside them.
    for (int batch = 0; batch < 2; ++batch) {
        f->otherComputer().execute(
            (Engines::current() == Engine::SQLite
                 ? QStringLiteral("with recursive n(i) as (select 1 union all select i+1 from n where i<600) "
                                  "insert into PL_A (ID,DATE,S,NAME_POL1,LOGIN,PRIZN_DK) select 'N%1-'||i, "
                                  "'2025-03-0'||(i%7+1), i+0.5, 'ООО \"Новый '||i||'\"', '1', '3' from n")
                 : QStringLiteral("insert into PL_A (ID,DATE,S,NAME_POL1,LOGIN,PRIZN_DK) select 'N%1-'||i, "
                                  "('2025-03-0'||(i%7+1))::date, i+0.5, 'ООО \"Новый '||i||'\"', '1', '3' "
                                  "from generate_series(1,600) i"))
                .arg(batch));
        Keys::press(Qt::Key_F11);
        QCOMPARE(keeper.lastLoad(), Load::Changes);
        QCOMPARE(listOf(window.q1()), wholeList(window));
    }
    keeper.waitForWrites();
    keeper.forgetMemory();
    Keys::press(Qt::Key_F11);
    QCOMPARE(keeper.lastLoad(), Load::Kept);
    QCOMPARE(listOf(window.q1()), wholeList(window));
    QCOMPARE(window.q1().recordCount(), 240 + 1200);
}

void KeptRowsTest::writerStillAtWorkIsSeen()
{
    SIGNED_IN(f);
    MainWindow &window = f->window();
    toKeptArchive(*f);
    // A write begun before the list is read and ended after it: numbered before what the list
    // saw, its rows are seen at the next load all the same.
    Database &slow = f->otherComputer();
    slow.execute(slow.dialect().beginWrite());
    slow.execute(QStringLiteral("insert into PL_A (ID,DATE,S,LOGIN,PRIZN_DK) values ('SLOW1','2025-03-02',3,'1','3')"));
    if (Engines::current() == Engine::PostgreSQL) {
        // A third computer writes and ends first (SQLite lets one writer at a time).
        Database quick;
        quick.open(f->data().link(), f->data().folder());
        quick.execute(QStringLiteral("insert into PL_A (ID,DATE,S,LOGIN,PRIZN_DK) values ('QUICK1','2025-03-02',4,'1','3')"));
    }
    Keys::press(Qt::Key_F11);
    QCOMPARE(listOf(window.q1()), wholeList(window));
    QVERIFY(!listOf(window.q1()).join(QString()).contains(QStringLiteral("SLOW1")));
    slow.commit();
    Keys::press(Qt::Key_F11);
    QVERIFY(listOf(window.q1()).join(QString()).contains(QStringLiteral("SLOW1")));
    QCOMPARE(listOf(window.q1()), wholeList(window));
}

void KeptRowsTest::writersDoNotWaitForEachOther()
{
    if (Engines::current() != Engine::PostgreSQL)
        QSKIP("SQLite writes one transaction at a time by design");
    SIGNED_IN(f);
    // Two computers, each in the middle of a move in the opposite direction, then a third
    // writing: none waits for another's end, so none can wait for the other's in turn.
    Database a, b;
    a.open(f->data().link(), f->data().folder());
    b.open(f->data().link(), f->data().folder());
    for (Database *db : {&a, &b}) {
        db->execute(QStringLiteral("set statement_timeout = 5000"));
        db->execute(QStringLiteral("begin"));
    }
    a.execute(QStringLiteral("insert into PL_A select * from PL where DATE='2025-03-01'"));
    b.execute(QStringLiteral("insert into PL select * from PL_A where DATE='2025-03-02'"));
    b.execute(QStringLiteral("delete from PL_A where DATE='2025-03-02'"));
    a.execute(QStringLiteral("delete from PL where DATE='2025-03-01'"));
    f->otherComputer().execute(QStringLiteral("set statement_timeout = 5000"));
    f->otherComputer().execute(QStringLiteral("update PL set CHEKED='V' where DATE='2025-03-05'"));
    a.commit();
    b.commit();
    toKeptArchive(*f);
    QCOMPARE(listOf(f->window().q1()), wholeList(f->window()));
}

void KeptRowsTest::fileThatDoesNotCheckOutIsThrownAway_data()
{
    QTest::addColumn<QString>("harm");
    for (const char *harm : {"a byte changed", "cut short", "cut to its header", "empty", "another version",
                             "another list's file", "another database's file"})
        QTest::newRow(harm) << QString::fromLatin1(harm);
}

void KeptRowsTest::fileThatDoesNotCheckOutIsThrownAway()
{
    QFETCH(QString, harm);
    SIGNED_IN(f);
    MainWindow &window = f->window();
    SnapshotKeeper &keeper = keeperOf(*f);
    // A folder of this case's own files: the current list's, then the archive's.
    QTemporaryDir cacheFolder;
    keeper.setFolder(cacheFolder.path());
    keeper.forgetMemory();
    Keys::press(Qt::Key_F11);
    keeper.waitForWrites();
    const QStringList currentFiles = filesIn(keeper.folder());
    QCOMPARE(currentFiles.size(), 1);
    Keys::press(Qt::Key_F5, Qt::AltModifier);
    keeper.waitForWrites();
    QStringList archiveFiles = filesIn(keeper.folder());
    archiveFiles.removeAll(currentFiles.first());
    QCOMPARE(archiveFiles.size(), 1);
    const QString path = keeper.folder() + QLatin1Char('/') + archiveFiles.first();
    QFile file(path);
    QVERIFY(file.open(QIODevice::ReadWrite));
    QByteArray bytes = file.readAll();
    if (harm == QLatin1String("a byte changed")) {
        // A letter of a recipient's name: read unchecked, the name would show another letter.
        const qsizetype at = bytes.indexOf(QStringLiteral("Технопарк").toUtf8());
        QVERIFY(at > 0);
        bytes[at + 1] = char(bytes.at(at + 1) ^ 0x01);
    } else if (harm == QLatin1String("cut short")) {
        bytes.truncate(bytes.size() / 2);
    } else if (harm == QLatin1String("cut to its header")) {
        bytes.truncate(40);
    } else if (harm == QLatin1String("empty")) {
        bytes.clear();
    } else if (harm == QLatin1String("another version")) {
        bytes[8] = char(bytes.at(8) + 1);
    } else if (harm == QLatin1String("another list's file")) {
        QFile current(keeper.folder() + QLatin1Char('/') + currentFiles.first());
        QVERIFY(current.open(QIODevice::ReadOnly));
        bytes = current.readAll();
    } else {
        // Another database's archive: its file names the other database.
        TempDatabase::Options o;
        o.engine = Engines::current();
        o.demo = true;
        o.documents = 0;
        TempDatabase elsewhere(o);
        QVERIFY2(elsewhere.isValid(), qPrintable(elsewhere.reason()));
        addDocuments(elsewhere, PLA, 300, QStringLiteral("B"));
        QTemporaryDir cache;
        Program program(elsewhere.folder(), QStringLiteral("1"), cache.path());
        QVERIFY(program.signedIn());
        Keys::press(Qt::Key_F5, Qt::AltModifier);
        program.keeper().waitForWrites();
        // Its current list is empty: the larger file is its archive's.
        const QStringList theirs = filesIn(cache.path());
        QCOMPARE(theirs.size(), 2);
        bytes.clear();
        for (const QString &name : theirs) {
            QFile their(cache.path() + QLatin1Char('/') + name);
            QVERIFY(their.open(QIODevice::ReadOnly));
            if (their.size() > bytes.size())
                bytes = their.readAll();
        }
        program.window.reset();
        window.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&window));
    }
    QVERIFY(file.resize(0));
    QCOMPARE(file.write(bytes), bytes.size());
    file.close();
    keeper.forgetMemory();
    f->dialogs().log.clear();
    Keys::press(Qt::Key_F11);
    QCOMPARE(keeper.lastLoad(), Load::Whole);
    QCOMPARE(listOf(window.q1()), wholeList(window));
    QCOMPARE(f->dialogs().log, QStringList());
    // A sound file takes its place.
    keeper.waitForWrites();
    keeper.forgetMemory();
    Keys::press(Qt::Key_F11);
    QCOMPARE(keeper.lastLoad(), Load::Kept);
    QCOMPARE(listOf(window.q1()), wholeList(window));
}

void KeptRowsTest::databaseWithoutTheLogIsReadWhole()
{
    SIGNED_IN(f);
    MainWindow &window = f->window();
    SnapshotKeeper &keeper = keeperOf(*f);
    toKeptArchive(*f);
    keeper.waitForWrites();
    // A database of an earlier version, or one whose triggers were dropped by hand.
    Database &other = f->otherComputer();
    for (const char *suffix : {"_CHANGES_I", "_CHANGES_U", "_CHANGES_D"})
        other.execute(Engines::current() == Engine::SQLite
                          ? QStringLiteral("drop trigger PL_A%1").arg(QLatin1String(suffix))
                          : QStringLiteral("drop trigger PL_A%1 on PL_A").arg(QLatin1String(suffix)));
    // Changes nothing notes.
    other.execute(QStringLiteral("update PL_A set NAME_POL1='ООО \"Без следа\"' where DATE='2025-03-03'"));
    other.execute(QStringLiteral("delete from PL_A where DATE='2025-03-04'"));
    for (int i = 0; i < 2; ++i) {
        Keys::press(Qt::Key_F11);
        QCOMPARE(keeper.lastLoad(), Load::Whole);
        QCOMPARE(listOf(window.q1()), wholeList(window));
    }
    // The next init makes the triggers again; what happened meanwhile is not taken from the old file.
    Installer::createSchema(other);
    other.execute(QStringLiteral("update PL_A set NAME_POL1='ООО \"Тоже без следа\"' where DATE='2025-03-05'"));
    keeper.forgetMemory();
    Keys::press(Qt::Key_F11);
    QCOMPARE(listOf(window.q1()), wholeList(window));
    Keys::press(Qt::Key_F11);
    QCOMPARE(keeper.lastLoad(), Load::Kept);
    QVERIFY(f->dialogs().errors().isEmpty());
}

void KeptRowsTest::olderDatabaseGetsTheLogWhenOpened()
{
    // A database of the version before the log, with its documents: the sign-in brings it up to date.
    const int before = [] {
        int v = 0;
        for (const SchemaUpgrade::Step &step : SchemaUpgrade::steps())
            for (const auto &[table, column] : step.columns)
                if (qstrcmp(table, "CHANGES") == 0)
                    v = step.version - 1;
        return v;
    }();
    QVERIFY(before > 0);
    const auto f = WindowFixture::signedInOver(QStringLiteral("1"), [before](TempDatabase &d) {
        prepareDocuments(d);
        LegacyTables::dropColumns(d.db(), QStringLiteral("CHANGES"), {});
        LegacyTables::dropColumns(d.db(), QStringLiteral("DB_ID"), {});
        d.db().run(QStringLiteral("update SCHEMA_VER set VER=?"), {before});
    });
    if (!f)
        return;
    QVERIFY(f->dialogs().log.contains(QStringLiteral("message:") + SchemaUpgrade::notice({before, SchemaUpgrade::latest()})));
    QCOMPARE(f->data().scalar(QStringLiteral("select max(VER) from SCHEMA_VER")).toInt(), SchemaUpgrade::latest());
    MainWindow &window = f->window();
    SnapshotKeeper &keeper = keeperOf(*f);
    toKeptArchive(*f);
    QCOMPARE(keeper.lastLoad(), Load::Kept);
    f->otherComputer().execute(QStringLiteral("delete from PL_A where DATE='2025-03-04'"));
    Keys::press(Qt::Key_F11);
    QCOMPARE(keeper.lastLoad(), Load::Changes);
    QCOMPARE(listOf(window.q1()), wholeList(window));
}

void KeptRowsTest::changeNoTriggerSawIsSeen_data()
{
    QTest::addColumn<QString>("bypass");
    QTest::newRow("triggers dropped and made again by hand") << "again";
    QTest::newRow("triggers switched off and on") << "off";
}

void KeptRowsTest::changeNoTriggerSawIsSeen()
{
    QFETCH(QString, bypass);
    const bool sqlite = Engines::current() == Engine::SQLite;
    if (bypass == QLatin1String("off") && sqlite)
        QSKIP("SQLite's triggers cannot be switched off");
    SIGNED_IN(f);
    MainWindow &window = f->window();
    toKeptArchive(*f);
    Database &other = f->otherComputer();
    const QString change = QStringLiteral("update PL_A set NAME_POL1='ООО \"Мимо журнала\"' where DATE='2025-03-03'");
    if (bypass == QLatin1String("off")) {
        other.execute(QStringLiteral("alter table PL_A disable trigger user"));
        other.execute(change);
        other.execute(QStringLiteral("alter table PL_A enable trigger user"));
    } else {
        QSqlQuery q = other.run(sqlite ? QStringLiteral("select name, sql from sqlite_master where type='trigger' and tbl_name='PL_A'")
                                       : QStringLiteral("select tgname, pg_get_triggerdef(oid) from pg_trigger "
                                                        "where tgrelid=to_regclass('PL_A') and not tgisinternal"));
        QStringList names, definitions;
        while (q.next()) {
            names << q.value(0).toString();
            definitions << q.value(1).toString();
        }
        QCOMPARE(names.size(), 4);
        for (const QString &name : names)
            other.execute(sqlite ? QStringLiteral("drop trigger %1").arg(name) : QStringLiteral("drop trigger %1 on PL_A").arg(name));
        other.execute(change);
        for (const QString &definition : definitions)
            other.execute(definition);
    }
    Keys::press(Qt::Key_F11);
    QCOMPARE(keeperOf(*f).lastLoad(), Load::Whole);
    QCOMPARE(listOf(window.q1()), wholeList(window));
    QVERIFY(listOf(window.q1()).join(QString()).contains(QStringLiteral("Мимо журнала")));
}

void KeptRowsTest::logClearedPastAListReadsItWhole()
{
    SIGNED_IN(f);
    MainWindow &window = f->window();
    toKeptArchive(*f);
    // A change to the archive, then enough changes elsewhere that the log clears the entries
    // the kept list was read at, and that one's with them: on SQLite a quarter of a million rows,
    // on PostgreSQL, which notes a statement at a time, some seventy thousand statements.
    Database &other = f->otherComputer();
    other.execute(QStringLiteral("delete from PL_A where DATE='2025-03-04'"));
    other.execute(QStringLiteral("insert into PL (ID, DATE, LOGIN, PRIZN_DK) values ('Z1', '2025-01-01', '2', '1')"));
    qint64 bound = 0;
    if (Engines::current() == Engine::SQLite) {
        other.execute(QStringLiteral("with recursive n(i) as (select 1 union all select i+1 from n where i<5000) "
                                     "insert into PL (ID,DATE,LOGIN,PRIZN_DK) select 'Z'||i,'2025-01-01','2','1' from n "
                                     "where i>1"));
        for (int i = 0; i < 66; ++i)
            other.execute(QStringLiteral("update PL set NOM='%1' where LOGIN='2' and DATE='2025-01-01'").arg(i));
        bound = 400000;
    } else {
        other.execute(QStringLiteral("do $$ begin for i in 2..75000 loop insert into PL (ID, DATE, LOGIN, PRIZN_DK) "
                                     "values ('Z'||i, '2025-01-01', '2', '1'); end loop; end $$"));
        bound = 100000;
    }
    const qint64 logged = f->data().scalar(QStringLiteral("select count(*) from CHANGES")).toLongLong();
    QVERIFY2(logged < bound, qPrintable(QString::number(logged)));
    Keys::press(Qt::Key_F11);
    QCOMPARE(keeperOf(*f).lastLoad(), Load::Whole);
    QCOMPARE(listOf(window.q1()), wholeList(window));
}

void KeptRowsTest::restoredDatabaseIsReadWhole()
{
    SIGNED_IN(f);
    Database &other = f->otherComputer();
    const bool sqlite = Engines::current() == Engine::SQLite;
    const QString file = f->data().folder() + QStringLiteral("/payorders.db");
    // A backup taken now, as a copy of the file or of the tables, the log's among them.
    QByteArray saved;
    if (sqlite) {
        QFile db(file);
        QVERIFY(db.open(QIODevice::ReadOnly));
        saved = db.readAll();
    } else {
        other.execute(QStringLiteral("create table PLA_SAVED as select * from PL_A"));
        other.execute(QStringLiteral("create table CHANGES_SAVED as select * from CHANGES"));
    }
    const qint64 savedSeq = f->data().scalar(QStringLiteral("select max(SEQ) from CHANGES")).toLongLong();
    // Then a change, and a run of the program that keeps the archive with it.
    other.execute(QStringLiteral("delete from PL_A where DATE='2025-03-04'"));
    {
        Program first(f->data().folder(), QStringLiteral("1"));
        QVERIFY(first.signedIn());
        Keys::press(Qt::Key_F5, Qt::AltModifier);
        first.keeper().waitForWrites();
    }
    // The backup is brought back as a restore does, past every trigger, and work goes on: the
    // log's numbers come again, past where the list was read.
    if (sqlite) {
        QFile db(file);
        QVERIFY(db.open(QIODevice::WriteOnly));
        QCOMPARE(db.write(saved), saved.size());
    } else {
        for (const char *sql : {"alter table PL_A disable trigger user", "delete from PL_A",
                                "insert into PL_A select * from PLA_SAVED", "alter table PL_A enable trigger user",
                                "delete from CHANGES", "insert into CHANGES select * from CHANGES_SAVED"})
            other.execute(QLatin1String(sql));
        other.execute(QStringLiteral("select setval('changes_seq_seq', %1)").arg(savedSeq));
    }
    for (int i = 0; i < 61; ++i)
        other.execute(QStringLiteral("update PL set CHEKED=CHEKED where ID=(select min(ID) from PL)"));
    QVERIFY(f->data().scalar(QStringLiteral("select max(SEQ) from CHANGES")).toLongLong() > savedSeq + 60);
    Program second(f->data().folder(), QStringLiteral("1"));
    QVERIFY(second.signedIn());
    Keys::press(Qt::Key_F5, Qt::AltModifier);
    QCOMPARE(second.keeper().lastLoad(), Load::Whole);
    QCOMPARE(listOf(second.window->q1()), wholeList(*second.window));
}

void KeptRowsTest::restoreGivesTheDatabaseANewIdentity()
{
    SIGNED_IN(f);
    MainWindow &window = f->window();
    SnapshotKeeper &keeper = keeperOf(*f);
    Database &other = f->otherComputer();
    QTemporaryDir dir;
    const QString backup = dir.filePath(QStringLiteral("before.db"));
    WriteBackup(other, backup);
    // The backup holds the program's tables alone: the log and the identity are the database's own.
    {
        Database file;
        DataLink link;
        link.engine = Engine::SQLite;
        link.dataSource = backup;
        file.open(link, dir.path());
        QSqlQuery q = file.run(QStringLiteral("select count(*) from sqlite_master where lower(name) in ('changes','db_id') "
                                              "or type='trigger'"));
        QVERIFY(q.next());
        QCOMPARE(q.value(0).toInt(), 0);
    }
    // A change after the backup, and a list kept with it in memory and in its file.
    other.execute(QStringLiteral("delete from PL_A where DATE='2025-03-04'"));
    toKeptArchive(*f);
    QCOMPARE(keeper.lastLoad(), Load::Kept);
    keeper.waitForWrites();
    const QStringList changed = listOf(window.q1());
    const QString identity = f->data().scalar(QStringLiteral("select ID from DB_ID")).toString();
    const qint64 logged = f->data().scalar(QStringLiteral("select count(*) from CHANGES")).toLongLong();
    // The restore brings the deleted documents back without noting each row it writes.
    RestoreBackup(other, backup, true);
    QVERIFY(f->data().scalar(QStringLiteral("select ID from DB_ID")).toString() != identity);
    QVERIFY2(f->data().scalar(QStringLiteral("select count(*) from CHANGES")).toLongLong() <= logged + 2,
             "the restore noted its rows one by one");
    const QStringList restored = wholeList(window);
    QVERIFY(restored.size() > changed.size());
    // Neither the list in memory nor its file is taken for the restored database.
    Keys::press(Qt::Key_F11);
    QCOMPARE(keeper.lastLoad(), Load::Whole);
    QCOMPARE(listOf(window.q1()), restored);
    keeper.waitForWrites();
    keeper.forgetMemory();
    Keys::press(Qt::Key_F11);
    QCOMPARE(keeper.lastLoad(), Load::Kept);
    // The triggers note again after the restore.
    other.execute(QStringLiteral("update PL_A set NAME_POL1='ООО \"После восстановления\"' where DATE='2025-03-02'"));
    Keys::press(Qt::Key_F11);
    QCOMPARE(keeper.lastLoad(), Load::Changes);
    QCOMPARE(listOf(window.q1()), wholeList(window));
    QVERIFY(listOf(window.q1()).join(QString()).contains(QStringLiteral("После восстановления")));
    QVERIFY(f->dialogs().errors().isEmpty());
}

void KeptRowsTest::twoProgramsKeepTheirOwn()
{
    SIGNED_IN(f);
    const QString folder = f->data().folder();
    QTemporaryDir cacheA, cacheB;
    Program a(folder, QStringLiteral("1"), cacheA.path());
    Program b(folder, QStringLiteral("1"), cacheB.path());
    QVERIFY(a.signedIn() && b.signedIn());
    a.focus();
    Keys::press(Qt::Key_F5, Qt::AltModifier);
    b.focus();
    Keys::press(Qt::Key_F5, Qt::AltModifier);
    // F12 "Все" in each in turn: the archive of one goes back to current, then the other's current goes to the archive.
    b.dialogs.scopeAnswers.enqueue(Dialogs::Scope::All);
    Keys::press(Qt::Key_F12);
    QCOMPARE(listOf(b.window->q1()), wholeList(*b.window));
    QCOMPARE(b.window->q1().recordCount(), 0);
    a.focus();
    Keys::press(Qt::Key_F11);
    QCOMPARE(a.keeper().lastLoad(), Load::Changes);
    QCOMPARE(listOf(a.window->q1()), wholeList(*a.window));
    Keys::press(Qt::Key_F5, Qt::AltModifier);
    const int current = a.window->q1().recordCount();
    a.window->q1().execute(QStringLiteral("update PL set PRIZN_DK='3'"));
    Keys::press(Qt::Key_F11);
    a.dialogs.scopeAnswers.enqueue(Dialogs::Scope::All);
    Keys::press(Qt::Key_F12);
    QCOMPARE(a.window->q1().recordCount(), 0);
    b.focus();
    Keys::press(Qt::Key_F11);
    QCOMPARE(b.window->q1().recordCount(), current);
    QCOMPARE(listOf(b.window->q1()), wholeList(*b.window));
    Keys::press(Qt::Key_F5, Qt::AltModifier);
    QCOMPARE(listOf(b.window->q1()), wholeList(*b.window));
    // Each wrote its own files, in its own folder, and each reads its own at its next run.
    a.keeper().waitForWrites();
    b.keeper().waitForWrites();
    QCOMPARE(filesIn(cacheA.path()).size(), 2);
    QCOMPARE(filesIn(cacheB.path()).size(), 2);
    b.keeper().forgetMemory();
    Keys::press(Qt::Key_F11);
    QVERIFY(b.keeper().lastLoad() != Load::Whole);
    QCOMPARE(listOf(b.window->q1()), wholeList(*b.window));
    QVERIFY(a.dialogs.errors().isEmpty() && b.dialogs.errors().isEmpty());
}

QTEST_MAIN(KeptRowsTest)
#include "tst_keptrows.moc"
