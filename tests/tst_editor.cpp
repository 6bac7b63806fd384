#include "support/BankSamples.h"
#include "support/Engines.h"
#include "support/Keys.h"
#include "support/SessionFixture.h"
#include "support/WindowFixture.h"

#include "document/DocumentState.h"
#include "editor/DocumentEditing.h"
#include "editor/RecipientLookup.h"
#include "editor/EditorPage.h"
#include "editor/FieldOrder.h"
#include "widgets/CharacterLimit.h"
#include "money/AmountInWords.h"
#include "register/RegisterPage.h"
#include "store/Clock.h"
#include "store/Schema.h"

#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QSet>
#include <QSqlQuery>
#include <QStackedWidget>
#include <QTableView>
#include <QTest>

#include <functional>
#include <memory>

namespace {

const QDate today(2024, 3, 15);

QString pageName(WindowFixture &f)
{
    return f.window().pages()->currentWidget()->objectName();
}

QLineEdit *box(WindowFixture &f, const char *name)
{
    return qobject_cast<QLineEdit *>(f.window().editorPage()->control(QString::fromUtf8(name)));
}

QWidget *control(WindowFixture &f, const char *name)
{
    return f.window().editorPage()->control(QString::fromUtf8(name));
}

QLabel *label(WindowFixture &f, const char *name)
{
    return qobject_cast<QLabel *>(control(f, name));
}

// Presses a key n times on whatever has the focus.
void pressTimes(Qt::Key key, int n)
{
    for (int i = 0; i < n; ++i)
        Keys::press(key);
}

} // namespace

class EditorTest : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase_data();
    void init();
    void cleanup();

    void fieldOrderReachesEveryField();
    void fieldOrderEditsEveryColumnOnce();
    void fieldSteps_data();
    void fieldSteps();

    void pageHoldsTheForm();
    void newDocumentFromInsertToFinish();
    void leavingWithEscape_data();
    void leavingWithEscape();
    void finishStoresCompletedWhateverIsMissing();
    void keysMoveTheFocus_data();
    void keysMoveTheFocus();
    void tabMovesNothing();
    void pickListsChooseAndReturn();
    void simpleBranch_data();
    void simpleBranch();
    void taxBranchKeepsDetails();
    void autoAdvance_data();
    void autoAdvance();
    void purposeTypedStaysWhole_data();
    void purposeTypedStaysWhole();
    void characterTheBankLacksRefused_data();
    void characterTheBankLacksRefused();
    void finishingNamesEveryFailingRule_data();
    void finishingNamesEveryFailingRule();
    void priorityDigitReplacesAndMovesOn();
    void dateForms_data();
    void dateForms();
    void badDateKeepsEverything();
    void amountPairs_data();
    void amountPairs();
    void amountEntryEscapes();
    void amountBoxKeysOpenEntry_data();
    void amountBoxKeysOpenEntry();
    void vatLine_data();
    void vatLine();
    void vatLineErrorKeepsText();
    void failedStoreOnEscapeKeepsEditor();
    void wideValuesShowTheirStart();
    void storedValuesLongerThanTheirBoxesStayWhole_data();
    void storedValuesLongerThanTheirBoxesStayWhole();
    void typingCountsCharacters_data();
    void typingCountsCharacters();
    void failedFinalStoreKeepsEditor();
    void deletedElsewhereOffersAWayOut_data();
    void deletedElsewhereOffersAWayOut();

    void accountCheck_data();
    void accountCheck();
    void knownAccountFillsRecipient();
    void knownAccountWithUnknownBank();
    void unknownAccountKeepsRecipient();
    void newAccountJoinsDirectoryOnce();
    void unknownBikStays_data();
    void unknownBikStays();
    void pickFromDirectory_data();
    void pickFromDirectory();
    void f2PicksFromTheDirectory_data();
    void f2PicksFromTheDirectory();
    void escapeFromTheDirectoryReturnsToTheAccount();

    // The same rules called without the window.
    void recipientByAccountRule_data();
    void recipientByAccountRule();
    void confirmedBankRemembersTheRecipientOnce();
    void confirmedDateIsTheUsersLastDate();
    void leavingDecidesTheState_data();
    void leavingDecidesTheState();
    void leavingADocumentChangedElsewhereStays();

private:
    // Signed in as user 1 over a register of one completed document D1; prepare
    // runs on the database before sign-in.
    std::unique_ptr<WindowFixture> signedIn(const std::function<void(TempDatabase &)> &prepare = {});
    // Insert in the register; the editor is shown on the new document.
    bool startNew(WindowFixture &f);
    // Enter on D1; the editor is shown on it.
    bool openD1(WindowFixture &f);
    // From the number field to a field by the keys a user presses.
    void walkTo(const QString &target);
};

void EditorTest::initTestCase_data()
{
    Engines::addRows();
}

void EditorTest::init()
{
    Clock::set(QDateTime(today, QTime(10, 0)));
}

void EditorTest::cleanup()
{
    Clock::set(QDateTime());
}

std::unique_ptr<WindowFixture> EditorTest::signedIn(const std::function<void(TempDatabase &)> &prepare)
{
    return WindowFixture::signedInOver(QStringLiteral("1"), [&](TempDatabase &d) {
        d.addDocument(QStringLiteral("PL"),
                      {{"ID", QStringLiteral("D1")}, {"NOM", QStringLiteral("5")}, {"DATE", QDate(2024, 3, 1)},
                       {"S", 1180.0}, {"NAME_POL1", QStringLiteral("ООО Ромашка")}, {"NDS", QStringLiteral("0")},
                       {"OCHER_PL", QStringLiteral("5")}, {"VID_OP", QStringLiteral("01")},
                       {"VID_PLAT", QStringLiteral("1")}, {"NALOG", false}, {"LOGIN", QStringLiteral("1")},
                       {"PRIZN_DK", QStringLiteral("3")}, {"SCH_KT", QStringLiteral("40702810000000000001")},
                       {"MFOBANKPOL", QStringLiteral("044525225")}});
        if (prepare)
            prepare(d);
    });
}

bool EditorTest::startNew(WindowFixture &f)
{
    Keys::press(Qt::Key_Insert);
    return pageName(f) == QLatin1String("new") && focusName() == QLatin1String("edit_nom");
}

bool EditorTest::openD1(WindowFixture &f)
{
    if (!f.window().q1().find(QStringLiteral("ID"), QStringLiteral("D1")))
        return false;
    f.window().registerPage()->enter();
    Keys::press(Qt::Key_Return);
    return pageName(f) == QLatin1String("new") && focusName() == QLatin1String("edit_nom");
}

void EditorTest::walkTo(const QString &target)
{
    // Enter through the fields; the pick lists and the amount take Enter as they are.
    for (int i = 0; i < 40 && focusName() != target; ++i) {
        if (focusName() == QLatin1String("e_s2") || focusName() == QLatin1String("e_s3"))
            Keys::type(QStringLiteral("1,00"));
        else
            Keys::press(Qt::Key_Return);
    }
}

// ---------------------------------------------------------------------------
// The field order as data

void EditorTest::fieldOrderReachesEveryField()
{
    QSet<QString> reached = {QStringLiteral("edit_nom")};
    QStringList todo = {QStringLiteral("edit_nom")};
    while (!todo.isEmpty()) {
        const QString from = todo.takeFirst();
        for (FieldKey key : {FieldKey::Enter, FieldKey::Down, FieldKey::Up, FieldKey::Esc}) {
            QString to = QString::fromUtf8(fieldStepFor(from, key).to);
            if (to.isEmpty())
                continue;
            if (to == QLatin1String(MoveToAmount)) {
                todo << QStringLiteral("edit_s") << QStringLiteral("e_s2");
                reached << QStringLiteral("edit_s") << QStringLiteral("e_s2");
                continue;
            }
            if (const char *list = pickListOf(to))
                to = QString::fromUtf8(list);
            if (!reached.contains(to)) {
                reached << to;
                todo << to;
            }
        }
    }
    for (const FieldRow &row : fieldOrder())
        QVERIFY2(reached.contains(QString::fromUtf8(row.control)), row.control);
}

void EditorTest::fieldOrderEditsEveryColumnOnce()
{
    const QStringList edited = {"NOM", "VID_PLAT", "NALOG", "SCH_KT", "INN_POL", "KPP_POL", "NAME_POL1",
                                "NAME_POL2", "NAME_POL3", "NAME_POL4", "MFOBANKPOL", "NAZNACH1", "NAZNACH2",
                                "NAZNACH3", "NAZNACH4", "NDS", "OCHER_PL", "VID_OP"};
    QStringList seen;
    for (const FieldRow &row : fieldOrder()) {
        if (!row.column)
            continue;
        const QString column = QString::fromUtf8(row.column);
        QVERIFY2(!seen.contains(column), row.column);
        seen << column;
        const ColumnDef *def = Schema::column(*Schema::table(QStringLiteral("PL")), column);
        QVERIFY2(def, row.column);
        // A limit above the column's width would advance on text the column cuts.
        if (def->kind == ColumnKind::Text)
            QVERIFY2(row.limit <= def->width, row.control);
    }
    seen.sort();
    QStringList expected = edited;
    expected.sort();
    QCOMPARE(seen, expected);
}

void EditorTest::fieldSteps_data()
{
    QTest::addColumn<QString>("from");
    QTest::addColumn<int>("key");
    QTest::addColumn<QString>("to"); // empty: the focus stays
    QTest::addColumn<int>("work");
    using W = FieldWork;
    const int E = int(FieldKey::Enter), D = int(FieldKey::Down), U = int(FieldKey::Up), X = int(FieldKey::Esc);
    QTest::newRow("Esc in the number leaves") << "edit_nom" << X << "" << int(W::LeaveUnfinished);
    QTest::newRow("Up in the number does nothing") << "edit_nom" << U << "" << int(W::None);
    QTest::newRow("Down in the date confirms") << "edit_date" << D << "edit_vid" << int(W::ConfirmDate);
    QTest::newRow("Esc in the date reads nothing") << "edit_date" << X << "edit_nom" << int(W::None);
    QTest::newRow("Up in l2 reopens l1") << "l2" << U << "edit_vid" << int(W::None);
    QTest::newRow("Enter in l2 goes to the amount") << "l2" << E << MoveToAmount << int(W::WriteTaxType);
    QTest::newRow("Up and Down in e_s3 do nothing") << "e_s3" << U << "" << int(W::None);
    QTest::newRow("Esc in e_s3 back to e_s2") << "e_s3" << X << "e_s2" << int(W::None);
    QTest::newRow("Down in dbe_pol4 to the BIK") << "dbe_pol4" << D << "DBE_bik" << int(W::None);
    QTest::newRow("Enter in a name line to the BIK") << "dbe_pol2" << E << "DBE_bik" << int(W::None);
    QTest::newRow("Up in dbe_pol1 stays") << "dbe_pol1" << U << "" << int(W::None);
    QTest::newRow("Esc in a name line to the KPP") << "dbe_pol3" << X << "DBE_kpp" << int(W::None);
    QTest::newRow("Down in DBE_naz4 to the payment kind") << "DBE_naz4" << D << "edit_vid" << int(W::None);
    QTest::newRow("Up in DBE_naz1 stays") << "DBE_naz1" << U << "" << int(W::None);
    QTest::newRow("Esc in a purpose line to the BIK") << "DBE_naz2" << X << "DBE_bik" << int(W::None);
    QTest::newRow("Enter in the BIK looks up the bank") << "DBE_bik" << E << "DBE_naz1" << int(W::BankLookup);
    QTest::newRow("Enter in the last field finishes") << "DBE_vid_oper" << E << "" << int(W::LeaveFinished);
    QTest::newRow("Down in the last field does nothing") << "DBE_vid_oper" << D << "" << int(W::None);
}

