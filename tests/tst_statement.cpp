// The day's loop with the bank, below the window: what export-bank records as sent, and what the
// bank's statement marks as paid; on both engines, from the command line as a user runs it.
#include "support/BankSamples.h"
#include "support/Engines.h"
#include "support/FailingWrites.h"
#include "support/ProgramRun.h"
#include "support/TempDatabase.h"

#include "app/ExportBankCommand.h"
#include "bank/StatementImport.h"
#include "register/ArchiveMoveCommand.h"
#include "store/AppError.h"
#include "store/Clock.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QSqlQuery>
#include <QStringDecoder>
#include <QStringEncoder>
#include <QTest>

#include <csignal>
#include <memory>

#include <sys/resource.h>

namespace {

const QString ours = QStringLiteral("40702810200000000001");
const QString sister = QStringLiteral("40702810300000000003");

// A statement for Monday 02.03.2026 to Friday 06.03.2026 as a bank's client program writes it,
// spelled out here line by line: three payment orders of ours debited (one numbered with leading
// zeros, one of an order since moved to the archive), the bank's fee debited by a bank order the
// program never made, and two payments that came in.
const char *const statementText = R"(1CClientBankExchange
ВерсияФормата=1.03
Кодировка=Windows
Отправитель=СберБизнес
Получатель=
ДатаСоздания=07.03.2026
ВремяСоздания=08:15:02
ДатаНачала=02.03.2026
ДатаКонца=06.03.2026
РасчСчет=40702810200000000001
Документ=Платежное поручение
Документ=Банковский ордер
СекцияРасчСчет
ДатаНачала=02.03.2026
ДатаКонца=06.03.2026
РасчСчет=40702810200000000001
НачальныйОстаток=100000.00
ВсегоПоступило=15000.00
ВсегоСписано=4950.50
КонечныйОстаток=110049.50
КонецРасчСчет
СекцияДокумент=Платежное поручение
Номер=00012
Дата=02.03.2026
Сумма=1500.00
ПлательщикСчет=40702810200000000001
ДатаСписано=03.03.2026
Плательщик=ИНН 7707083893 ООО "Ромашка"
ПлательщикИНН=7707083893
Плательщик1=ООО "Ромашка"
ПлательщикРасчСчет=40702810200000000001
ПлательщикБанк1=ПАО СБЕРБАНК
ПлательщикБанк2=г. Москва
ПлательщикБИК=044525225
ПлательщикКорсчет=30101810400000000225
ПолучательСчет=40702810000000000002
ДатаПоступило=
Получатель=ИНН 7710140679 АО "Лютик"
ПолучательИНН=7710140679
Получатель1=АО "Лютик"
ПолучательРасчСчет=40702810000000000002
ПолучательБанк1=БАНК ВТБ (ПАО)
ПолучательБИК=044525187
ВидОплаты=01
Очередность=5
НазначениеПлатежа=Оплата по счёту № 12 за товар
КонецДокумента
СекцияДокумент=Платежное поручение
Номер=13
Дата=02.03.2026
Сумма=2500.50
ПлательщикСчет=40702810200000000001
ДатаСписано=03.03.2026
Плательщик=ООО "Ромашка"
ПлательщикИНН=7707083893
ПолучательСчет=40702810000000000002
Получатель=АО "Лютик"
НазначениеПлатежа=Оплата по счёту № 13 за товар
КонецДокумента
СекцияДокумент=Платежное поручение
Номер=9
Дата=27.02.2026
Сумма=700
ПлательщикСчет=40702810200000000001
ДатаСписано=02.03.2026
Плательщик=ООО "Ромашка"
ПолучательСчет=40702810000000000002
Получатель=АО "Лютик"
КонецДокумента
СекцияДокумент=Банковский ордер
Номер=77
Дата=04.03.2026
Сумма=250.00
ПлательщикСчет=40702810200000000001
ДатаСписано=04.03.2026
Плательщик=ООО "Ромашка"
ПолучательСчет=70601810000000000225
Получатель=ПАО СБЕРБАНК
НазначениеПлатежа=Комиссия за ведение счёта за февраль 2026
КонецДокумента
СекцияДокумент=Платежное поручение
Номер=501
Дата=03.03.2026
Сумма=10000.00
ПлательщикСчет=40702810900000000777
Плательщик=ООО "Покупатель"
ПолучательСчет=40702810200000000001
ДатаПоступило=03.03.2026
Получатель=ООО "Ромашка"
КонецДокумента
СекцияДокумент=Платежное поручение
Номер=502
Дата=05.03.2026
Сумма=5000,00
ПлательщикСчет=40702810900000000777
Плательщик=ООО "Покупатель"
ПолучательСчет=40702810200000000001
ДатаПоступило=05.03.2026
Получатель=ООО "Ромашка"
КонецДокумента
КонецФайла
)";

