// The day's loop with the bank through the real window, as an accountant goes it: the orders sent
// from the F2 menu, the bank's statement read from it, and the register showing where each stands.
#include "support/BankSamples.h"
#include "support/Engines.h"
#include "support/Keys.h"
#include "support/WindowFixture.h"

#include "directories/MenuPanel.h"
#include "register/RegisterModel.h"
#include "register/RegisterPage.h"
#include "store/Clock.h"

#include <QDir>
#include <QFile>
#include <QLabel>
#include <QSqlQuery>
#include <QStackedWidget>
#include <QStringEncoder>
#include <QTableView>
#include <QTest>

#include <memory>

namespace {

const QString ours = QStringLiteral("40702810200000000001");
const QString sendEntry = QStringLiteral("ВЫГРУЗКА В БАНК");
const QString statementEntry = QStringLiteral("ЗАГРУЗКА ВЫПИСКИ БАНКА");
const QString sentNotPaidEntry = QStringLiteral("ОТПРАВЛЕННЫЕ, НЕ ОПЛАЧЕННЫЕ");
const QString sendCaption = QStringLiteral("Выгрузка в банк");
constexpr int bankColumn = 9;

// Four completed orders of the payer's account ours, one saved early; the account in the payer directory.
void addDocuments(TempDatabase &d)
{
    d.db().run(QStringLiteral("insert into S_PLAT (ID,SCHET,BIK,NAME1) values (?,?,?,?)"),
               {QStringLiteral("PAYER2"), ours, QStringLiteral("044525225"), QStringLiteral("ООО \"Ромашка\"")});
    using BankSamples::order;
    d.addDocument("PL", order("G1", "101", QDate(2026, 12, 9)));
    d.addDocument("PL", BankSamples::taxOrder("T1", "102", QDate(2026, 12, 8)));
    d.addDocument("PL", order("G2", "103", QDate(2026, 12, 7)));
    d.addDocument("PL", order("G3", "104", QDate(2026, 12, 4)));
    QVariantMap saved = order("S1", "105", QDate(2026, 12, 3));
    saved.insert("PRIZN_DK", "1");
    d.addDocument("PL", saved);
}

std::unique_ptr<WindowFixture> signedIn(const std::function<void(TempDatabase &)> &more = {})
{
    auto f = WindowFixture::signedInOver(QStringLiteral("1"), [&](TempDatabase &d) {
        addDocuments(d);
        if (more)
            more(d);
    });
    if (f)
        f->dialogs().log.clear();
    return f;
}

QString selectedId(MainWindow &w)
{
    return w.q1().recNo() < 0 ? QStringLiteral("no row") : w.q1().text(QStringLiteral("ID"));
}

bool selectRow(MainWindow &w, const QString &id)
{
    w.registerPage()->grid()->setFocus();
    for (int i = 0; i <= w.q1().recordCount() && selectedId(w) != id; ++i)
        Keys::press(Qt::Key_Down);
    return selectedId(w) == id;
}

void chooseFromMenu(const QString &entry)
{
    Keys::press(Qt::Key_F2);
    const int row = int(MenuPanel::entries().indexOf(entry));
    for (int i = 0; i < row; ++i)
        Keys::press(Qt::Key_Down);
    Keys::press(Qt::Key_Return);
}

// ID and the bank column's mark of every row the register shows, in its order.
QStringList bankMarks(MainWindow &w)
{
    QStringList rows;
    RegisterModel *model = w.registerPage()->model();
    for (int row = 0; row < model->rowCount(); ++row)
        rows << w.q1().valueAt(row, w.q1().columnIndex(QStringLiteral("ID"))).toString() + QLatin1Char(' ')
                    + model->cellText(row, bankColumn);
    return rows;
}

QString bankLine(MainWindow &w)
{
    return w.registerPage()->bankLine()->text();
}

// A statement as the bank's client program writes it, in Windows-1251: one account section with
// its balances and the given documents, each "kind|number|date|amount|payer's account|recipient's
// account|recipient|debited|credited".
QByteArray statement(const QString &from, const QString &to, const QStringList &balances, const QStringList &documents)
{
    QStringList lines = {"1CClientBankExchange", "ВерсияФормата=1.03", "Кодировка=Windows", "Отправитель=Банк", "Получатель=",
                         "ДатаНачала=" + from, "ДатаКонца=" + to, "РасчСчет=" + ours,
                         "СекцияРасчСчет", "ДатаНачала=" + from, "ДатаКонца=" + to, "РасчСчет=" + ours,
                         "НачальныйОстаток=" + balances.at(0), "ВсегоПоступило=" + balances.at(1),
                         "ВсегоСписано=" + balances.at(2), "КонечныйОстаток=" + balances.at(3), "КонецРасчСчет"};
    for (const QString &d : documents) {
        const QStringList f = d.split(QLatin1Char('|'));
        lines << "СекцияДокумент=" + f.at(0) << "Номер=" + f.at(1) << "Дата=" + f.at(2) << "Сумма=" + f.at(3)
              << "ПлательщикСчет=" + f.at(4) << "Плательщик=ООО \"Ромашка\"" << "ПолучательСчет=" + f.at(5)
              << "Получатель=" + f.at(6) << "ДатаСписано=" + f.at(7) << "ДатаПоступило=" + f.at(8) << "КонецДокумента";
    }
    lines << "КонецФайла";
    QStringEncoder encoder("windows-1251");
    return encoder.encode(lines.join(QStringLiteral("\r\n")) + QStringLiteral("\r\n"));
}

QByteArray statementOfNextWeek()
{
    const QString supplier = QStringLiteral("40702810000000000002");
    return statement("10.12.2026", "15.12.2026", {"1000000.00", "3000.00", "187599.00", "815401.00"},
                     {"Платежное поручение|101|09.12.2026|175000.00|" + ours + "|" + supplier + "|АО \"Лютик\"|10.12.2026|",
                      "Платежное поручение|0102|08.12.2026|12500.00|" + ours + "|03100643000000018500|Казначейство России|11.12.2026|",
                      "Банковский ордер|7|11.12.2026|99.00|" + ours + "|70601810000000000225|ПАО СБЕРБАНК|11.12.2026|",
                      "Платежное поручение|55|14.12.2026|3000.00|40702810900000000777|" + ours + "|ООО \"Ромашка\"||14.12.2026"});
}

QString messageOf(WindowFixture &f)
{
    const QStringList messages = f.dialogs().messages();
    return messages.isEmpty() ? QString() : messages.last();
}

} // namespace