void EditorTest::fieldSteps()
{
    QFETCH(QString, from);
    QFETCH(int, key);
    QFETCH(QString, to);
    QFETCH(int, work);
    const FieldStep step = fieldStepFor(from, FieldKey(key));
    QCOMPARE(QString::fromUtf8(step.to), to);
    QCOMPARE(int(step.work), work);
}

// ---------------------------------------------------------------------------
// The page and the road of a new document

void EditorTest::pageHoldsTheForm()
{
    SIGNED_IN(f);
    QVERIFY(startNew(*f));
    EditorPage *page = f->window().editorPage();
    for (const char *name : {"edit_nom", "edit_date", "edit_vid", "edit_nalog", "edit_s", "DBEdit11", "DBEdit6",
                             "DBEdit1", "DBMemo2", "dbe_pol1", "DBE_SCH_KT", "DBE_inn", "DBE_kpp", "DBE_bik",
                             "DBE_k_s", "DBMemo4", "DBE_naz1", "DBE_naz4", "DBEdit17", "l_not2", "DBE_nds",
                             "DBE_o_p", "DBE_vid_oper", "DBEdit2", "DBEdit37", "Memo4", "Panel_s", "e_s2", "e_s3",
                             "l1", "l2", "Panel3"})
        QVERIFY2(page->findChild<QWidget *>(QString::fromUtf8(name)), name);
    // Laid out like the paper form: the number left of the date, the payer above the
    // recipient, the purpose below them, the help at the foot.
    auto geometry = [&](const char *name) { return control(*f, name)->geometry(); };
    QVERIFY(geometry("edit_nom").right() < geometry("edit_date").left());
    QVERIFY(geometry("edit_date").right() < geometry("edit_vid").left());
    QVERIFY(geometry("DBEdit11").bottom() < geometry("dbe_pol1").top());
    QVERIFY(geometry("dbe_pol4").bottom() < geometry("DBE_naz1").top());
    QVERIFY(geometry("DBE_SCH_KT").left() > geometry("dbe_pol1").right());
    QVERIFY(geometry("DBE_naz4").bottom() < geometry("DBEdit2").top());
    QVERIFY(geometry("Memo4").bottom() >= page->height() - 2);
    QCOMPARE(qobject_cast<QListWidget *>(control(*f, "l1"))->count(), 4);
    QVERIFY(control(*f, "Panel_s")->isHidden());
    QVERIFY(!control(*f, "DBE_k_s")->isEnabled());
    QVERIFY(box(*f, "edit_s")->isReadOnly());
}

void EditorTest::newDocumentFromInsertToFinish()
{
    SIGNED_IN(f);
    QVERIFY(startNew(*f));
    QCOMPARE(box(*f, "edit_nom")->text(), QStringLiteral("101"));
    QCOMPARE(box(*f, "edit_date")->text(), QStringLiteral("15.03.24"));
    QCOMPARE(f->data().scalar(QStringLiteral("select P1 from PARAM where PAS='1'")).toString(), QStringLiteral("102"));
    // Not stored until the editor is left.
    QCOMPARE(f->data().scalar(QStringLiteral("select count(*) from PL")).toInt(), 1);

    Keys::type(QStringLiteral("77"));
    Keys::press(Qt::Key_Return);
    QCOMPARE(focusName(), QStringLiteral("edit_date"));
    Keys::type(QStringLiteral("01.02.24")); // the eighth character confirms
    QCOMPARE(focusName(), QStringLiteral("l1"));
    QCOMPARE(f->data().scalar(QStringLiteral("select P2 from PARAM where PAS='1'")).toString(), QStringLiteral("01.02.24"));
    Keys::press(Qt::Key_Right);
    Keys::press(Qt::Key_Return);
    QCOMPARE(box(*f, "edit_vid")->text(), QStringLiteral("Почтой"));
    QCOMPARE(focusName(), QStringLiteral("l2"));
    Keys::press(Qt::Key_Return); // ПРОСТ, and no amount yet
    QCOMPARE(focusName(), QStringLiteral("e_s2"));
    Keys::type(QStringLiteral("1180,00"));
    QCOMPARE(focusName(), QStringLiteral("e_s3"));
    Keys::type(QStringLiteral("1180,00"));
    QCOMPARE(focusName(), QStringLiteral("DBE_SCH_KT"));
    QCOMPARE(box(*f, "edit_s")->text(), QStringLiteral("1180,00"));
    QVERIFY(control(*f, "Panel_s")->isHidden());
    Keys::type(QStringLiteral("40702810900000001234"));
    QCOMPARE(focusName(), QStringLiteral("DBE_inn"));
    Keys::type(QStringLiteral("7707083893"));
    Keys::press(Qt::Key_Return);
    Keys::type(QStringLiteral("773601001"));
    QCOMPARE(focusName(), QStringLiteral("dbe_pol1"));
    Keys::type(QStringLiteral("ООО \"Ромашка\""));
    Keys::press(Qt::Key_Return);
    QCOMPARE(focusName(), QStringLiteral("DBE_bik"));
    Keys::type(QStringLiteral("044525225"));
    QCOMPARE(focusName(), QStringLiteral("DBE_naz1"));
    Keys::type(QStringLiteral("Оплата по счёту 15"));
    Keys::press(Qt::Key_Return);
    QCOMPARE(focusName(), QStringLiteral("DBE_nds"));
    Keys::type(QStringLiteral("18"));
    QCOMPARE(focusName(), QStringLiteral("DBE_o_p"));
    QCOMPARE(box(*f, "DBEdit17")->text(), QStringLiteral("НДС 18% 180-00."));
    Keys::type(QStringLiteral("3"));
    QCOMPARE(focusName(), QStringLiteral("DBE_vid_oper"));
    Keys::press(Qt::Key_Return);

    QCOMPARE(pageName(*f), QStringLiteral("all"));
    QCOMPARE(focusName(), QStringLiteral("grid_m"));
    QCOMPARE(f->data().scalar(QStringLiteral("select count(*) from PL")).toInt(), 2);
    QSqlQuery q = f->data().db().run(QStringLiteral(
        "select PRIZN_DK, DATE, S, PER1, VID_PLAT, NALOG, SCH_KT, INN_POL, KPP_POL, NAME_POL1, MFOBANKPOL, NAZNACH1, "
        "NDS, NAZNACH5, OCHER_PL, VID_OP, LOGIN, NAME_PL1, MFOBANK_PL, BANK_PL1 from PL where NOM='77'"));
    QVERIFY(q.next());
    QCOMPARE(q.value(0).toString(), QStringLiteral("3"));
    QCOMPARE(q.value(1).toDate(), QDate(2024, 2, 1));
    QCOMPARE(q.value(2).toDouble(), 1180.0);
    QCOMPARE(q.value(3).toString(), AmountInWords(11800000));
    QCOMPARE(q.value(4).toString(), QStringLiteral("2"));
    QVERIFY(!q.value(5).toBool());
    QCOMPARE(q.value(6).toString(), QStringLiteral("40702810900000001234"));
    QCOMPARE(q.value(7).toString(), QStringLiteral("7707083893"));
    QCOMPARE(q.value(8).toString(), QStringLiteral("773601001"));
    QCOMPARE(q.value(9).toString(), QStringLiteral("ООО \"Ромашка\""));
    QCOMPARE(q.value(10).toString(), QStringLiteral("044525225"));
    QCOMPARE(q.value(11).toString(), QStringLiteral("Оплата по счёту 15"));
    QCOMPARE(q.value(12).toString(), QStringLiteral("18"));
    QCOMPARE(q.value(13).toString(), QStringLiteral("НДС 18% 180-00."));
    QCOMPARE(q.value(14).toString(), QStringLiteral("3"));
    QCOMPARE(q.value(15).toString(), QStringLiteral("01"));
    QCOMPARE(q.value(16).toString(), QStringLiteral("1"));
    QVERIFY(!q.value(17).toString().isEmpty());
    QVERIFY(!q.value(18).toString().isEmpty());
    QVERIFY(!q.value(19).toString().isEmpty());
    // The register lists the new document, selected.
    QCOMPARE(f->window().q1().text(QStringLiteral("NOM")), QStringLiteral("77"));
}

void EditorTest::leavingWithEscape_data()
{
    QTest::addColumn<QString>("opened"); // "new", or the state D1 is opened from
    QTest::addColumn<QString>("stored");
    QTest::newRow("new document") << "new" << "1";
    QTest::newRow("opened from 3") << "3" << "3";
    QTest::newRow("opened from 1") << "1" << "1";
}

void EditorTest::leavingWithEscape()
{
    QFETCH(QString, opened);
    QFETCH(QString, stored);
    SIGNED_IN(f, [&](TempDatabase &d) {
        if (opened != QLatin1String("new"))
            d.db().run(QStringLiteral("update PL set PRIZN_DK=? where ID='D1'"), {opened});
    });
    if (opened == QLatin1String("new"))
        QVERIFY(startNew(*f));
    else
        QVERIFY(openD1(*f));
    Keys::type(QStringLiteral("88"));
    Keys::press(Qt::Key_Escape);
    QCOMPARE(pageName(*f), QStringLiteral("all"));
    QCOMPARE(focusName(), QStringLiteral("grid_m"));
    QCOMPARE(f->data().scalar(QStringLiteral("select PRIZN_DK from PL where NOM='88'")).toString(), stored);
    QCOMPARE(f->data().scalar(QStringLiteral("select count(*) from PL")).toInt(), opened == QLatin1String("new") ? 2 : 1);
}