QString statement()
{
    return QString::fromUtf8(statementText).replace(QLatin1Char('\n'), QStringLiteral("\r\n"));
}

QByteArray encoded(const QString &text, const char *codec = "windows-1251")
{
    QStringEncoder encoder(codec);
    return encoder.encode(text);
}

// The 1-based line of the first line that starts with `start`.
int lineOf(const QString &text, const QString &start)
{
    const QStringList lines = text.split(QStringLiteral("\r\n"));
    for (int i = 0; i < lines.size(); ++i)
        if (lines.at(i).startsWith(start))
            return i + 1;
    return -1;
}

QString without(QString text, const QString &line, int skip = 0)
{
    int at = -1;
    for (int i = 0; i <= skip; ++i)
        at = text.indexOf(line + QStringLiteral("\r\n"), at + 1);
    return at < 0 ? text : text.remove(at, line.size() + 2);
}

QVariantMap order(const QString &id, const QString &number, const QDate &date, double amount, const QString &sentAt,
                  const QString &account = ours)
{
    QVariantMap o = BankSamples::order(id, number, date);
    o.insert({{"S", amount}, {"SENT_AT", sentAt}, {"SCH_DT", account}});
    return o;
}

// Two payers in the directory; the orders the statement speaks of and some it does not.
void addOrders(TempDatabase &t)
{
    for (const QString &account : {ours, sister})
        t.db().run(QStringLiteral("insert into S_PLAT (ID,SCHET,BIK,NAME1) values (?,?,?,?)"),
                   {QStringLiteral("P") + account.right(3), account, QStringLiteral("044525225"), QStringLiteral("ООО \"Ромашка\"")});
    const QString monday = QStringLiteral("2026-03-02 10:00:00");
    t.addDocument("PL", order("P1", "12", QDate(2026, 3, 2), 1500.0, monday));
    t.addDocument("PL", order("P2", "13", QDate(2026, 3, 2), 2500.5, monday));
    t.addDocument("PL_A", order("P3", "9", QDate(2026, 2, 27), 700.0, QStringLiteral("2026-02-27 16:00:00")));
    // Sent on Monday and still not debited by Friday: more than three banking days.
    t.addDocument("PL", order("P4", "14", QDate(2026, 3, 2), 900.0, monday));
    // Sent on Thursday: the bank has had one day.
    t.addDocument("PL", order("P5", "15", QDate(2026, 3, 5), 100.0, QStringLiteral("2026-03-05 11:00:00")));
    // Like P1 or P2 in all but the number, the account, the amount's kopecks: none of them is paid.
    t.addDocument("PL", order("P6", "16", QDate(2026, 3, 2), 1500.0, QString()));
    t.addDocument("PL", order("P7", "12", QDate(2026, 3, 2), 1500.0, monday, sister));
    t.addDocument("PL", order("P8", "13", QDate(2026, 3, 2), 2500.05, QString()));
}

// P8 looks like P2 but for its amount, so the check refuses it as a second order of P2's number,
// date and account; where it is to be sent, it takes a number of its own.
void sendableLookAlike(TempDatabase &t)
{
    t.db().run(QStringLiteral("update PL set NOM='17' where ID='P8'"));
}

// ID and PAID_ON of every order marked paid, both tables, by ID.
QStringList paidOrders(TempDatabase &t)
{
    QStringList rows;
    for (const QString table : {"PL", "PL_A"}) {
        QSqlQuery q = t.db().run(QStringLiteral("select ID, PAID_ON from %1 where PAID_ON is not null").arg(table));
        while (q.next())
            rows << QStringLiteral("%1 %2 %3").arg(table, q.value(0).toString(), q.value(1).toDate().toString(QStringLiteral("dd.MM.yyyy")));
    }
    rows.sort();
    return rows;
}

const QStringList expectedPaid = {"PL P1 03.03.2026", "PL P2 03.03.2026", "PL_A P3 02.03.2026"};