class BankDayTest : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase_data();
    void cleanup();
    void sentThenPaid();
    void sendingAgainAsks_data();
    void sendingAgainAsks();
    void openingASentOrderWarns_data();
    void openingASentOrderWarns();
    void copyIsNeitherSentNorPaid();
    void refusedStatementSaysWhy_data();
    void refusedStatementSaysWhy();
};

void BankDayTest::initTestCase_data()
{
    Engines::addRows();
}

void BankDayTest::cleanup()
{
    Clock::set({});
}

void BankDayTest::sentThenPaid()
{
    auto f = signedIn();
    if (!f)
        return;
    MainWindow &w = f->window();
    Clock::set(QDateTime(QDate(2026, 12, 9), QTime(12, 0)));
    QCOMPARE(bankMarks(w), (QStringList{"G1 ", "T1 ", "G2 ", "G3 ", "S1 "}));
    QCOMPARE(bankLine(w), QStringLiteral("В банк не отправлен"));

    // F2, the bank, all of them.
    const QString out = QDir(f->data().folder()).filePath(QStringLiteral("1c_to_kl.txt"));
    f->dialogs().scopeAnswers.enqueue(Dialogs::Scope::All);
    f->dialogs().plainTextAnswers.enqueue(out);
    chooseFromMenu(sendEntry);
    QCOMPARE(messageOf(*f), QStringLiteral("Выгружено документов: 4 в %1\nНовых: 4\nПропущено как уже отправленные: 0\n"
                                           "С ошибками проверки: 0").arg(out));
    QCOMPARE(bankMarks(w), (QStringList{"G1 О", "T1 О", "G2 О", "G3 О", "S1 "}));
    QCOMPARE(selectedId(w), QStringLiteral("G1"));
    QCOMPARE(bankLine(w), QStringLiteral("Отправлен в банк 09.12.2026 12:00, банк ещё не оплатил"));
    QCOMPARE(focusName(), QStringLiteral("grid_m"));

    // Next week's statement debits two of them, one numbered with leading zeros, and the bank's fee.
    QFile file(QDir(f->data().folder()).filePath(QStringLiteral("kl_to_1c.txt")));
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(statementOfNextWeek());
    file.close();
    // Offered the statement's usual name in the working folder: Enter takes it.
    f->dialogs().plainTextAnswers.enqueue(file.fileName());
    chooseFromMenu(statementEntry);
    QVERIFY2(f->dialogs().log.contains("plain:Выписка банка|Файл выписки|" + file.fileName()), qPrintable(f->dialogs().log.join('\n')));
    const QString report = messageOf(*f);
    for (const QString &line : {QStringLiteral("Отмечены оплаченными: 2"),
                                QStringLiteral("  № 101 от 09.12.2026 на 175000,00 — АО \"Лютик\", списано 10.12.2026"),
                                QStringLiteral("Списания, которых нет в программе: 1 на сумму 99,00"),
                                QStringLiteral("  № 7 от 11.12.2026 на 99,00 — ПАО СБЕРБАНК, списано 11.12.2026"),
                                QStringLiteral("Поступления: 1 на сумму 3000,00"),
                                QStringLiteral("Отправлены в банк более 3 банковских дней до конца выписки и не оплачены: 2"),
                                QStringLiteral("  № 103 от 07.12.2026 на 175000,00 — АО \"Лютик\", отправлен 09.12.2026 12:00"),
                                QStringLiteral("  № 104 от 04.12.2026 на 175000,00 — АО \"Лютик\", отправлен 09.12.2026 12:00")})
        QVERIFY2(report.split(QLatin1Char('\n')).contains(line), qPrintable(line + QStringLiteral("\nnot in\n") + report));
    QCOMPARE(f->data().scalar(QStringLiteral("select PAID_ON from PL where ID='G1'")).toDate(), QDate(2026, 12, 10));
    QCOMPARE(f->data().scalar(QStringLiteral("select PAID_ON from PL where ID='T1'")).toDate(), QDate(2026, 12, 11));
    QCOMPARE(f->data().scalar(QStringLiteral("select count(*) from PL where PAID_ON is not null")).toInt(), 2);

    // The register shows it at once, the selection kept.
    QCOMPARE(bankMarks(w), (QStringList{"G1 ✔", "T1 ✔", "G2 О", "G3 О", "S1 "}));
    QCOMPARE(selectedId(w), QStringLiteral("G1"));
    QCOMPARE(bankLine(w), QStringLiteral("Отправлен в банк 09.12.2026 12:00, оплачен банком 10.12.2026"));
    QCOMPARE(focusName(), QStringLiteral("grid_m"));
    Keys::press(Qt::Key_Down);
    Keys::press(Qt::Key_Down);
    QCOMPARE(bankLine(w), QStringLiteral("Отправлен в банк 09.12.2026 12:00, банк ещё не оплатил"));

    // The orders still waiting for the bank, and all of them again with F9.
    chooseFromMenu(sentNotPaidEntry);
    QCOMPARE(bankMarks(w), (QStringList{"G2 О", "G3 О"}));
    QCOMPARE(focusName(), QStringLiteral("grid_m"));
    // A refresh keeps the list to them.
    Keys::press(Qt::Key_F11);
    QCOMPARE(bankMarks(w), (QStringList{"G2 О", "G3 О"}));
    Keys::press(Qt::Key_F9);
    QCOMPARE(w.q1().recordCount(), 5);
    // The Part's nine columns keep their widths; the bank's is narrow at the right end.
    QTableView *grid = w.registerPage()->grid();
    QCOMPARE(grid->columnWidth(bankColumn), 21);
    QCOMPARE(w.registerPage()->model()->headerData(bankColumn, Qt::Horizontal).toString(), QStringLiteral("Б"));
}