void EditorTest::finishStoresCompletedWhateverIsMissing()
{
    SIGNED_IN(f);
    QVERIFY(startNew(*f));
    // The keys lead through the account and BIK checks; the mouse goes straight there.
    QTest::mouseClick(control(*f, "DBE_vid_oper"), Qt::LeftButton);
    QCOMPARE(focusName(), QStringLiteral("DBE_vid_oper"));
    Keys::press(Qt::Key_Return);
    QCOMPARE(pageName(*f), QStringLiteral("all"));
    QCOMPARE(f->data().scalar(QStringLiteral("select PRIZN_DK from PL where NOM='101'")).toString(), QStringLiteral("3"));
}

void EditorTest::keysMoveTheFocus_data()
{
    QTest::addColumn<QString>("from");
    QTest::addColumn<int>("key");
    QTest::addColumn<QString>("to");
    QTest::newRow("Down in dbe_pol4") << "dbe_pol4" << int(Qt::Key_Down) << "DBE_bik";
    QTest::newRow("Down in DBE_naz4 opens l1") << "DBE_naz4" << int(Qt::Key_Down) << "l1";
    QTest::newRow("Up in dbe_pol1") << "dbe_pol1" << int(Qt::Key_Up) << "dbe_pol1";
    QTest::newRow("Up in DBE_naz1") << "DBE_naz1" << int(Qt::Key_Up) << "DBE_naz1";
    QTest::newRow("Up in DBE_naz3") << "DBE_naz3" << int(Qt::Key_Up) << "DBE_naz2";
    QTest::newRow("Esc in DBE_naz3") << "DBE_naz3" << int(Qt::Key_Escape) << "DBE_bik";
    QTest::newRow("Esc in dbe_pol2") << "dbe_pol2" << int(Qt::Key_Escape) << "DBE_kpp";
    QTest::newRow("Up in the account") << "DBE_SCH_KT" << int(Qt::Key_Up) << "edit_s";
    QTest::newRow("Esc in the amount box opens l2") << "edit_s" << int(Qt::Key_Escape) << "l2";
    QTest::newRow("Up in the VAT rate") << "DBE_nds" << int(Qt::Key_Up) << "DBE_naz1";
    QTest::newRow("Up in the last field") << "DBE_vid_oper" << int(Qt::Key_Up) << "DBE_vid_oper";
    QTest::newRow("Down in the last field") << "DBE_vid_oper" << int(Qt::Key_Down) << "DBE_vid_oper";
    QTest::newRow("Esc in the last field") << "DBE_vid_oper" << int(Qt::Key_Escape) << "DBE_o_p";
    QTest::newRow("Up in the number") << "edit_nom" << int(Qt::Key_Up) << "edit_nom";
}

void EditorTest::keysMoveTheFocus()
{
    QFETCH(QString, from);
    QFETCH(int, key);
    QFETCH(QString, to);
    SIGNED_IN(f);
    QVERIFY(openD1(*f));
    // Down walks the purpose lines one by one, so go there line by line.
    if (from.startsWith(QLatin1String("DBE_naz"))) {
        walkTo(QStringLiteral("DBE_naz1"));
        pressTimes(Qt::Key_Down, from.right(1).toInt() - 1);
    } else if (from.startsWith(QLatin1String("dbe_pol"))) {
        walkTo(QStringLiteral("dbe_pol1"));
        pressTimes(Qt::Key_Down, from.right(1).toInt() - 1);
    } else {
        walkTo(from);
    }
    QCOMPARE(focusName(), from);
    Keys::press(Qt::Key(key));
    QCOMPARE(focusName(), to);
    QCOMPARE(pageName(*f), QStringLiteral("new"));
    if (to == QLatin1String("l1") || to == QLatin1String("l2"))
        QVERIFY(control(*f, qPrintable(to))->isVisible());
}

void EditorTest::tabMovesNothing()
{
    SIGNED_IN(f);
    QVERIFY(openD1(*f));
    for (const QString &field : {QStringLiteral("edit_nom"), QStringLiteral("DBE_SCH_KT"), QStringLiteral("DBE_naz1")}) {
        walkTo(field);
        Keys::press(Qt::Key_Tab);
        QCOMPARE(focusName(), field);
        Keys::press(Qt::Key_Backtab, Qt::ShiftModifier);
        QCOMPARE(focusName(), field);
    }
}

void EditorTest::pickListsChooseAndReturn()
{
    SIGNED_IN(f);
    QVERIFY(openD1(*f));
    walkTo(QStringLiteral("l1"));
    auto *l1 = qobject_cast<QListWidget *>(control(*f, "l1"));
    QCOMPARE(l1->currentRow(), 1); // VID_PLAT "1"
    Keys::press(Qt::Key_Right);
    Keys::press(Qt::Key_Right);
    Keys::press(Qt::Key_Escape); // back to the date, nothing written
    QCOMPARE(focusName(), QStringLiteral("edit_date"));
    QVERIFY(l1->isHidden());
    QCOMPARE(f->window().q1().text(QStringLiteral("VID_PLAT")), QStringLiteral("1"));
    Keys::press(Qt::Key_Return);
    QCOMPARE(focusName(), QStringLiteral("l1"));
    Keys::press(Qt::Key_Left);
    Keys::press(Qt::Key_Down); // Down writes as Enter does
    QCOMPARE(f->window().q1().text(QStringLiteral("VID_PLAT")), QStringLiteral("0"));
    QCOMPARE(focusName(), QStringLiteral("l2"));
    QVERIFY(l1->isHidden());
    Keys::press(Qt::Key_Up); // Up in l2 reopens l1
    QCOMPARE(focusName(), QStringLiteral("l1"));
    QVERIFY(control(*f, "l2")->isHidden());
    QCOMPARE(l1->currentRow(), 0);
}

void EditorTest::simpleBranch_data()
{
    QTest::addColumn<bool>("hasAmount");
    QTest::addColumn<QString>("focus");
    QTest::newRow("with an amount") << true << "edit_s";
    QTest::newRow("without an amount") << false << "e_s2";
}

void EditorTest::simpleBranch()
{
    QFETCH(bool, hasAmount);
    QFETCH(QString, focus);
    SIGNED_IN(f, [&](TempDatabase &d) {
        d.db().run(QStringLiteral("update PL set NALOG=?, P101_STATU='01', P104_KBK='18210102010011000110', "
                                  "P105_OKATO='45000000', P106_OSNOV='ТП', P107_PERIO='МС.03.2024', "
                                  "P108_N_DOC='0', P109_D_DOC='0', P110_TIP='0'"),
                   {d.db().dialect().toDb(ColumnKind::Logical, true)});
        if (!hasAmount)
            d.db().run(QStringLiteral("update PL set S=NULL"));
    });
    QVERIFY(openD1(*f));
    walkTo(QStringLiteral("l2"));
    QCOMPARE(qobject_cast<QListWidget *>(control(*f, "l2"))->currentRow(), 1);
    QCOMPARE(box(*f, "DBEdit2")->text(), QStringLiteral("18210102010011000110"));
    Keys::press(Qt::Key_Left); // ПРОСТ
    Keys::press(Qt::Key_Return);
    QCOMPARE(focusName(), focus);
    DataSet &doc = f->window().q1();
    QVERIFY(!doc.logical(QStringLiteral("NALOG")));
    for (const char *column : {"P101_STATU", "P104_KBK", "P105_OKATO", "P106_OSNOV", "P107_PERIO", "P108_N_DOC",
                               "P109_D_DOC", "P110_TIP"})
        QVERIFY2(doc.text(QString::fromUtf8(column)).isEmpty(), column);
    QVERIFY(box(*f, "DBEdit2")->text().isEmpty());
    QVERIFY(box(*f, "DBEdit1")->text().isEmpty());
}

void EditorTest::taxBranchKeepsDetails()
{
    SIGNED_IN(f, [](TempDatabase &d) { d.db().run(QStringLiteral("update PL set P104_KBK='18210102010011000110'")); });
    QVERIFY(openD1(*f));
    walkTo(QStringLiteral("l2"));
    Keys::press(Qt::Key_Right); // НАЛОГ
    Keys::press(Qt::Key_Return);
    QCOMPARE(focusName(), QStringLiteral("l3"));
    QVERIFY(control(*f, "Panel3")->isVisible());
    QVERIFY(f->window().q1().logical(QStringLiteral("NALOG")));
    QCOMPARE(f->window().q1().text(QStringLiteral("P104_KBK")), QStringLiteral("18210102010011000110"));
    QCOMPARE(box(*f, "edit_nalog")->text(), f->window().session().taxName(true));
}

void EditorTest::autoAdvance_data()
{
    QTest::addColumn<QString>("field");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("focus");
    QTest::newRow("twelfth digit of the INN") << "DBE_inn" << "770708389312" << "DBE_kpp";
    QTest::newRow("ten-digit INN waits") << "DBE_inn" << "7707083893" << "DBE_inn";
    QTest::newRow("twentieth digit of the account") << "DBE_SCH_KT" << "40702810900000001234" << "DBE_inn";
    QTest::newRow("ninth digit of the KPP") << "DBE_kpp" << "773601001" << "dbe_pol1";
    QTest::newRow("second digit of the VAT rate") << "DBE_nds" << "20" << "DBE_o_p";
    QTest::newRow("letters fill a name line but wait") << "dbe_pol1" << QString(30, QChar(u'Ж')) << "dbe_pol1";
    QTest::newRow("a digit at the limit of a name line")
        << "dbe_pol1" << QString(29, QChar(u'Ж')) + QLatin1Char('7') << "DBE_bik";
    // A purpose line goes on by itself only into the next purpose line, and only as typing goes on.
    QTest::newRow("a space at the limit of a purpose line waits")
        << "DBE_naz1" << QString(49, QChar(u'Ж')) + QLatin1Char(' ') << "DBE_naz1";
    QTest::newRow("a character beyond a full purpose line goes on into the next")
        << "DBE_naz1" << QString(50, QChar(u'Ж')) + QLatin1Char('1') << "DBE_naz2";
    QTest::newRow("fortieth character of the last purpose line waits")
        << "DBE_naz4" << QString(39, QChar(u'Ж')) + QLatin1Char('1') << "DBE_naz4";
    QTest::newRow("eighth character of the date") << "edit_date" << "01.02.24" << "l1";
    QTest::newRow("a short date waits") << "edit_date" << "1.2.24" << "edit_date";
}