// Every order's ID with its sent and paid marks, for telling that nothing changed.
QStringList marks(TempDatabase &t)
{
    QStringList rows;
    for (const QString table : {"PL", "PL_A"}) {
        QSqlQuery q = t.db().run(QStringLiteral("select ID, SENT_AT, PAID_ON from %1").arg(table));
        while (q.next())
            rows << table + QLatin1Char(' ') + q.value(0).toString() + QLatin1Char('|') + q.value(1).toString() + QLatin1Char('|')
                        + q.value(2).toString();
    }
    rows.sort();
    return rows;
}

QStringList numbersOf(const QList<StatementEntry> &entries)
{
    QStringList numbers;
    for (const StatementEntry &e : entries)
        numbers << e.number;
    return numbers;
}

// The program run as a user runs it, in a working folder.
int runProgram(const QString &folder, const QStringList &args, QString *output = nullptr, QString *errors = nullptr)
{
    return ProgramRun::runApart(QStringLiteral(PAYORDERS_BINARY), folder, args, errors, output);
}

// The numbers of the orders a bank file holds.
QStringList numbersInFile(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {QStringLiteral("no file")};
    QStringList numbers;
    const QString text = QStringDecoder("windows-1251").decode(file.readAll());
    for (const QString &line : text.split(QStringLiteral("\r\n")))
        if (line.startsWith(QStringLiteral("Номер=")))
            numbers << line.mid(6);
    numbers.sort();
    return numbers;
}

// The IDs recorded as sent, current and archive.
QStringList sentIds(TempDatabase &t)
{
    QStringList ids;
    for (const QString table : {"PL", "PL_A"}) {
        QSqlQuery q = t.db().run(QStringLiteral("select ID from %1 where SENT_AT<>''").arg(table));
        while (q.next())
            ids << q.value(0).toString();
    }
    ids.sort();
    return ids;
}

// Writes beyond this many bytes fail while it lives, as on a full disk.
class FileSizeLimit
{
public:
    explicit FileSizeLimit(rlim_t bytes)
    {
        getrlimit(RLIMIT_FSIZE, &m_before);
        m_signal = std::signal(SIGXFSZ, SIG_IGN);
        rlimit limit = m_before;
        limit.rlim_cur = bytes;
        setrlimit(RLIMIT_FSIZE, &limit);
    }
    ~FileSizeLimit()
    {
        setrlimit(RLIMIT_FSIZE, &m_before);
        std::signal(SIGXFSZ, m_signal);
    }

private:
    rlimit m_before{};
    void (*m_signal)(int) = nullptr;
};

QStringList folderEntries(const QString &folder)
{
    return QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot);
}

} // namespace

class StatementTest : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase_data();
    void initTestCase();
    void cleanup();

    void exportTwiceSendsNothingTwice();
    void resendSendsThemAgain();
    void failedWriteRecordsNothing_data();
    void failedWriteRecordsNothing();
    void failedRecordLeavesNoFile();
    void twoComputersSendEachOrderOnce();
    void archiveMoveKeepsTheMarks();

    void marksExactlyTheDebitedOrders_data();
    void marksExactlyTheDebitedOrders();
    void reportOnTheCommandLine();
    void secondImportChangesNothing();
    void refusedStatementChangesNothing_data();
    void refusedStatementChangesNothing();
    void sumsThatDisagreeAreReported_data();
    void sumsThatDisagreeAreReported();
    void twoComputersMarkEachOrderOnce();

private:
    std::unique_ptr<TempDatabase> database();
    QString m_home;
};

void StatementTest::initTestCase_data()
{
    Engines::addRows();
}

void StatementTest::initTestCase()
{
    m_home = QDir::currentPath();
}

void StatementTest::cleanup()
{
    QDir::setCurrent(m_home);
    Clock::set({});
}

std::unique_ptr<TempDatabase> StatementTest::database()
{
    auto t = TempDatabase::workingFolder();
    if (t)
        addOrders(*t);
    return t;
}

#define DATABASE(var)      \
    auto var = database(); \
    if (!var)              \
        return;

// ---------------------------------------------------------------------------
// What was sent