void BankDayTest::sendingAgainAsks_data()
{
    QTest::addColumn<bool>("again");
    QTest::newRow("No sends nothing") << false;
    QTest::newRow("Yes sends them again") << true;
}

void BankDayTest::sendingAgainAsks()
{
    QFETCH(bool, again);
    auto f = signedIn([](TempDatabase &d) {
        d.db().run(QStringLiteral("update PL set SENT_AT=? where ID in ('G1','G2','G3','T1')"), {QStringLiteral("2026-12-08 17:00:00")});
    });
    if (!f)
        return;
    const QString out = QDir(f->data().folder()).filePath(QStringLiteral("1c_to_kl.txt"));
    Clock::set(QDateTime(QDate(2026, 12, 9), QTime(12, 0)));
    f->dialogs().scopeAnswers.enqueue(Dialogs::Scope::All);
    f->dialogs().yesNoAnswers.enqueue(again);
    f->dialogs().plainTextAnswers.enqueue(out);
    chooseFromMenu(sendEntry);
    QCOMPARE(f->dialogs().log.value(1), QStringLiteral("yesno:%1|Из выбранных документов уже отправлены в банк: 4 из 4.\n"
                                                      "Отправить их ещё раз?").arg(sendCaption));
    if (!again) {
        QCOMPARE(f->dialogs().log.mid(2), QStringList{"message:Все выбранные документы уже отправлены в банк; файл не записан"});
        QVERIFY(!QFile::exists(out));
        QCOMPARE(f->data().scalar(QStringLiteral("select count(*) from PL where SENT_AT='2026-12-08 17:00:00'")).toInt(), 4);
        return;
    }
    QCOMPARE(messageOf(*f), QStringLiteral("Выгружено документов: 4 в %1\nНовых: 0\nОтправлено повторно: 4\n"
                                           "Пропущено как уже отправленные: 0\nС ошибками проверки: 0").arg(out));
    QCOMPARE(f->data().scalar(QStringLiteral("select count(*) from PL where SENT_AT='2026-12-09 12:00:00'")).toInt(), 4);
}