void EditorTest::autoAdvance()
{
    QFETCH(QString, field);
    QFETCH(QString, typed);
    QFETCH(QString, focus);
    SIGNED_IN(f);
    QVERIFY(openD1(*f));
    if (field == QLatin1String("DBE_naz4")) {
        walkTo(QStringLiteral("DBE_naz1"));
        pressTimes(Qt::Key_Down, 3);
    } else {
        walkTo(field);
    }
    QCOMPARE(focusName(), field);
    Keys::type(typed);
    QCOMPARE(focusName(), focus);
}

void EditorTest::purposeTypedStaysWhole_data()
{
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QStringList>("lines"); // NAZNACH1 to NAZNACH4 as stored
    QTest::newRow("60 characters: the word that did not fit moves with it")
        << "Оплата по счету № 12345 от 01.12.2026 за канцелярские товары"
        << QStringList{"Оплата по счету № 12345 от 01.12.2026 за", "канцелярские товары", "", ""};
    QTest::newRow("a blank where the line is full")
        << "Оплата по договору поставки № 15 от 01.12.2026 ООО Ромашка"
        << QStringList{"Оплата по договору поставки № 15 от 01.12.2026", "ООО Ромашка", "", ""};
    QTest::newRow("the line ends in a blank")
        << "Оплата по договору поставки № 15 от 1.12.2026 ООО Ромашка"
        << QStringList{"Оплата по договору поставки № 15 от 1.12.2026 ООО", "Ромашка", "", ""};
    QTest::newRow("one word longer than a line breaks where it is full")
        << QString(60, QChar(u'Ж')) << QStringList{QString(50, QChar(u'Ж')), QString(10, QChar(u'Ж')), "", ""};
    QTest::newRow("all four lines full: the last refuses what is beyond it")
        << QString(191, QChar(u'Ж'))
        << QStringList{QString(50, QChar(u'Ж')), QString(50, QChar(u'Ж')), QString(50, QChar(u'Ж')), QString(40, QChar(u'Ж'))};
}

// A purpose typed by keys is stored whole over the purpose lines, and nothing of it lands in the
// VAT rate or anywhere else.
void EditorTest::purposeTypedStaysWhole()
{
    QFETCH(QString, typed);
    QFETCH(QStringList, lines);
    SIGNED_IN(f);
    QVERIFY(openD1(*f));
    walkTo(QStringLiteral("DBE_naz1"));
    QCOMPARE(focusName(), QStringLiteral("DBE_naz1"));
    Keys::type(typed);
    QVERIFY2(focusName().startsWith(QLatin1String("DBE_naz")), qPrintable(focusName()));
    Keys::press(Qt::Key_Return);
    QCOMPARE(focusName(), QStringLiteral("DBE_nds"));
    QCOMPARE(box(*f, "DBE_nds")->text(), QStringLiteral("0"));
    walkTo(QStringLiteral("DBE_vid_oper"));
    Keys::press(Qt::Key_Return);
    QCOMPARE(pageName(*f), QStringLiteral("all"));
    QSqlQuery q = f->data().db().run(
        QStringLiteral("select NAZNACH1, NAZNACH2, NAZNACH3, NAZNACH4, NDS, OCHER_PL, VID_OP from PL where ID='D1'"));
    QVERIFY(q.next());
    for (int n = 0; n < 4; ++n)
        QCOMPARE(q.value(n).toString(), lines.at(n));
    QCOMPARE(q.value(4).toString(), QStringLiteral("0"));
    QCOMPARE(q.value(5).toString(), QStringLiteral("5"));
    QCOMPARE(q.value(6).toString(), QStringLiteral("01"));
}

void EditorTest::characterTheBankLacksRefused_data()
{
    QTest::addColumn<QString>("field");
    QTest::addColumn<QString>("column");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("stored");
    QTest::addColumn<QString>("named"); // the character the message names
    QTest::newRow("rouble sign in the purpose") << "DBE_naz1" << "NAZNACH1" << "за 1000 ₽ и 5" << "за 1000  и 5" << "₽";
    QTest::newRow("Latvian letter in a name") << "dbe_pol1" << "NAME_POL1" << "SIA Rīga" << "SIA Rga" << "ī";
    QTest::newRow("emoji in the purpose") << "DBE_naz1" << "NAZNACH1" << "ок 😀" << "ок " << "😀";
    QTest::newRow("beyond a full line") << "DBE_naz1" << "NAZNACH1" << QString(50, QChar(u'Ж')) + "₽"
                                        << QString(50, QChar(u'Ж')) << "₽";
}

// A character Windows-1251 lacks never enters a box whose text goes to the bank; the page says which.
void EditorTest::characterTheBankLacksRefused()
{
    QFETCH(QString, field);
    QFETCH(QString, column);
    QFETCH(QString, typed);
    QFETCH(QString, stored);
    QFETCH(QString, named);
    SIGNED_IN(f);
    QVERIFY(openD1(*f));
    walkTo(field);
    QCOMPARE(focusName(), field);
    Keys::press(Qt::Key_Backspace);
    Keys::type(typed);
    QCOMPARE(focusName(), field);
    QVERIFY2(label(*f, "l_not2")->text().contains(QStringLiteral("«%1»").arg(named)), qPrintable(label(*f, "l_not2")->text()));
    QCOMPARE(box(*f, qPrintable(field))->text(), stored);
    walkTo(QStringLiteral("DBE_vid_oper"));
    // The message goes with the field.
    QVERIFY(label(*f, "l_not2")->text().isEmpty());
    Keys::press(Qt::Key_Return);
    QCOMPARE(f->data().scalar(QStringLiteral("select %1 from PL where ID='D1'").arg(column)).toString(), stored);
}

void EditorTest::finishingNamesEveryFailingRule_data()
{
    QTest::addColumn<QVariantMap>("changes"); // of an order that passes
    QTest::addColumn<QStringList>("named");   // the lines of the message; none when it passes
    QTest::newRow("an order that passes") << QVariantMap{} << QStringList{};
    QTest::newRow("two rules broken")
        << QVariantMap{{"OCHER_PL", "7"}, {"INN_PL", "7707083894"}}
        << QStringList{"Документ № 31 сохранён, но банк его не примет:", "Плательщик: ИНН 7707083894 неверен: не сходятся контрольные цифры",
                       "Поле 21 (очерёдность) «7» неверно: нужно цифра от 1 до 5"};
    QTest::newRow("a second order of the same number, date and account")
        << QVariantMap{{"NOM", "5"}, {"DATE", QDate(2024, 3, 1)}, {"SCH_DT", "40702810200000000001"}}
        << QStringList{"Документ № 5 сохранён, но банк его не примет:",
                       "Такой же номер, дата и счёт плательщика уже у другого документа: документ № 5 от 01.03.2024 (ID D1); банк не примет оба"};
}

// Enter on the last field stores the order as completed, whatever it holds, and says in one
// message every rule it breaks before the register comes back.
void EditorTest::finishingNamesEveryFailingRule()
{
    QFETCH(QVariantMap, changes);
    QFETCH(QStringList, named);
    SIGNED_IN(f, [&](TempDatabase &d) {
        d.db().run(QStringLiteral("update PL set SCH_DT='40702810200000000001' where ID='D1'"));
        QVariantMap order = BankSamples::order(QStringLiteral("E1"), QStringLiteral("31"), QDate(2024, 3, 10));
        order.insert(changes);
        d.addDocument(QStringLiteral("PL"), order);
    });
    QVERIFY(f->window().q1().find(QStringLiteral("ID"), QStringLiteral("E1")));
    f->window().registerPage()->enter();
    Keys::press(Qt::Key_Return);
    QCOMPARE(pageName(*f), QStringLiteral("new"));
    walkTo(QStringLiteral("DBE_vid_oper"));
    Keys::press(Qt::Key_Return);
    QCOMPARE(pageName(*f), QStringLiteral("all"));
    QCOMPARE(f->data().scalar(QStringLiteral("select PRIZN_DK from PL where ID='E1'")).toString(), QStringLiteral("3"));
    const QStringList messages = f->dialogs().messages();
    if (named.isEmpty()) {
        QVERIFY2(messages.isEmpty(), qPrintable(messages.join(QLatin1Char('\n'))));
        return;
    }
    QCOMPARE(messages.size(), 1);
    QVERIFY2(messages.first().split(QLatin1Char('\n')) == named, qPrintable(messages.first()));
}

void EditorTest::priorityDigitReplacesAndMovesOn()
{
    SIGNED_IN(f);
    QVERIFY(openD1(*f));
    walkTo(QStringLiteral("DBE_o_p"));
    QCOMPARE(box(*f, "DBE_o_p")->text(), QStringLiteral("5"));
    Keys::type(QStringLiteral("3"));
    QCOMPARE(focusName(), QStringLiteral("DBE_vid_oper"));
    QCOMPARE(box(*f, "DBE_o_p")->text(), QStringLiteral("3"));
    QCOMPARE(f->window().q1().text(QStringLiteral("OCHER_PL")), QStringLiteral("3"));
}

void EditorTest::dateForms_data()
{
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("shown");
    QTest::addColumn<QDate>("date");
    QTest::newRow("commas") << "01,02,05" << "01.02.05" << QDate(2005, 2, 1);
    QTest::newRow("short, with Enter") << "1.2.05" << "01.02.05" << QDate(2005, 2, 1);
    QTest::newRow("day and month") << "7.3" << "07.03.24" << QDate(2024, 3, 7);
    QTest::newRow("74 is last century") << "1.1.74" << "01.01.74" << QDate(1974, 1, 1);
    QTest::newRow("73 is this one") << "1.1.73" << "01.01.73" << QDate(2073, 1, 1);
    QTest::newRow("empty") << "" << "" << QDate();
}

void EditorTest::dateForms()
{
    QFETCH(QString, typed);
    QFETCH(QString, shown);
    QFETCH(QDate, date);
    SIGNED_IN(f);
    QVERIFY(openD1(*f));
    Keys::press(Qt::Key_Return);
    QCOMPARE(focusName(), QStringLiteral("edit_date"));
    Keys::press(Qt::Key_Backspace); // the date is selected on entry
    Keys::type(typed);
    if (focusName() == QLatin1String("edit_date"))
        Keys::press(Qt::Key_Return);
    QCOMPARE(focusName(), QStringLiteral("l1"));
    QCOMPARE(box(*f, "edit_date")->text(), shown);
    QCOMPARE(f->window().q1().date(QStringLiteral("DATE")), date);
    QCOMPARE(f->data().scalar(QStringLiteral("select P2 from PARAM where PAS='1'")).toString(), shown);
    QVERIFY(f->dialogs().errors().isEmpty());
}