void StatementTest::exportTwiceSendsNothingTwice()
{
    DATABASE(t);
    sendableLookAlike(*t);
    // P6 and P8 alone are completed and not sent; a saved one never goes.
    QVariantMap saved = order("S1", "30", QDate(2026, 3, 6), 10.0, QString());
    saved.insert("PRIZN_DK", "1");
    t->addDocument("PL", saved);
    QStringList sent = sentIds(*t) << "P6" << "P8";
    sent.sort();
    QString output, errors;
    QCOMPARE(runProgram(t->folder(), {"export-bank", "first.txt"}, &output, &errors), 0);
    QCOMPARE(numbersInFile(QDir(t->folder()).filePath("first.txt")), (QStringList{"16", "17"}));
    QVERIFY2(output.contains("Новых: 2\nПропущено как уже отправленные: 5\nС ошибками проверки: 0"), qPrintable(output));
    QCOMPARE(sentIds(*t), sent);

    // Again: nothing new, no file, the marks as they were.
    const QStringList marked = marks(*t);
    QCOMPARE(runProgram(t->folder(), {"export-bank", "second.txt"}, &output, &errors), 1);
    QVERIFY2(errors.contains("Нет новых документов для выгрузки: все выбранные (7) уже отправлены в банк"), qPrintable(errors));
    QVERIFY(!QFile::exists(QDir(t->folder()).filePath("second.txt")));
    QCOMPARE(marks(*t), marked);

    // A new order goes alone.
    t->addDocument("PL", order("N1", "31", QDate(2026, 3, 6), 20.0, QString()));
    QCOMPARE(runProgram(t->folder(), {"export-bank", "third.txt", "--all"}, &output, &errors), 0);
    QCOMPARE(numbersInFile(QDir(t->folder()).filePath("third.txt")), QStringList{"31"});
    QVERIFY2(output.contains("Выгружено документов: 1 из 8"), qPrintable(output));
}

void StatementTest::resendSendsThemAgain()
{
    DATABASE(t);
    Clock::set(QDateTime(QDate(2026, 3, 9), QTime(9, 30, 5)));
    const QString out = QDir(t->folder()).filePath("again.txt");
    QCOMPARE(ExportBankCommand({out, "--resend", "--id", "P1", "P6"}), 0);
    QCOMPARE(numbersInFile(out), (QStringList{"12", "16"}));
    // Both carry the moment of this file now; the others keep theirs.
    QCOMPARE(t->scalar("select SENT_AT from PL where ID='P1'").toString(), QStringLiteral("2026-03-09 09:30:05"));
    QCOMPARE(t->scalar("select SENT_AT from PL where ID='P6'").toString(), QStringLiteral("2026-03-09 09:30:05"));
    QCOMPARE(t->scalar("select SENT_AT from PL where ID='P2'").toString(), QStringLiteral("2026-03-02 10:00:00"));
    // Without --resend the same choice sends only what had not gone.
    QString output, errors;
    QCOMPARE(runProgram(t->folder(), {"export-bank", "none.txt", "--id", "P1", "P6"}, &output, &errors), 1);
    QVERIFY(!QFile::exists(QDir(t->folder()).filePath("none.txt")));
    QCOMPARE(runProgram(t->folder(), {"export-bank", "again2.txt", "--resend", "--archive"}, &output, &errors), 0);
    QCOMPARE(numbersInFile(QDir(t->folder()).filePath("again2.txt")), QStringList{"9"});
    QVERIFY2(output.contains("Новых: 0\nОтправлено повторно: 1\nПропущено как уже отправленные: 0"), qPrintable(output));
}

void StatementTest::failedWriteRecordsNothing_data()
{
    QTest::addColumn<QString>("out");
    QTest::addColumn<bool>("full");
    QTest::newRow("a folder that is not there") << "nowhere/out.txt" << false;
    QTest::newRow("a disk that fills up") << "out.txt" << true;
}

void StatementTest::failedWriteRecordsNothing()
{
    QFETCH(QString, out);
    QFETCH(bool, full);
    DATABASE(t);
    for (int i = 0; i < 20; ++i)
        t->addDocument("PL", order(QStringLiteral("F%1").arg(i), QString::number(100 + i), QDate(2026, 3, 6), 10.0 + i, QString()));
    const QStringList marked = marks(*t);
    const QStringList before = folderEntries(t->folder());
    int status = 0;
    {
        // Twenty orders take some 25 KB; the database file is written no further.
        std::unique_ptr<FileSizeLimit> limit = full ? std::make_unique<FileSizeLimit>(4096) : nullptr;
        status = ExportBankCommand({out, "--all"});
    }
    QCOMPARE(status, 1);
    QCOMPARE(marks(*t), marked);
    QCOMPARE(folderEntries(t->folder()), before);
}