void BankDayTest::openingASentOrderWarns_data()
{
    QTest::addColumn<QString>("sentAt");
    QTest::addColumn<QString>("typed"); // into the number before Esc stores the order
    QTest::addColumn<QString>("after"); // SENT_AT then
    QTest::newRow("sent, left as it was") << "2026-12-08 17:00:00" << "" << "2026-12-08 17:00:00";
    QTest::newRow("sent, changed") << "2026-12-08 17:00:00" << "88" << "";
    QTest::newRow("not sent, changed") << "" << "88" << "";
}

void BankDayTest::openingASentOrderWarns()
{
    QFETCH(QString, sentAt);
    QFETCH(QString, typed);
    QFETCH(QString, after);
    auto f = signedIn([&](TempDatabase &d) {
        d.db().run(QStringLiteral("update PL set SENT_AT=? where ID='G2'"), {sentAt});
    });
    if (!f)
        return;
    MainWindow &w = f->window();
    QVERIFY(selectRow(w, QStringLiteral("G2")));
    Keys::press(Qt::Key_Return);
    QCOMPARE(w.pages()->currentWidget()->objectName(), QStringLiteral("new"));
    const QStringList warned = f->dialogs().messages();
    if (sentAt.isEmpty())
        QCOMPARE(warned, QStringList());
    else
        QCOMPARE(warned, QStringList{"Документ отправлен в банк 08.12.2026 17:00: у банка его копия.\n"
                                     "Если изменить документ, он уйдёт в банк заново при следующей выгрузке."});
    if (!typed.isEmpty())
        Keys::type(typed);
    Keys::press(Qt::Key_Escape);
    QCOMPARE(w.pages()->currentWidget()->objectName(), QStringLiteral("all"));
    QCOMPARE(f->data().scalar(QStringLiteral("select PRIZN_DK from PL where ID='G2'")).toString(), QStringLiteral("3"));
    QCOMPARE(f->data().scalar(QStringLiteral("select NOM from PL where ID='G2'")).toString(), typed.isEmpty() ? QStringLiteral("103") : typed);
    QCOMPARE(f->data().scalar(QStringLiteral("select SENT_AT from PL where ID='G2'")).toString(), after);
}