void EditorTest::badDateKeepsEverything()
{
    SIGNED_IN(f);
    QVERIFY(openD1(*f));
    Keys::press(Qt::Key_Return);
    Keys::press(Qt::Key_Backspace);
    Keys::type(QStringLiteral("32.1.24"));
    Keys::press(Qt::Key_Return);
    QCOMPARE(f->dialogs().errors().size(), 1);
    QCOMPARE(focusName(), QStringLiteral("edit_date"));
    QCOMPARE(box(*f, "edit_date")->text(), QStringLiteral("32.1.24"));
    QCOMPARE(f->window().q1().date(QStringLiteral("DATE")), QDate(2024, 3, 1));
    QCOMPARE(f->data().scalar(QStringLiteral("select P2 from PARAM where PAS='1'")).toString(), QStringLiteral("15.03.24"));
    // Esc reads nothing and keeps what was typed.
    Keys::press(Qt::Key_Escape);
    QCOMPARE(focusName(), QStringLiteral("edit_nom"));
    QCOMPARE(box(*f, "edit_date")->text(), QStringLiteral("32.1.24"));
}

void EditorTest::amountPairs_data()
{
    QTest::addColumn<QString>("first");   // typed into e_s2; "\n" presses Enter
    QTest::addColumn<QString>("second");  // typed into e_s3
    QTest::addColumn<QString>("focus");   // where the focus ends
    QTest::addColumn<QString>("shown");   // edit_s afterwards
    QTest::addColumn<double>("amount");   // S afterwards
    QTest::newRow("equal, auto-advance") << "12,50" << "12,50" << "DBE_SCH_KT" << "12,50" << 12.5;
    QTest::newRow("points become commas") << "12.50" << "12.50" << "DBE_SCH_KT" << "12,50" << 12.5;
    QTest::newRow("whole, with Enter") << "1180\n" << "1180\n" << "DBE_SCH_KT" << "1180,00" << 1180.0;
    QTest::newRow("half a rouble") << "0,5\n" << "0,5\n" << "DBE_SCH_KT" << ",50" << 0.5;
    QTest::newRow("1500 and 1500,00 differ") << "1500\n" << "1500,00" << "e_s3" << "1180,00" << 1180.0;
    QTest::newRow("not a number") << "1-2\n" << "" << "e_s2" << "1180,00" << 1180.0;
    QTest::newRow("negative") << "-5\n" << "" << "e_s2" << "1180,00" << 1180.0;
    QTest::newRow("beyond the words") << "1e300\n" << "" << "e_s2" << "1180,00" << 1180.0;
    QTest::newRow("repetition not a number") << "15\n" << "1x\n" << "e_s3" << "1180,00" << 1180.0;
}

void EditorTest::amountPairs()
{
    QFETCH(QString, first);
    QFETCH(QString, second);
    QFETCH(QString, focus);
    QFETCH(QString, shown);
    QFETCH(double, amount);
    SIGNED_IN(f);
    QVERIFY(openD1(*f));
    walkTo(QStringLiteral("edit_s"));
    Keys::press(Qt::Key_Backspace); // opens the entry, empty
    QCOMPARE(focusName(), QStringLiteral("e_s2"));
    auto typeWithEnter = [](const QString &text) {
        const QStringList parts = text.split(QLatin1Char('\n'));
        for (int i = 0; i < parts.size(); ++i) {
            Keys::type(parts.at(i));
            if (i + 1 < parts.size())
                Keys::press(Qt::Key_Return);
        }
    };
    typeWithEnter(first);
    if (focusName() == QLatin1String("e_s3"))
        typeWithEnter(second);
    QCOMPARE(focusName(), focus);
    QCOMPARE(box(*f, "edit_s")->text(), shown);
    QCOMPARE(f->window().q1().number(QStringLiteral("S")), amount);
    if (focus == QLatin1String("DBE_SCH_KT")) {
        QCOMPARE(f->window().q1().text(QStringLiteral("PER1")), AmountInWords(qint64(amount * 10000)));
        QVERIFY(control(*f, "Panel_s")->isHidden());
    }
    if (QTest::currentDataTag() == QLatin1String("1500 and 1500,00 differ"))
        QCOMPARE(box(*f, "e_s3")->selectedText(), QStringLiteral("1500,00"));
    if (QTest::currentDataTag() == QLatin1String("not a number")
        || QTest::currentDataTag() == QLatin1String("repetition not a number"))
        QVERIFY(box(*f, "e_s2")->text().isEmpty());
    QVERIFY(f->dialogs().log.size() == 1); // no message, only the password prompt
}

void EditorTest::amountEntryEscapes()
{
    SIGNED_IN(f);
    QVERIFY(openD1(*f));
    walkTo(QStringLiteral("edit_s"));
    Keys::type(QStringLiteral("7"));
    QCOMPARE(focusName(), QStringLiteral("e_s2"));
    QCOMPARE(box(*f, "e_s2")->text(), QStringLiteral("7"));
    Keys::press(Qt::Key_Return);
    Keys::type(QStringLiteral("8"));
    Keys::press(Qt::Key_Escape); // back to the first entry, both kept
    QCOMPARE(focusName(), QStringLiteral("e_s2"));
    QCOMPARE(box(*f, "e_s2")->text(), QStringLiteral("7"));
    QCOMPARE(box(*f, "e_s3")->text(), QStringLiteral("8"));
    Keys::press(Qt::Key_Escape); // out to the payment type, the entry emptied
    QCOMPARE(focusName(), QStringLiteral("l2"));
    QVERIFY(control(*f, "Panel_s")->isHidden());
    QVERIFY(box(*f, "e_s2")->text().isEmpty());
    QVERIFY(box(*f, "e_s3")->text().isEmpty());
    QCOMPARE(f->window().q1().number(QStringLiteral("S")), 1180.0);
}

void EditorTest::amountBoxKeysOpenEntry_data()
{
    QTest::addColumn<int>("key");
    QTest::addColumn<QString>("text"); // e_s2 afterwards
    QTest::newRow("digit") << int(Qt::Key_4) << "4";
    QTest::newRow("comma") << int(Qt::Key_Comma) << "";
    QTest::newRow("period") << int(Qt::Key_Period) << "";
    QTest::newRow("slash") << int(Qt::Key_Slash) << "";
    QTest::newRow("Delete") << int(Qt::Key_Delete) << "";
}

void EditorTest::amountBoxKeysOpenEntry()
{
    QFETCH(int, key);
    QFETCH(QString, text);
    SIGNED_IN(f);
    QVERIFY(openD1(*f));
    walkTo(QStringLiteral("edit_s"));
    Keys::press(Qt::Key(key));
    QCOMPARE(focusName(), QStringLiteral("e_s2"));
    QVERIFY(control(*f, "Panel_s")->isVisible());
    QCOMPARE(box(*f, "e_s2")->text(), text);
    QCOMPARE(box(*f, "e_s2")->cursorPosition(), text.size());
    QCOMPARE(box(*f, "edit_s")->text(), QStringLiteral("1180,00"));
}

void EditorTest::vatLine_data()
{
    QTest::addColumn<QString>("rate");
    QTest::addColumn<double>("amount");
    QTest::addColumn<int>("leaveBy");
    QTest::addColumn<QString>("line");
    QTest::newRow("18 of 1180") << "18" << 1180.0 << int(Qt::Key_Return) << "НДС 18% 180-00.";
    QTest::newRow("20 of 1000") << "20" << 1000.0 << int(Qt::Key_Return) << "НДС 20% 166-67.";
    QTest::newRow("0 takes P5") << "0" << 1000.0 << int(Qt::Key_Return) << "без НДС.";
    QTest::newRow("00 is a rate") << "00" << 1000.0 << int(Qt::Key_Up) << "НДС 00% 0-00.";
    QTest::newRow("left with Esc") << "10" << 110.0 << int(Qt::Key_Escape) << "НДС 10% 10-00.";
}

void EditorTest::vatLine()
{
    QFETCH(QString, rate);
    QFETCH(double, amount);
    QFETCH(int, leaveBy);
    QFETCH(QString, line);
    SIGNED_IN(f, [&](TempDatabase &d) { d.db().run(QStringLiteral("update PL set S=?"), {amount}); });
    QVERIFY(openD1(*f));
    walkTo(QStringLiteral("DBE_nds"));
    Keys::press(Qt::Key_Backspace);
    Keys::type(rate);
    if (focusName() == QLatin1String("DBE_nds"))
        Keys::press(Qt::Key(leaveBy));
    QVERIFY(focusName() != QLatin1String("DBE_nds"));
    QCOMPARE(box(*f, "DBEdit17")->text(), line);
    QCOMPARE(f->window().q1().text(QStringLiteral("NAZNACH5")), line);
    QVERIFY(f->dialogs().errors().isEmpty());
}

void EditorTest::vatLineErrorKeepsText()
{
    SIGNED_IN(f, [](TempDatabase &d) { d.db().run(QStringLiteral("update PL set NAZNACH5='старая строка'")); });
    QVERIFY(openD1(*f));
    walkTo(QStringLiteral("DBE_nds"));
    Keys::press(Qt::Key_Backspace); // an empty rate cannot be worked out
    Keys::press(Qt::Key_Return);
    QCOMPARE(focusName(), QStringLiteral("DBE_o_p"));
    QCOMPARE(f->dialogs().errors().size(), 1);
    QCOMPARE(f->window().q1().text(QStringLiteral("NAZNACH5")), QStringLiteral("старая строка"));
}

void EditorTest::wideValuesShowTheirStart()
{
    const QString kbk = QStringLiteral("18210301000011000110");
    SIGNED_IN(f, [&](TempDatabase &d) {
        d.db().run(QStringLiteral("update PL set NALOG=?, P104_KBK=?, P105_OKATO='45381000' where ID='D1'"), {true, kbk});
    });
    QVERIFY(openD1(*f));
    QLineEdit *copy = box(*f, "DBEdit2");
    QCOMPARE(copy->text(), kbk);
    // Wider than its box, it shows its first digits, where the code begins.
    QVERIFY(copy->fontMetrics().horizontalAdvance(kbk) > copy->contentsRect().width());
    QCOMPARE(copy->cursorPosition(), 0);
}

void EditorTest::storedValuesLongerThanTheirBoxesStayWhole_data()
{
    QTest::addColumn<bool>("finish");
    QTest::newRow("opened and left with Esc") << false;
    QTest::newRow("walked through to the end") << true;
}