void StatementTest::failedRecordLeavesNoFile()
{
    DATABASE(t);
    const QString out = t->writeFile("1c_to_kl.txt", "the file sent yesterday");
    const QStringList marked = marks(*t);
    const QStringList before = folderEntries(t->folder());
    FailingWrites::refuse(t->db(), "PL", "update");
    QString output, errors;
    const int status = runProgram(t->folder(), {"export-bank", "1c_to_kl.txt", "--all", "--resend"}, &output, &errors);
    FailingWrites::allow(t->db(), "PL");
    QCOMPARE(status, 1);
    QVERIFY2(errors.contains(FailingWrites::message()), qPrintable(errors));
    QFile file(out);
    QVERIFY(file.open(QIODevice::ReadOnly));
    QCOMPARE(file.readAll(), QByteArray("the file sent yesterday"));
    QCOMPARE(folderEntries(t->folder()), before);
    QCOMPARE(marks(*t), marked);
}

void StatementTest::twoComputersSendEachOrderOnce()
{
    DATABASE(t);
    sendableLookAlike(*t);
    for (int i = 0; i < 40; ++i)
        t->addDocument("PL", order(QStringLiteral("C%1").arg(i), QString::number(200 + i), QDate(2026, 3, 6), 10.0 + i, QString()));
    QProcess a, b;
    for (QProcess *p : {&a, &b}) {
        p->setWorkingDirectory(t->folder());
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.remove(QStringLiteral("DISPLAY"));
        p->setProcessEnvironment(env);
    }
    a.start(QStringLiteral(PAYORDERS_BINARY), {"export-bank", "a.txt", "--all"});
    b.start(QStringLiteral(PAYORDERS_BINARY), {"export-bank", "b.txt", "--all"});
    QVERIFY(a.waitForFinished(120000) && b.waitForFinished(120000));
    QStringList numbers;
    for (const QString name : {"a.txt", "b.txt"})
        if (QFile::exists(QDir(t->folder()).filePath(name)))
            numbers += numbersInFile(QDir(t->folder()).filePath(name));
    numbers.sort();
    QStringList expected{"16", "17"};
    for (int i = 0; i < 40; ++i)
        expected << QString::number(200 + i);
    expected.sort();
    // Each order in exactly one file, and recorded as sent.
    QCOMPARE(numbers, expected);
    QCOMPARE(t->scalar("select count(*) from PL where SENT_AT<>''").toInt(), 7 + 40);
}

void StatementTest::archiveMoveKeepsTheMarks()
{
    DATABASE(t);
    t->db().run("update PL set PAID_ON=? where ID='P1'", {t->db().dialect().toDb(ColumnKind::Date, QDate(2026, 3, 3))});
    const QString before = t->scalar("select SENT_AT from PL where ID='P1'").toString();
    QCOMPARE(MoveDocuments(t->db(), true, {"P1"}), 1);
    QCOMPARE(t->scalar("select SENT_AT from PL_A where ID='P1'").toString(), before);
    QCOMPARE(t->scalar("select PAID_ON from PL_A where ID='P1'").toDate(), QDate(2026, 3, 3));
    QCOMPARE(MoveDocuments(t->db(), false, {"P1", "P3"}), 2);
    QCOMPARE(t->scalar("select PAID_ON from PL where ID='P1'").toDate(), QDate(2026, 3, 3));
    QCOMPARE(t->scalar("select SENT_AT from PL where ID='P3'").toString(), QStringLiteral("2026-02-27 16:00:00"));
}

// ---------------------------------------------------------------------------
// What was paid

void StatementTest::marksExactlyTheDebitedOrders_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QString>("encoding");
    QTest::newRow("Windows") << encoded(statement()) << "Windows";
    QTest::newRow("DOS") << encoded(QString(statement()).replace("Кодировка=Windows", "Кодировка=DOS"), "IBM866") << "DOS";
    QTest::newRow("UTF-8") << encoded(QString(statement()).replace("Кодировка=Windows", "Кодировка=UTF-8"), "UTF-8") << "UTF-8";
    QTest::newRow("no code page named") << encoded(without(statement(), "Кодировка=Windows")) << "";
    QTest::newRow("lines ending in LF alone") << encoded(QString(statement()).replace("\r\n", "\n")) << "Windows";
}