void BankDayTest::copyIsNeitherSentNorPaid()
{
    auto f = signedIn([](TempDatabase &d) {
        d.db().run(QStringLiteral("update PL set SENT_AT=?, PAID_ON=? where ID='G2'"),
                   {QStringLiteral("2026-12-08 17:00:00"), d.db().dialect().toDb(ColumnKind::Date, QDate(2026, 12, 9))});
    });
    if (!f)
        return;
    MainWindow &w = f->window();
    QVERIFY(selectRow(w, QStringLiteral("G2")));
    QCOMPARE(bankLine(w), QStringLiteral("Отправлен в банк 08.12.2026 17:00, оплачен банком 09.12.2026"));
    Keys::press(Qt::Key_F5);
    QCOMPARE(f->data().scalar(QStringLiteral("select count(*) from PL where NOM='103'")).toInt(), 2);
    QCOMPARE(f->data().scalar(QStringLiteral("select count(*) from PL where NOM='103' and (SENT_AT is null or SENT_AT='') "
                                             "and PAID_ON is null and ID<>'G2'")).toInt(),
             1);
    QCOMPARE(f->data().scalar(QStringLiteral("select SENT_AT from PL where ID='G2'")).toString(), QStringLiteral("2026-12-08 17:00:00"));
    // The copy is selected and shows itself as never sent.
    QVERIFY(selectedId(w) != QLatin1String("G2"));
    QCOMPARE(bankLine(w), QStringLiteral("В банк не отправлен"));
}

void BankDayTest::refusedStatementSaysWhy_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QString>("why");
    const QByteArray whole = statementOfNextWeek();
    QStringEncoder encoder("windows-1251");
    const QByteArray end = encoder.encode(QStringLiteral("КонецФайла"));
    QTest::newRow("cut short") << whole.left(whole.indexOf(end)) << "Выписка оборвана: нет строки КонецФайла";
    QTest::newRow("another firm's account")
        << QByteArray(whole).replace(ours.toLatin1(), "40702810900000000099")
        << "Счёта выписки нет в справочнике плательщиков: 40702810900000000099. Выписка не загружена";
}

void BankDayTest::refusedStatementSaysWhy()
{
    QFETCH(QByteArray, bytes);
    QFETCH(QString, why);
    auto f = signedIn([](TempDatabase &d) { d.db().run(QStringLiteral("update PL set SENT_AT='2026-12-09 12:00:00'")); });
    if (!f)
        return;
    QFile file(QDir(f->data().folder()).filePath(QStringLiteral("kl_to_1c.txt")));
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(bytes);
    file.close();
    f->dialogs().plainTextAnswers.enqueue(QStringLiteral("kl_to_1c.txt"));
    chooseFromMenu(statementEntry);
    QCOMPARE(f->dialogs().errors(), QStringList{why});
    QCOMPARE(f->dialogs().messages(), QStringList());
    QCOMPARE(f->data().scalar(QStringLiteral("select count(*) from PL where PAID_ON is not null")).toInt(), 0);
    QCOMPARE(bankMarks(f->window()), (QStringList{"G1 О", "T1 О", "G2 О", "G3 О", "S1 О"}));
    QCOMPARE(focusName(), QStringLiteral("grid_m"));
}

QTEST_MAIN(BankDayTest)
#include "tst_bankday.moc"