void EditorTest::storedValuesLongerThanTheirBoxesStayWhole()
{
    QFETCH(bool, finish);
    // The payer's lines hold 40 characters where the box takes 30 typed; the KPP column 10 where 9 are typed.
    const QString payer = QStringLiteral("Общество с ограниченной ответственностью");
    const QString kpp = QStringLiteral("7701000011");
    QCOMPARE(payer.size(), 40);
    SIGNED_IN(f, [&](TempDatabase &d) {
        d.db().run(QStringLiteral("update PL set NAME_PL1=?, NAME_PL4=?, KPP_POL=? where ID='D1'"), {payer, payer, kpp});
    });
    QVERIFY(openD1(*f));
    // Shown whole while editing.
    QCOMPARE(box(*f, "DBEdit11")->text(), payer);
    QCOMPARE(box(*f, "DBEdit12")->text(), payer);
    QCOMPARE(box(*f, "DBE_kpp")->text(), kpp);
    if (finish) {
        walkTo(QStringLiteral("DBE_vid_oper"));
        Keys::press(Qt::Key_Return);
    } else {
        Keys::press(Qt::Key_Escape);
    }
    QCOMPARE(pageName(*f), QStringLiteral("all"));
    QCOMPARE(f->data().scalar(QStringLiteral("select NAME_PL1 from PL where ID='D1'")).toString(), payer);
    QCOMPARE(f->data().scalar(QStringLiteral("select NAME_PL4 from PL where ID='D1'")).toString(), payer);
    QCOMPARE(f->data().scalar(QStringLiteral("select KPP_POL from PL where ID='D1'")).toString(), kpp);
}

// Typed into a box of 30 characters: `stored` in the editor's name line, whose text goes to the bank
// and takes no emoji; `limited` in a box with the same limit and no such rule.
void EditorTest::typingCountsCharacters_data()
{
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("stored");
    QTest::addColumn<QString>("limited");
    const QString letters29 = QString(29, QChar(u'Ж'));
    const QString emoji = QStringLiteral("\U0001F600");
    QTest::newRow("an emoji as the 30th character") << letters29 + emoji << letters29 << letters29 + emoji;
    QTest::newRow("an emoji past the 30th") << letters29 + QStringLiteral("Ж") + emoji << letters29 + QStringLiteral("Ж")
                                            << letters29 + QStringLiteral("Ж");
    QTest::newRow("letters past the 30th") << QString(33, QChar(u'Д')) << QString(30, QChar(u'Д')) << QString(30, QChar(u'Д'));
    // None enters: the name stays as it was.
    QTest::newRow("emoji only") << QString(emoji).repeated(31) << QStringLiteral("ООО Ромашка") << QString(emoji).repeated(30);
}

// The box's limit counts characters: an emoji is one, and is never split into halves.
void EditorTest::typingCountsCharacters()
{
    QFETCH(QString, typed);
    QFETCH(QString, limited);
    {
        QLineEdit plain;
        CharacterLimit::apply(&plain, 30);
        plain.show();
        plain.setFocus();
        QApplication::setActiveWindow(&plain);
        QVERIFY(QTest::qWaitForWindowActive(&plain));
        Keys::type(typed);
        QCOMPARE(plain.text(), limited);
    }
    QFETCH(QString, stored);
    SIGNED_IN(f);
    QVERIFY(openD1(*f));
    walkTo(QStringLiteral("dbe_pol1"));
    Keys::type(typed);
    QCOMPARE(box(*f, "dbe_pol1")->text(), stored);
    walkTo(QStringLiteral("DBE_vid_oper"));
    Keys::press(Qt::Key_Return);
    QCOMPARE(pageName(*f), QStringLiteral("all"));
    QCOMPARE(f->data().scalar(QStringLiteral("select NAME_POL1 from PL where ID='D1'")).toString(), stored);
}

void EditorTest::failedStoreOnEscapeKeepsEditor()
{
    SIGNED_IN(f);
    QVERIFY(startNew(*f));
    Keys::type(QStringLiteral("55"));
    // The table is out of reach for a moment: the store fails.
    f->data().db().execute(QStringLiteral("alter table PL rename to PL_AWAY"));
    Keys::press(Qt::Key_Escape);
    QCOMPARE(f->dialogs().messages(), QStringList{QStringLiteral("Неизвестная ошибка! Обратитесь к разработчику")});
    QCOMPARE(pageName(*f), QStringLiteral("new"));
    QCOMPARE(box(*f, "edit_nom")->text(), QStringLiteral("55"));
    f->data().db().execute(QStringLiteral("alter table PL_AWAY rename to PL"));
    Keys::press(Qt::Key_Escape);
    QCOMPARE(pageName(*f), QStringLiteral("all"));
    QCOMPARE(f->data().scalar(QStringLiteral("select PRIZN_DK from PL where NOM='55'")).toString(), QStringLiteral("1"));
}

void EditorTest::failedFinalStoreKeepsEditor()
{
    SIGNED_IN(f);
    QVERIFY(openD1(*f));
    walkTo(QStringLiteral("DBE_vid_oper"));
    // The table is out of reach for a moment: trying again may help, so the editor stays.
    f->data().db().execute(QStringLiteral("alter table PL rename to PL_AWAY"));
    Keys::press(Qt::Key_Return);
    QCOMPARE(f->dialogs().errors().size(), 1);
    QCOMPARE(pageName(*f), QStringLiteral("new"));
    QCOMPARE(focusName(), QStringLiteral("DBE_vid_oper"));
    f->data().db().execute(QStringLiteral("alter table PL_AWAY rename to PL"));
    Keys::press(Qt::Key_Return);
    QCOMPARE(pageName(*f), QStringLiteral("all"));
    QCOMPARE(f->data().scalar(QStringLiteral("select PRIZN_DK from PL where ID='D1'")).toString(), QStringLiteral("3"));
}

void EditorTest::deletedElsewhereOffersAWayOut_data()
{
    QTest::addColumn<int>("key");
    QTest::addColumn<bool>("keep");
    QTest::addColumn<QString>("state"); // of the document kept; empty when dropped
    QTest::newRow("Esc, kept") << int(Qt::Key_Escape) << true << "3";
    QTest::newRow("Esc, dropped") << int(Qt::Key_Escape) << false << "";
    QTest::newRow("final Enter, kept") << int(Qt::Key_Return) << true << "3";
    QTest::newRow("final Enter, dropped") << int(Qt::Key_Return) << false << "";
}

void EditorTest::deletedElsewhereOffersAWayOut()
{
    QFETCH(int, key);
    QFETCH(bool, keep);
    QFETCH(QString, state);
    SIGNED_IN(f);
    QVERIFY(openD1(*f));
    Keys::type(QStringLiteral("77"));
    if (key == Qt::Key_Return)
        walkTo(QStringLiteral("DBE_vid_oper"));
    // Unlocked and deleted on another computer meanwhile.
    f->otherComputer().run(QStringLiteral("delete from PL where ID='D1'"));
    f->dialogs().yesNoAnswers << keep;
    Keys::press(Qt::Key(key));
    // The real cause, and the way out; never the unknown error.
    QCOMPARE(f->dialogs().log.size(), 2);
    QVERIFY2(f->dialogs().log.last().startsWith(QStringLiteral("yesno:Документ удалён|Документ N77 удалён")),
             qPrintable(f->dialogs().log.last()));
    QVERIFY(f->dialogs().errors().isEmpty());
    QCOMPARE(pageName(*f), QStringLiteral("all"));
    QCOMPARE(focusName(), QStringLiteral("grid_m"));
    QCOMPARE(f->data().scalar(QStringLiteral("select count(*) from PL where ID='D1'")).toInt(), 0);
    if (keep) {
        // What was typed, as a new document with an ID of its own.
        QCOMPARE(f->data().scalar(QStringLiteral("select count(*) from PL")).toInt(), 1);
        QCOMPARE(f->data().scalar(QStringLiteral("select NOM from PL")).toString(), QStringLiteral("77"));
        QCOMPARE(f->data().scalar(QStringLiteral("select PRIZN_DK from PL")).toString(), state);
        QCOMPARE(f->data().scalar(QStringLiteral("select NAME_POL1 from PL")).toString(), QStringLiteral("ООО Ромашка"));
        QCOMPARE(f->data().scalar(QStringLiteral("select length(ID) from PL")).toInt(), 15);
        QCOMPARE(f->window().q1().recordCount(), 1);
        QCOMPARE(f->window().q1().text(QStringLiteral("NOM")), QStringLiteral("77"));
    } else {
        QCOMPARE(f->data().scalar(QStringLiteral("select count(*) from PL")).toInt(), 0);
        QCOMPARE(f->window().q1().recordCount(), 0);
    }
}

// ---------------------------------------------------------------------------
// The recipient and its bank

namespace {

const QString knownAccount = QStringLiteral("40702810500000000777");

// A recipient the directory knows, with the given BIK.
void addKnownRecipient(TempDatabase &d, const QString &bik)
{
    d.db().run(QStringLiteral("insert into S_POL (ID,INN,KPP,SCHET,BIK,NAME1,NAME2,NAME3,NAME4,NAME) "
                              "values ('R1','7710000001','771001001',?,?,'ООО \"Известный\"','строка 2','','','ООО \"Известный\"')"),
               {knownAccount, bik});
}

int recipientsWith(WindowFixture &f, const QString &account)
{
    return f.data().scalar(QStringLiteral("select count(*) from S_POL where SCHET='%1'").arg(account)).toInt();
}

} // namespace

void EditorTest::accountCheck_data()
{
    QTest::addColumn<QString>("typed");
    QTest::addColumn<bool>("passes");
    QTest::newRow("twenty digits go on by themselves") << "40702810900000001234" << true;
    QTest::newRow("sixteen digits and Enter") << "4070281090000000" << true;
    QTest::newRow("fifteen digits") << "407028109000000" << false;
    QTest::newRow("a letter") << "40702810900000A01234" << false;
    QTest::newRow("a blank") << "4070281090 000001234" << false;
    QTest::newRow("a quote") << "40702810900000'01234" << false;
}