void StatementTest::marksExactlyTheDebitedOrders()
{
    QFETCH(QByteArray, bytes);
    QFETCH(QString, encoding);
    DATABASE(t);
    const StatementImport r = ImportStatement(t->db(), t->writeFile("kl_to_1c.txt", bytes));
    QCOMPARE(paidOrders(*t), expectedPaid);
    QCOMPARE(r.encoding, encoding);
    QCOMPARE(r.from, QDate(2026, 3, 2));
    QCOMPARE(r.to, QDate(2026, 3, 6));
    QCOMPARE(r.accounts, QStringList{ours});
    QCOMPARE(numbersOf(r.paid.entries), (QStringList{"12", "13", "9"}));
    QCOMPARE(r.paid.entries.first().party, QStringLiteral("АО \"Лютик\""));
    QCOMPARE(r.paid.entries.first().when, QStringLiteral("03.03.2026"));
    QCOMPARE(r.alreadyPaid.count, 0);
    // The bank's fee: the program made no such order.
    QCOMPARE(r.unknownDebits.count, 1);
    const StatementEntry fee = r.unknownDebits.entries.first();
    QCOMPARE(fee.number, QStringLiteral("77"));
    QCOMPARE(fee.date, QDate(2026, 3, 4));
    QCOMPARE(fee.amount, 25000);
    QCOMPARE(fee.party, QStringLiteral("ПАО СБЕРБАНК"));
    QCOMPARE(r.credits.count, 2);
    QCOMPARE(r.credits.total, 1500000);
    // Sent on Monday, unpaid on Friday; Thursday's is not late yet.
    QCOMPARE(numbersOf(r.unpaid.entries), QStringList{"14"});
    QCOMPARE(r.unpaid.entries.first().when, QStringLiteral("02.03.2026 10:00"));
    QCOMPARE(r.balanceProblems, QStringList());
    QCOMPARE(r.uncheckedBalances, QStringList());
}

void StatementTest::reportOnTheCommandLine()
{
    DATABASE(t);
    t->writeFile("kl_to_1c.txt", encoded(statement()));
    QString output, errors;
    QCOMPARE(runProgram(t->folder(), {"import-statement", "kl_to_1c.txt"}, &output, &errors), 0);
    const QStringList expected = {
        "Выписка за 02.03.2026–06.03.2026 по счёту 40702810200000000001",
        "Отмечены оплаченными: 3",
        "  № 12 от 02.03.2026 на 1500,00 — АО \"Лютик\", списано 03.03.2026",
        "  № 13 от 02.03.2026 на 2500,50 — АО \"Лютик\", списано 03.03.2026",
        "  № 9 от 27.02.2026 на 700,00 — АО \"Лютик\", списано 02.03.2026",
        "Уже были отмечены оплаченными: 0",
        "Списания, которых нет в программе: 1 на сумму 250,00",
        "  № 77 от 04.03.2026 на 250,00 — ПАО СБЕРБАНК, списано 04.03.2026",
        "Поступления: 2 на сумму 15000,00",
        "Отправлены в банк более 3 банковских дней до конца выписки и не оплачены: 1",
        "  № 14 от 02.03.2026 на 900,00 — АО \"Лютик\", отправлен 02.03.2026 10:00",
        "Остатки и обороты выписки сходятся",
    };
    QCOMPARE(output.trimmed().split(QLatin1Char('\n')), expected);
    QCOMPARE(paidOrders(*t), expectedPaid);

    // A refusal says why and that nothing was marked.
    t->writeFile("cut.txt", encoded(without(statement(), "КонецФайла")));
    QCOMPARE(runProgram(t->folder(), {"import-statement", "cut.txt"}, &output, &errors), 1);
    QVERIFY2(errors.contains("Выписка оборвана: нет строки КонецФайла\nНичего не отмечено"), qPrintable(errors));
}

void StatementTest::secondImportChangesNothing()
{
    DATABASE(t);
    const QString path = t->writeFile("kl_to_1c.txt", encoded(statement()));
    ImportStatement(t->db(), path);
    const QStringList marked = marks(*t);
    const StatementImport again = ImportStatement(t->db(), path);
    QCOMPARE(marks(*t), marked);
    QCOMPARE(again.paid.count, 0);
    QCOMPARE(again.alreadyPaid.count, 3);
    QCOMPARE(numbersOf(again.alreadyPaid.entries), (QStringList{"12", "13", "9"}));
    QCOMPARE(again.unknownDebits.count, 1);
}

void StatementTest::refusedStatementChangesNothing_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QString>("why");
    const QString s = statement();
    const int secondDocument = lineOf(s, "Номер=13") - 1;
    const int firstDocument = lineOf(s, "Номер=00012") - 1;
    QTest::newRow("cut short inside a document")
        << encoded(s.left(s.indexOf("ПлательщикСчет", s.indexOf("Номер=13"))))
        << QStringLiteral("Выписка оборвана: секция строки %1 не закрыта и нет строки КонецФайла").arg(secondDocument);
    QTest::newRow("no КонецФайла") << encoded(without(s, "КонецФайла")) << "Выписка оборвана: нет строки КонецФайла";
    QTest::newRow("a document left open")
        << encoded(without(s, "КонецДокумента"))
        << QStringLiteral("Строка %1: «СекцияДокумент=Платежное поручение» внутри секции строки %2, которая не закрыта")
               .arg(secondDocument - 1)
               .arg(firstDocument);
    QTest::newRow("a document ended twice")
        << encoded(QString(s).replace("Оплата по счёту № 12 за товар\r\nКонецДокумента\r\n",
                                      "Оплата по счёту № 12 за товар\r\nКонецДокумента\r\nКонецДокумента\r\n"))
        << QStringLiteral("Строка %1: КонецДокумента без начала документа").arg(secondDocument);
    QTest::newRow("the account section left open")
        << encoded(without(s, "КонецРасчСчет"))
        << QStringLiteral("внутри секции строки %1").arg(lineOf(s, "СекцияРасчСчет"));
    QTest::newRow("an account of no payer of ours") << encoded(QString(s).replace(ours, "40702810900000000099"))
                                                    << "Счёта выписки нет в справочнике плательщиков: 40702810900000000099";
    QString noSection = s;
    noSection.remove(noSection.indexOf("СекцияРасчСчет"), noSection.indexOf("СекцияДокумент") - noSection.indexOf("СекцияРасчСчет"));
    QTest::newRow("no account section, as in a file to the bank") << encoded(noSection) << "нет ни одной секции счёта";
    QTest::newRow("an amount that is no number") << encoded(QString(s).replace("Сумма=2500.50", "Сумма=25OO.50"))
                                                 << QStringLiteral("Строка %1: сумма «25OO.50» не читается").arg(secondDocument + 3);
    QTest::newRow("an impossible day of debit") << encoded(QString(s).replace("ДатаСписано=04.03.2026", "ДатаСписано=31.02.2026"))
                                                << QStringLiteral("Строка %1: дата «31.02.2026» не читается").arg(lineOf(s, "ДатаСписано=04.03.2026"));
    QTest::newRow("a date of two-digit year") << encoded(QString(s).replace("Номер=13\r\nДата=02.03.2026", "Номер=13\r\nДата=02.03.26"))
                                              << QStringLiteral("Строка %1: дата «02.03.26» не читается").arg(secondDocument + 2);
    QTest::newRow("a date of year nought") << encoded(QString(s).replace("ДатаСписано=04.03.2026", "ДатаСписано=04.03.0000"))
                                           << QStringLiteral("Строка %1: дата «04.03.0000» не читается").arg(lineOf(s, "ДатаСписано=04.03.2026"));
    QTest::newRow("a document without its amount") << encoded(without(s, "Сумма=700"))
                                                   << QStringLiteral("Строка %1: в документе нет суммы").arg(lineOf(s, "Номер=9") - 1);
    QTest::newRow("not such a file at all") << encoded(QString(s).replace("1CClientBankExchange", "<?xml version=\"1.0\"?>"))
                                            << "первая строка не «1CClientBankExchange»";
    QTest::newRow("DOS named over Windows text") << encoded(QString(s).replace("Кодировка=Windows", "Кодировка=DOS"))
                                                 << "Строка 3: заголовок называет кодировку «DOS», а сама строка записана в Windows-1251";
    QTest::newRow("a code page not known") << encoded(QString(s).replace("Кодировка=Windows", "Кодировка=KOI8-R"))
                                           << "Строка 3: кодировка «KOI8-R» не знакома";
    QTest::newRow("text after the end") << encoded(s + "СекцияДокумент=Платежное поручение\r\n")
                                        << QStringLiteral("Строка %1: текст после строки КонецФайла").arg(lineOf(s, "КонецФайла") + 1);
    QTest::newRow("a line of no form") << encoded(QString(s).replace("Номер=9\r\n", "Номер=9\r\nАбракадабра\r\n"))
                                       << QStringLiteral("Строка %1: непонятная строка «Абракадабра»").arg(lineOf(s, "Номер=9") + 1);
    QTest::newRow("an empty file") << QByteArray() << "Файл выписки пуст";
}