void EditorTest::accountCheck()
{
    QFETCH(QString, typed);
    QFETCH(bool, passes);
    SIGNED_IN(f);
    QVERIFY(openD1(*f));
    walkTo(QStringLiteral("DBE_SCH_KT"));
    Keys::press(Qt::Key_Backspace);
    Keys::type(typed);
    if (focusName() == QLatin1String("DBE_SCH_KT"))
        Keys::press(Qt::Key_Return);
    auto *message = qobject_cast<QLabel *>(control(*f, "l_not2"));
    if (passes) {
        QCOMPARE(focusName(), QStringLiteral("DBE_inn"));
        QVERIFY(message->text().isEmpty());
        QCOMPARE(f->window().q1().text(QStringLiteral("SCH_KT")), typed);
        return;
    }
    QCOMPARE(focusName(), QStringLiteral("DBE_SCH_KT"));
    QCOMPARE(message->text(), QStringLiteral("счет должен состоять из цифр"));
    QCOMPARE(box(*f, "DBE_SCH_KT")->selectedText(), typed);
    QVERIFY(f->dialogs().errors().isEmpty());
    // Up goes to the amount and the message goes with the field.
    Keys::press(Qt::Key_Up);
    QCOMPARE(focusName(), QStringLiteral("edit_s"));
    QVERIFY(message->text().isEmpty());
}

void EditorTest::knownAccountFillsRecipient()
{
    SIGNED_IN(f, [](TempDatabase &d) { addKnownRecipient(d, QStringLiteral("044525225")); });
    QVERIFY(openD1(*f));
    walkTo(QStringLiteral("DBE_SCH_KT"));
    Keys::press(Qt::Key_Backspace);
    Keys::type(knownAccount);
    QCOMPARE(focusName(), QStringLiteral("DBE_inn"));
    DataSet &doc = f->window().q1();
    QCOMPARE(doc.text(QStringLiteral("INN_POL")), QStringLiteral("7710000001"));
    QCOMPARE(doc.text(QStringLiteral("KPP_POL")), QStringLiteral("771001001"));
    QCOMPARE(doc.text(QStringLiteral("NAME_POL1")), QStringLiteral("ООО \"Известный\""));
    QCOMPARE(doc.text(QStringLiteral("NAME_POL2")), QStringLiteral("строка 2"));
    QCOMPARE(doc.text(QStringLiteral("MFOBANKPOL")), QStringLiteral("044525225"));
    QCOMPARE(doc.text(QStringLiteral("BANK_POL1")), QStringLiteral("ПАО СБЕРБАНК"));
    QCOMPARE(doc.text(QStringLiteral("K_SBANK_KT")), QStringLiteral("30101810400000000225"));
    QCOMPARE(doc.text(QStringLiteral("NNP_POL")), QStringLiteral("МОСКВА"));
    QCOMPARE(doc.text(QStringLiteral("TNP_POL")),
             f->data().scalar(QStringLiteral("select NAME from TNP where KOD='1'")).toString());
    QCOMPARE(box(*f, "dbe_pol1")->text(), QStringLiteral("ООО \"Известный\""));
    QCOMPARE(box(*f, "DBE_k_s")->text(), QStringLiteral("30101810400000000225"));
    QVERIFY(qobject_cast<QLabel *>(control(*f, "l_not2"))->text().isEmpty());
}

void EditorTest::knownAccountWithUnknownBank()
{
    SIGNED_IN(f, [](TempDatabase &d) {
        addKnownRecipient(d, QStringLiteral("999999999"));
        d.db().run(QStringLiteral("update PL set BANK_POL1='старый банк'"));
    });
    QVERIFY(openD1(*f));
    walkTo(QStringLiteral("DBE_SCH_KT"));
    Keys::press(Qt::Key_Backspace);
    Keys::type(knownAccount);
    QCOMPARE(focusName(), QStringLiteral("DBE_inn"));
    DataSet &doc = f->window().q1();
    QCOMPARE(doc.text(QStringLiteral("MFOBANKPOL")), QStringLiteral("999999999"));
    for (const char *column : {"BANK_POL1", "K_SBANK_KT", "NNP_POL", "TNP_POL"})
        QVERIFY2(doc.text(QString::fromUtf8(column)).isEmpty(), column);
    // The message went with the account field.
    auto *message = qobject_cast<QLabel *>(control(*f, "l_not2"));
    QVERIFY(message->text().isEmpty());
    walkTo(QStringLiteral("DBE_bik"));
    Keys::press(Qt::Key_Return);
    QCOMPARE(focusName(), QStringLiteral("DBE_bik"));
    QCOMPARE(message->text(), QStringLiteral("Банка не существует"));
}

void EditorTest::unknownAccountKeepsRecipient()
{
    SIGNED_IN(f, [](TempDatabase &d) {
        d.db().run(QStringLiteral("update PL set INN_POL='5000000005', NAME_POL1='Прежний', BANK_POL1='Прежний банк'"));
    });
    QVERIFY(openD1(*f));
    walkTo(QStringLiteral("DBE_SCH_KT"));
    Keys::press(Qt::Key_Backspace);
    Keys::type(QStringLiteral("40702810000000000999"));
    QCOMPARE(focusName(), QStringLiteral("DBE_inn"));
    DataSet &doc = f->window().q1();
    QCOMPARE(doc.text(QStringLiteral("INN_POL")), QStringLiteral("5000000005"));
    QCOMPARE(doc.text(QStringLiteral("NAME_POL1")), QStringLiteral("Прежний"));
    QCOMPARE(doc.text(QStringLiteral("BANK_POL1")), QStringLiteral("Прежний банк"));
}

void EditorTest::newAccountJoinsDirectoryOnce()
{
    SIGNED_IN(f);
    const QString account = QStringLiteral("40702810000000000001"); // D1's, unknown to the directory
    const int before = f->data().scalar(QStringLiteral("select count(*) from S_POL")).toInt();
    QVERIFY(openD1(*f));
    walkTo(QStringLiteral("dbe_pol1"));
    Keys::press(Qt::Key_Backspace);
    Keys::type(QStringLiteral("Общество с ограниченной ответственностью")); // letters at the limit wait
    Keys::press(Qt::Key_Return);
    QCOMPARE(focusName(), QStringLiteral("DBE_bik"));
    Keys::press(Qt::Key_Return);
    QCOMPARE(focusName(), QStringLiteral("DBE_naz1"));
    QCOMPARE(recipientsWith(*f, account), 1);
    QCOMPARE(f->data().scalar(QStringLiteral("select NAME from S_POL where SCHET='%1'").arg(account)).toString(),
             QStringLiteral("Общество с ограничен"));
    QCOMPARE(f->data().scalar(QStringLiteral("select BIK from S_POL where SCHET='%1'").arg(account)).toString(),
             QStringLiteral("044525225"));
    QVERIFY(f->data().scalar(QStringLiteral("select ID from S_POL where SCHET='%1'").arg(account)).toString().isEmpty());
    // Confirming the bank again adds nothing.
    Keys::press(Qt::Key_Escape);
    QCOMPARE(focusName(), QStringLiteral("DBE_bik"));
    Keys::press(Qt::Key_Return);
    QCOMPARE(recipientsWith(*f, account), 1);
    QCOMPARE(f->data().scalar(QStringLiteral("select count(*) from S_POL")).toInt(), before + 1);
}

void EditorTest::unknownBikStays_data()
{
    QTest::addColumn<QString>("bik");
    QTest::addColumn<QString>("message");
    QTest::newRow("not in the directory") << "999999999" << "Банка не существует";
    QTest::newRow("with a quote") << "04452'225" << "Банка не существует";
    QTest::newRow("licence revoked") << "044525187" << "Лицензия Банка отозвана";
}

void EditorTest::unknownBikStays()
{
    QFETCH(QString, bik);
    QFETCH(QString, message);
    SIGNED_IN(f, [](TempDatabase &d) {
        d.db().run(QStringLiteral("update PL set BANK_POL1='старый банк', K_SBANK_KT='1'"));
        d.db().run(QStringLiteral("update BANK set OTZYV='V' where NEWNUM='044525187'"));
    });
    const int before = f->data().scalar(QStringLiteral("select count(*) from S_POL")).toInt();
    QVERIFY(openD1(*f));
    walkTo(QStringLiteral("DBE_bik"));
    Keys::press(Qt::Key_Backspace);
    Keys::type(bik);
    if (focusName() == QLatin1String("DBE_bik"))
        Keys::press(Qt::Key_Return);
    QCOMPARE(focusName(), QStringLiteral("DBE_bik"));
    QCOMPARE(qobject_cast<QLabel *>(control(*f, "l_not2"))->text(), message);
    QCOMPARE(box(*f, "DBE_bik")->selectedText(), bik);
    QVERIFY(f->window().q1().text(QStringLiteral("BANK_POL1")).isEmpty());
    QVERIFY(f->window().q1().text(QStringLiteral("K_SBANK_KT")).isEmpty());
    QCOMPARE(f->data().scalar(QStringLiteral("select count(*) from S_POL")).toInt(), before);
    QVERIFY(f->dialogs().errors().isEmpty());
    // Leaving the field empties the message.
    Keys::press(Qt::Key_Up);
    QVERIFY(qobject_cast<QLabel *>(control(*f, "l_not2"))->text().isEmpty());
}

void EditorTest::pickFromDirectory_data()
{
    QTest::addColumn<QString>("account");
    QTest::addColumn<bool>("taken");
    QTest::newRow("a known account") << knownAccount << true;
    QTest::newRow("an account with a letter") << QStringLiteral("40702810A00000000777") << false;
}

void EditorTest::pickFromDirectory()
{
    QFETCH(QString, account);
    QFETCH(bool, taken);
    SIGNED_IN(f, [](TempDatabase &d) { addKnownRecipient(d, QStringLiteral("999999999")); });
    QVERIFY(openD1(*f));
    walkTo(QStringLiteral("DBE_SCH_KT"));
    QWidget *before = QApplication::focusWidget();
    QCOMPARE(f->window().editorPage()->pickRecipient(account), taken);
    QCOMPARE(f->window().q1().text(QStringLiteral("SCH_KT")), account);
    QCOMPARE(box(*f, "DBE_SCH_KT")->text(), account);
    auto *message = qobject_cast<QLabel *>(control(*f, "l_not2"));
    if (taken) {
        QCOMPARE(focusName(), QStringLiteral("DBE_inn"));
        QCOMPARE(f->window().q1().text(QStringLiteral("INN_POL")), QStringLiteral("7710000001"));
        QVERIFY(f->window().q1().text(QStringLiteral("BANK_POL1")).isEmpty());
    } else {
        QCOMPARE(QApplication::focusWidget(), before);
        QCOMPARE(message->text(), QStringLiteral("счет должен состоять из цифр"));
        QCOMPARE(box(*f, "DBE_SCH_KT")->selectedText(), account);
    }
}

void EditorTest::f2PicksFromTheDirectory_data()
{
    QTest::addColumn<QString>("account");
    QTest::addColumn<bool>("taken");
    QTest::newRow("a known account") << knownAccount << true;
    QTest::newRow("an account with a letter") << QStringLiteral("40702810A00000000777") << false;
}