void StatementTest::refusedStatementChangesNothing()
{
    QFETCH(QByteArray, bytes);
    QFETCH(QString, why);
    DATABASE(t);
    const QStringList marked = marks(*t);
    const QString path = t->writeFile("kl_to_1c.txt", bytes);
    try {
        ImportStatement(t->db(), path);
        QFAIL("the statement was taken");
    } catch (const AppError &error) {
        QVERIFY2(error.message().contains(why), qPrintable(error.message()));
    }
    QCOMPARE(marks(*t), marked);
    // The connection is fit for the next command.
    QCOMPARE(ImportStatement(t->db(), t->writeFile("good.txt", encoded(statement()))).paid.count, 3);
}

void StatementTest::sumsThatDisagreeAreReported_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QStringList>("problems");
    const QString s = statement();
    const QString section = QStringLiteral("Счёт 40702810200000000001, секция строки %1 (02.03.2026–06.03.2026)").arg(lineOf(s, "СекцияРасчСчет"));
    QTest::newRow("closing balance off by a kopeck")
        << encoded(QString(s).replace("КонечныйОстаток=110049.50", "КонечныйОстаток=110049.49"))
        << QStringList{section + ": начальный остаток 100000,00 + поступило 15000,00 − списано 4950,50 = 110049,50, "
                                 "а конечный остаток 110049,49"};
    QString noFee = s;
    noFee.remove(noFee.indexOf("СекцияДокумент=Банковский ордер"),
                 noFee.indexOf("СекцияДокумент=Платежное поручение\r\nНомер=501") - noFee.indexOf("СекцияДокумент=Банковский ордер"));
    QTest::newRow("a debit missing from the documents")
        << encoded(noFee) << QStringList{"Счёт 40702810200000000001: списано по секциям счёта 4950,50, а по документам 4700,50"};
}

void StatementTest::sumsThatDisagreeAreReported()
{
    QFETCH(QByteArray, bytes);
    QFETCH(QStringList, problems);
    DATABASE(t);
    const StatementImport r = ImportStatement(t->db(), t->writeFile("kl_to_1c.txt", bytes));
    QCOMPARE(r.balanceProblems, problems);
    // Said, not hidden: the report names them; the debits themselves still mark their orders.
    const QStringList report = StatementReport(r, 10);
    QVERIFY(report.contains("Остатки и обороты выписки НЕ сходятся:"));
    QVERIFY(report.contains("  " + problems.first()));
    QCOMPARE(paidOrders(*t), expectedPaid);
}

void StatementTest::twoComputersMarkEachOrderOnce()
{
    DATABASE(t);
    t->writeFile("kl_to_1c.txt", encoded(statement()));
    QProcess a, b;
    for (QProcess *p : {&a, &b}) {
        p->setWorkingDirectory(t->folder());
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.remove(QStringLiteral("DISPLAY"));
        p->setProcessEnvironment(env);
    }
    a.start(QStringLiteral(PAYORDERS_BINARY), {"import-statement", "kl_to_1c.txt"});
    b.start(QStringLiteral(PAYORDERS_BINARY), {"import-statement", "kl_to_1c.txt"});
    QVERIFY(a.waitForFinished(120000) && b.waitForFinished(120000));
    QCOMPARE(a.exitCode(), 0);
    QCOMPARE(b.exitCode(), 0);
    const QString both = QString::fromUtf8(a.readAllStandardOutput()) + QString::fromUtf8(b.readAllStandardOutput());
    // One marked the three, the other found them marked.
    QVERIFY2(both.contains("Отмечены оплаченными: 3") && both.contains("Отмечены оплаченными: 0"), qPrintable(both));
    QVERIFY2(both.contains("Уже были отмечены оплаченными: 3") && both.contains("Уже были отмечены оплаченными: 0"), qPrintable(both));
    QCOMPARE(paidOrders(*t), expectedPaid);
}

QTEST_GUILESS_MAIN(StatementTest)
#include "tst_statement.moc"