void EditorTest::f2PicksFromTheDirectory()
{
    QFETCH(QString, account);
    QFETCH(bool, taken);
    SIGNED_IN(f, [&](TempDatabase &d) {
        d.db().execute(QStringLiteral("delete from S_POL"));
        addKnownRecipient(d, QStringLiteral("044525225"));
        d.db().run(QStringLiteral("update S_POL set SCHET=?"), {account});
    });
    QVERIFY(openD1(*f));
    walkTo(QStringLiteral("DBE_SCH_KT"));
    Keys::press(Qt::Key_F2);
    QWidget *panel = f->window().findChild<QWidget *>(QStringLiteral("Panel_pol"));
    QVERIFY(panel && panel->isVisible());
    QCOMPARE(focusName(), QStringLiteral("Grid_pol"));
    QCOMPARE(pageName(*f), QStringLiteral("new"));
    Keys::press(Qt::Key_Return);
    QCOMPARE(f->window().q1().text(QStringLiteral("SCH_KT")), account);
    if (taken) {
        QCOMPARE(focusName(), QStringLiteral("DBE_inn"));
        QVERIFY(panel->isHidden());
        QCOMPARE(f->window().q1().text(QStringLiteral("NAME_POL1")), QStringLiteral("ООО \"Известный\""));
        QCOMPARE(f->window().q1().text(QStringLiteral("BANK_POL1")), QStringLiteral("ПАО СБЕРБАНК"));
    } else {
        QCOMPARE(focusName(), QStringLiteral("Grid_pol"));
        QVERIFY(panel->isVisible());
        QCOMPARE(qobject_cast<QLabel *>(control(*f, "l_not2"))->text(), QStringLiteral("счет должен состоять из цифр"));
        // Said over the directory, where he looks, not only on the page behind it.
        QCOMPARE(f->dialogs().messages(), QStringList{QStringLiteral("счет должен состоять из цифр")});
    }
    if (taken)
        QVERIFY(f->dialogs().messages().isEmpty());
}

void EditorTest::escapeFromTheDirectoryReturnsToTheAccount()
{
    SIGNED_IN(f);
    QVERIFY(openD1(*f));
    walkTo(QStringLiteral("DBE_SCH_KT"));
    Keys::press(Qt::Key_F2);
    QCOMPARE(focusName(), QStringLiteral("Grid_pol"));
    Keys::press(Qt::Key_Escape);
    QCOMPARE(focusName(), QStringLiteral("DBE_SCH_KT"));
    QVERIFY(f->window().findChild<QWidget *>(QStringLiteral("Panel_pol"))->isHidden());
    QCOMPARE(pageName(*f), QStringLiteral("new"));
}

// ---------------------------------------------------------------------------
// The editor's rules without the window

void EditorTest::recipientByAccountRule_data()
{
    QTest::addColumn<QString>("account");
    QTest::addColumn<QString>("bik");
    QTest::addColumn<bool>("goesOn");
    QTest::addColumn<bool>("bankUsable");
    QTest::addColumn<QString>("message");
    QTest::addColumn<QString>("inn");
    QTest::addColumn<QString>("bankName");
    QTest::newRow("known, its bank too") << knownAccount << "044525225" << true << true << "" << "7710000001"
                                         << "ПАО СБЕРБАНК";
    QTest::newRow("known, bank unknown") << knownAccount << "999999999" << true << false << "Банка не существует"
                                         << "7710000001" << "";
    QTest::newRow("known, licence revoked") << knownAccount << "044525187" << true << false
                                            << "Лицензия Банка отозвана" << "7710000001" << "";
    QTest::newRow("a letter in it") << "4070281050000000077A" << "044525225" << false << true
                                    << "счет должен состоять из цифр" << "" << "";
    QTest::newRow("not in the directory") << "40702810900000000999" << "044525225" << true << true << "" << ""
                                          << "";
}

void EditorTest::recipientByAccountRule()
{
    QFETCH(QString, account);
    QFETCH(QString, bik);
    QFETCH(bool, goesOn);
    QFETCH(bool, bankUsable);
    QFETCH(QString, message);
    QFETCH(QString, inn);
    QFETCH(QString, bankName);
    SessionFixture f([&](TempDatabase &d) {
        addKnownRecipient(d, bik);
        d.db().run(QStringLiteral("update BANK set OTZYV='V' where NEWNUM='044525187'"));
    });
    QVERIFY(f.isValid());
    QVERIFY(f.startNew());
    DataSet &doc = f.session().documents();
    doc.setValue(QStringLiteral("SCH_KT"), account);
    const RecipientLookup::Answer answer = RecipientLookup::FillByAccount(f.session(), f.general(), f.bank());
    QCOMPARE(answer.goesOn, goesOn);
    QCOMPARE(answer.bankUsable, bankUsable);
    QCOMPARE(answer.message, message);
    QCOMPARE(doc.text(QStringLiteral("INN_POL")), inn);
    QCOMPARE(doc.text(QStringLiteral("BANK_POL1")), bankName);
    QCOMPARE(doc.state(), DataSet::State::Insert);
}

void EditorTest::confirmedBankRemembersTheRecipientOnce()
{
    SessionFixture f;
    QVERIFY(f.isValid());
    QVERIFY(f.startNew());
    const QString account = QStringLiteral("40702810900000000999");
    const int before = f.data().scalar(QStringLiteral("select count(*) from S_POL")).toInt();
    DataSet &doc = f.session().documents();
    doc.setValue(QStringLiteral("SCH_KT"), account);
    doc.setValue(QStringLiteral("NAME_POL1"), QStringLiteral("Общество с ограниченной ответственностью"));
    doc.setValue(QStringLiteral("INN_POL"), QStringLiteral("7710000001"));
    // An unknown bank stops the editor and adds no recipient.
    doc.setValue(QStringLiteral("MFOBANKPOL"), QStringLiteral("999999999"));
    auto answer = RecipientLookup::FillBank(f.session(), f.general(), f.bank(), f.recipients());
    QVERIFY(!answer.goesOn);
    QCOMPARE(answer.message, QStringLiteral("Банка не существует"));
    QCOMPARE(f.data().scalar(QStringLiteral("select count(*) from S_POL")).toInt(), before);
    doc.setValue(QStringLiteral("MFOBANKPOL"), QStringLiteral("044525225"));
    for (int time = 0; time < 2; ++time) {
        answer = RecipientLookup::FillBank(f.session(), f.general(), f.bank(), f.recipients());
        QVERIFY(answer.goesOn);
        QCOMPARE(doc.text(QStringLiteral("BANK_POL1")), QStringLiteral("ПАО СБЕРБАНК"));
        QCOMPARE(f.data().scalar(QStringLiteral("select count(*) from S_POL")).toInt(), before + 1);
    }
    QCOMPARE(f.data().scalar(QStringLiteral("select NAME from S_POL where SCHET='%1'").arg(account)).toString(),
             QStringLiteral("Общество с ограничен"));
    QCOMPARE(f.data().scalar(QStringLiteral("select INN from S_POL where SCHET='%1'").arg(account)).toString(),
             QStringLiteral("7710000001"));
}

void EditorTest::confirmedDateIsTheUsersLastDate()
{
    SessionFixture f;
    QVERIFY(f.isValid());
    QVERIFY(f.startNew());
    QCOMPARE(DocumentEditing::ConfirmDate(f.session(), QStringLiteral("1,2,05")), QStringLiteral("01.02.05"));
    QCOMPARE(f.session().documents().date(QStringLiteral("DATE")), QDate(2005, 2, 1));
    QCOMPARE(f.data().scalar(QStringLiteral("select P2 from PARAM where PAS='1'")).toString(), QStringLiteral("01.02.05"));
    // Nothing of the document is stored by it.
    QCOMPARE(f.data().scalar(QStringLiteral("select count(*) from PL")).toInt(), 0);
}

void EditorTest::leavingDecidesTheState_data()
{
    QTest::addColumn<QString>("before");
    QTest::addColumn<bool>("finished");
    QTest::addColumn<QString>("stored");
    QTest::newRow("new, left early") << DocumentState::Open << false << DocumentState::Saved;
    QTest::newRow("new, finished") << DocumentState::Open << true << DocumentState::Completed;
    QTest::newRow("reopened, left early") << DocumentState::Reopened << false << DocumentState::Completed;
    QTest::newRow("reopened, finished") << DocumentState::Reopened << true << DocumentState::Completed;
}

void EditorTest::leavingDecidesTheState()
{
    QFETCH(QString, before);
    QFETCH(bool, finished);
    QFETCH(QString, stored);
    SessionFixture f;
    QVERIFY(f.isValid());
    QVERIFY(f.startNew());
    DataSet &doc = f.session().documents();
    doc.setValue(QStringLiteral("PRIZN_DK"), before);
    const QString id = doc.text(QStringLiteral("ID"));
    QCOMPARE(DocumentEditing::Leave(f.session(), finished), DocumentEditing::Leaving::Closed);
    QCOMPARE(f.data().scalar(QStringLiteral("select PRIZN_DK from PL where ID='%1'").arg(id)).toString(), stored);
    QCOMPARE(doc.state(), DataSet::State::Browse);
}

void EditorTest::leavingADocumentChangedElsewhereStays()
{
    SessionFixture f;
    QVERIFY(f.isValid());
    QVERIFY(f.startNew());
    DataSet &doc = f.session().documents();
    QCOMPARE(DocumentEditing::Leave(f.session(), false), DocumentEditing::Leaving::Closed);
    const QString id = doc.text(QStringLiteral("ID"));
    doc.edit();
    doc.setValue(QStringLiteral("NAZNACH1"), QStringLiteral("набрано здесь"));
    f.data().db().run(QStringLiteral("update PL set NOM='77' where ID=?"), {id});
    QCOMPARE(DocumentEditing::Leave(f.session(), true), DocumentEditing::Leaving::Stays);
    QCOMPARE(f.dialogs().messages().size(), 1);
    // What he typed and the state are as before, to be stored again.
    QCOMPARE(doc.state(), DataSet::State::Edit);
    QCOMPARE(doc.text(QStringLiteral("NAZNACH1")), QStringLiteral("набрано здесь"));
    QCOMPARE(doc.text(QStringLiteral("PRIZN_DK")), DocumentState::Saved);
    QCOMPARE(f.data().scalar(QStringLiteral("select PRIZN_DK from PL where ID='%1'").arg(id)).toString(),
             DocumentState::Saved);
}

QTEST_MAIN(EditorTest)
#include "tst_editor.moc"
