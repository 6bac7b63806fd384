#include "support/BankSamples.h"
#include "support/Engines.h"
#include "support/TempDatabase.h"

#include "app/ExportBankCommand.h"
#include "document/CheckOrder.h"
#include "document/OrderFacts.h"
#include "document/PaymentOrder.h"
#include "store/DataSet.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QSqlQuery>
#include <QTest>

namespace {

// The unified tax payment as the tax service asks for it.
PaymentOrder enpOrder()
{
    PaymentOrder o;
    o.id = QStringLiteral("D1");
    o.number = QStringLiteral("15");
    o.date = QDate(2026, 4, 20);
    o.amount = 12500.0;
    o.payerName1 = QStringLiteral("ООО \"Ромашка\"");
    o.payerInn = QStringLiteral("7707083893");
    o.payerKpp = QStringLiteral("0");
    o.payerAccount = QStringLiteral("40702810200000000001");
    o.payerBik = QStringLiteral("044525225");
    o.payerCorrespondent = QStringLiteral("30101810400000000225");
    o.recipientName1 = QStringLiteral("Казначейство России (ФНС России)");
    o.recipientInn = QStringLiteral("7727406020");
    o.recipientKpp = QStringLiteral("770701001");
    o.recipientAccount = QStringLiteral("03100643000000018500");
    o.recipientBik = QStringLiteral("017003983");
    o.recipientCorrespondent = QStringLiteral("40102810445370000059");
    o.purpose1 = QStringLiteral("Единый налоговый платеж");
    o.priority = QStringLiteral("5");
    o.tax = true;
    o.status = QStringLiteral("01");
    o.kbk = QStringLiteral("18201061201010000510");
    o.okato = QStringLiteral("0");
    o.basis = QStringLiteral("0");
    o.period = QStringLiteral("0");
    o.basisNumber = QStringLiteral("0");
    o.basisDate = QStringLiteral("0");
    o.accrualId = QStringLiteral("0");
    return o;
}

// A supplier paid from one bank's account to another's, both keys valid.
PaymentOrder commercialOrder()
{
    PaymentOrder o = enpOrder();
    o.payerKpp = QStringLiteral("770701001");
    o.recipientName1 = QStringLiteral("АО \"Лютик\"");
    o.recipientInn = QStringLiteral("7710140679");
    o.recipientKpp = QStringLiteral("771001001");
    o.recipientAccount = QStringLiteral("40702810000000000002");
    o.recipientBik = QStringLiteral("044525187");
    o.recipientCorrespondent = QStringLiteral("30101810700000000187");
    o.purpose1 = QStringLiteral("Оплата по счёту № 7 за товар");
    o.vatLine = QStringLiteral("В т.ч. НДС 22% - 2254-10");
    o.tax = false;
    o.status = o.kbk = o.okato = o.basis = o.period = o.basisNumber = o.basisDate = o.accrualId = QString();
    return o;
}

// A state duty for a court, paid under its own KBK to the unified payment's recipient.
PaymentOrder dutyOrder()
{
    PaymentOrder o = enpOrder();
    o.payerKpp = QStringLiteral("770701001");
    o.purpose1 = QStringLiteral("Государственная пошлина за подачу иска");
    o.kbk = QStringLiteral("18210803010011050110");
    o.okato = QStringLiteral("45383000");
    return o;
}

// A line of one of the installation's data files, split at its tabs; the header left out.
QList<QStringList> dataRows(const QString &table)
{
    QFile file(QDir(QStringLiteral(PAYORDERS_DATA_DIR)).filePath(table + QStringLiteral(".tsv")));
    if (!file.open(QIODevice::ReadOnly))
        qFatal("no data file for %s", qPrintable(table));
    QList<QStringList> rows;
    const QStringList lines = QString::fromUtf8(file.readAll()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    for (const QString &line : lines.mid(1))
        rows << line.trimmed().split(QLatin1Char('\t'));
    return rows;
}

// What the installation knows, from the data it ships: the sample bank directory, the code
// lists, the unified payment's recipient and rules; no other stored order.
OrderFacts installedFacts()
{
    OrderFacts facts;
    for (const QStringList &bank : dataRows(QStringLiteral("BANK")))
        facts.banks.insert(bank.at(0), {bank.value(2), false});
    facts.banks.insert(QStringLiteral("004525988"), {QStringLiteral("40102810545370000003"), false});
    for (const QStringList &code : dataRows(QStringLiteral("N_PARAM")))
        facts.codes[code.at(0)].insert(code.at(1));
    const QStringList recipient = dataRows(QStringLiteral("S_POL")).first();
    facts.unifiedRecipient = UnifiedRecipient{recipient.at(0), recipient.at(1), recipient.at(2), recipient.at(3),
                                              facts.banks.value(recipient.at(3)).correspondent};
    for (const QStringList &rule : dataRows(QStringLiteral("N_ENP"))) {
        if (rule.at(0) == QLatin1String("s"))
            facts.unifiedStatuses.insert(rule.at(1));
        else if (rule.at(0) == QLatin1String("e"))
            facts.unifiedOnly << rule.at(1);
        else
            facts.ownKbk << rule.at(1);
    }
    return facts;
}

// A change of what is known: revoked=BIK, unknown=BIK, correspondent=BIK:ACCOUNT, no-recipient,
// no-unified-rules, no-code-lists, stored=NUMBER|yyyy-MM-dd|ACCOUNT|ID.
void change(OrderFacts &facts, const QString &what)
{
    const QString kind = what.section(QLatin1Char('='), 0, 0);
    const QString value = what.section(QLatin1Char('='), 1);
    if (kind == QLatin1String("revoked"))
        facts.banks[value].revoked = true;
    else if (kind == QLatin1String("unknown"))
        facts.banks.remove(value);
    else if (kind == QLatin1String("correspondent"))
        facts.banks[value.section(QLatin1Char(':'), 0, 0)].correspondent = value.section(QLatin1Char(':'), 1);
    else if (kind == QLatin1String("no-recipient"))
        facts.unifiedRecipient.reset();
    else if (kind == QLatin1String("no-unified-rules")) {
        facts.unifiedStatuses.clear();
        facts.unifiedOnly.clear();
        facts.ownKbk.clear();
    } else if (kind == QLatin1String("no-code-lists"))
        facts.codes.clear();
    else if (kind == QLatin1String("stored")) {
        const QStringList p = value.split(QLatin1Char('|'));
        const QDate date = QDate::fromString(p.at(1), Qt::ISODate);
        facts.stored.insert(OrderFacts::duplicateKey(p.at(0), date, p.at(2)), {p.at(3), p.at(0), date});
    } else
        qFatal("unknown change %s", qPrintable(what));
}

// The program run as a user runs it, in a working folder; its standard error in `errors`.
int runProgram(const QString &folder, const QStringList &args, QString *errors = nullptr)
{
    QProcess p;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.remove(QStringLiteral("DISPLAY"));
    p.setProcessEnvironment(env);
    p.setWorkingDirectory(folder);
    p.start(QStringLiteral(PAYORDERS_BINARY), args);
    if (!p.waitForFinished(120000))
        return -1;
    if (errors)
        *errors = QString::fromUtf8(p.readAllStandardError());
    return p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1;
}

} // namespace

class CheckOrderTest : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase_data();
    void checkOrder_data();
    void checkOrder();
    void factsFromTheDatabase();
    void demoOrdersPass();
    void brokenVariantRefused_data();
    void brokenVariantRefused();
};

void CheckOrderTest::initTestCase_data()
{
    Engines::addRows();
}

void CheckOrderTest::checkOrder_data()
{
    QTest::addColumn<QString>("base");        // enp, commercial or duty
    QTest::addColumn<QStringList>("changes"); // COLUMN=value
    QTest::addColumn<QStringList>("known");   // changes of what is known
    QTest::addColumn<QString>("problem");     // what the first problem names; empty when the order passes
    QTest::addColumn<int>("count");           // problems found

    const auto good = [](const char *name, const char *base, const QStringList &changes, const QStringList &known = {}) {
        QTest::newRow(name) << base << changes << known << QString() << 0;
    };
    const auto bad = [](const char *name, const char *base, const QStringList &changes, const QString &problem,
                        const QStringList &known = {}, int count = 1) {
        QTest::newRow(name) << base << changes << known << problem << count;
    };

    good("ЕНП", "enp", {});
    good("commercial", "commercial", {});
    good("state duty under its own KBK", "duty", {});

    // Amount, date, number.
    bad("no amount", "commercial", {"S="}, "Сумма не указана");
    bad("negative amount", "commercial", {"S=-5"}, "Сумма -5 отрицательна");
    bad("zero in kopecks", "commercial", {"S=0.004"}, "равна нулю");
    bad("amount beyond the words", "commercial", {"S=1000000000000000"}, "больше 999 999 999 999 999,99");
    bad("no date", "commercial", {"DATE="}, "Дата не указана");
    bad("no number", "commercial", {"NOM="}, "Номер документа не указан");
    bad("number of 7 characters", "commercial", {"NOM=1234567"}, "«1234567»");
    good("number of 6 characters", "commercial", {"NOM=123456"});

    // Accounts against BIKs.
    bad("payer's key off", "commercial", {"SCH_DT=40702810300000000001"}, "Плательщик: счёт 40702810300000000001 не сходится с БИК 044525225");
    bad("recipient's key off", "commercial", {"SCH_KT=40702810100000000002"}, "Получатель: счёт 40702810100000000002 не сходится с БИК 044525187");
    bad("payer's account short", "commercial", {"SCH_DT=4070281020000000001"}, "Плательщик: счёт «4070281020000000001»");
    bad("payer's account empty", "commercial", {"SCH_DT="}, "Плательщик: счёт не указан");
    bad("payer's account of full-width digits", "commercial", {"SCH_DT=４０７０２８１０２００００００００００１"},
        "Плательщик: счёт «４０７０２８１０２００００００００００１»");
    bad("recipient's BIK short", "commercial", {"MFOBANKPOL=04452518"}, "Получатель: БИК «04452518»");
    good("treasury account 03 at a treasury division's BIK", "duty",
         {"MFOBANKPOL=004525988", "K_SBANK_KT=40102810545370000003", "SCH_KT=03100643000000017300"});

    // Banks against the directory.
    bad("payer's bank not in the directory", "commercial", {}, "Плательщик: банка с БИК 044525225 нет в справочнике", {"unknown=044525225"});
    bad("recipient's bank not in the directory", "commercial", {}, "Получатель: банка с БИК 044525187 нет в справочнике",
        {"unknown=044525187"});
    bad("payer's bank revoked", "commercial", {}, "Плательщик: у банка с БИК 044525225 отозвана лицензия", {"revoked=044525225"});
    bad("recipient's bank revoked", "commercial", {}, "Получатель: у банка с БИК 044525187 отозвана лицензия", {"revoked=044525187"});
    bad("recipient's correspondent account of another bank", "commercial", {"K_SBANK_KT=30101810400000000225"},
        "Получатель: корр. счёт банка «30101810400000000225» не тот, что у БИК 044525187");
    bad("payer's correspondent account missing", "commercial", {"K_SBANK_DT="}, "Плательщик: корр. счёт банка «»");

    // INN and KPP.
    bad("payer's INN check digit off", "commercial", {"INN_PL=7707083894"}, "Плательщик: ИНН 7707083894");
    bad("payer's INN 0", "commercial", {"INN_PL=0"}, "Плательщик: ИНН «0»");
    bad("payer's INN empty", "commercial", {"INN_PL="}, "Плательщик: ИНН не указан");
    bad("recipient's INN of 11 digits", "commercial", {"INN_POL=77101406790"}, "Получатель: ИНН «77101406790»");
    bad("recipient's INN of full-width digits", "commercial", {"INN_POL=７７１０１４０６７９"}, "Получатель: ИНН «７７１０１４０６７９»");
    good("recipient's INN 0", "commercial", {"INN_POL=0"});
    good("sole trader's INN of 12 digits, no KPP", "commercial", {"INN_PL=500100732259", "KPP_PL="});
    bad("sole trader's INN of 12 digits off", "commercial", {"INN_PL=500100732258", "KPP_PL="}, "Плательщик: ИНН 500100732258");
    bad("organisation without KPP", "commercial", {"KPP_PL="}, "Плательщик: КПП не указан");
    bad("KPP of 8 characters", "commercial", {"KPP_POL=77100100"}, "Получатель: КПП «77100100»");
    bad("KPP of 10 characters", "commercial", {"KPP_POL=7710010011"}, "Получатель: КПП «7710010011»");
    good("KPP 0", "commercial", {"KPP_POL=0"});
    good("KPP with letters in the middle", "commercial", {"KPP_POL=7710AB001"});

    // Priority, purpose.
    bad("priority 0", "commercial", {"OCHER_PL=0"}, "21 (очерёдность)");
    bad("priority 6", "commercial", {"OCHER_PL=6"}, "«6»");
    bad("no priority", "commercial", {"OCHER_PL="}, "21 (очерёдность) не заполнено");
    good("priority 1", "commercial", {"OCHER_PL=1"});
    bad("no purpose", "commercial", {"NAZNACH1=", "NAZNACH5="}, "Назначение платежа не указано");
    bad("purpose of 211 characters", "commercial", {"NAZNACH1=" + QString(211, QLatin1Char('x')), "NAZNACH5="}, "211");
    good("purpose of 210 characters", "commercial", {"NAZNACH1=" + QString(210, QLatin1Char('x')), "NAZNACH5="});
    good("purpose of 210 characters, one an emoji", "commercial",
         {"NAZNACH1=" + QString(209, QLatin1Char('x')) + QString::fromUtf8("😀"), "NAZNACH5="});

    // Field 22, one rule for the panel and the check.
    good("commercial payment with an accrual id", "commercial", {"P22_KOD=0318209965264512345678901"});
    bad("commercial payment with an accrual id of 3 digits", "commercial", {"P22_KOD=123"}, "Поле 22 (код, УИН) «123»");
    good("accrual id of 20 digits", "duty", {"P22_KOD=18209965264512345678"});
    good("accrual id of 25 digits", "duty", {"P22_KOD=0318209965264512345678901"});
    bad("accrual id empty", "duty", {"P22_KOD="}, "Поле 22 (код, УИН) не заполнено");
    bad("accrual id of zeros", "duty", {"P22_KOD=00000000000000000000"}, "22");
    bad("accrual id of 21 digits", "duty", {"P22_KOD=182099652645123456789"}, "22");
    bad("accrual id of three digits", "enp", {"P22_KOD=123"}, "Поле 22 (код, УИН) «123»");
    bad("accrual id of full-width digits", "duty", {"P22_KOD=１８２０９９６５２６４５１２３４５６７８"}, "22");

    // A budget payment.
    bad("treasury account in an order not marked as a tax payment", "commercial",
        {"SCH_KT=03100643000000018500", "MFOBANKPOL=017003983", "K_SBANK_KT=40102810445370000059"},
        "Получатель: счёт 03100643000000018500 казначейский: это платёж в бюджет, выберите платёж «НАЛОГ» или «ЕНП»");
    bad("tax payment to a bank account", "duty", {"SCH_KT=40702810000000000009"}, "платёж в бюджет идёт на счёт, начинающийся с 03");
    bad("treasury bank without the single account", "duty", {"K_SBANK_KT=30101810445370000059"}, "40102",
        {"correspondent=017003983:30101810445370000059"});
    bad("type in field 110", "duty", {"P110_TIP=НС"}, "Поле 110 (тип платежа) «НС»");

    // The unified tax payment against the installation's requisites.
    bad("ЕНП with status 02", "enp", {"P101_STATU=02"}, "Поле 101 (статус составителя) «02» неверно для ЕНП: нужно «01»");
    bad("ЕНП with the abolished status 09", "enp", {"P101_STATU=09"}, "«09» неверно для ЕНП");
    bad("ЕНП to another INN", "enp", {"INN_POL=7707083893"}, "ЕНП: ИНН получателя «7707083893», а у получателя ЕНП 7727406020");
    bad("ЕНП with the KPP before December 2025", "enp", {"KPP_POL=770801001"}, "ЕНП: КПП получателя «770801001»");
    bad("ЕНП to another treasury account", "enp", {"SCH_KT=03100643000000016600"}, "ЕНП: счёт получателя «03100643000000016600»");
    bad("ЕНП to another treasury division", "enp",
        {"MFOBANKPOL=004525988", "K_SBANK_KT=40102810545370000003", "SCH_KT=03100643000000017300"},
        "ЕНП: счёт получателя «03100643000000017300»", {}, 3);
    bad("ЕНП without the installation's recipient", "enp", {}, "нет получателя ЕНП", {"no-recipient"});
    // A database made before the rules were data judges no status of the unified payment.
    good("ЕНП with status 02 where the rules are not in the database", "enp", {"P101_STATU=02"}, {"no-unified-rules"});
    good("a single tax's KBK where the rules are not in the database", "duty", {"P104_KBK=18210101011011000110"}, {"no-unified-rules"});
    bad("ЕНП with an OKTMO in field 105", "enp", {"P105_OKATO=45383000"}, "Поле 105 (ОКТМО) «45383000» неверно: нужно «0» в ЕНП");
    bad("ЕНП with a basis", "enp", {"P106_OSNOV=ТП"}, "Поле 106 (основание) «ТП»");
    bad("ЕНП with a period", "enp", {"P107_PERIO=МС.03.2026"}, "Поле 107 (налоговый период)");
    bad("ЕНП with a document number", "enp", {"P108_N_DOC=15"}, "Поле 108 (номер документа)");
    bad("ЕНП with a document date", "enp", {"P109_D_DOC=01.03.2026"}, "Поле 109 (дата документа)");
    bad("ЕНП with a type in field 110", "enp", {"P110_TIP=НС"}, "Поле 110 (тип платежа)");

    // A tax of the unified payment under its own KBK to the unified payment's recipient.
    bad("profit tax's KBK", "duty", {"P104_KBK=18210101011011000110"}, "КБК 18210101011011000110 — налог, который платится только в составе ЕНП");
    bad("VAT's KBK", "duty", {"P104_KBK=18210301000011000110"}, "платится только в составе ЕНП");
    bad("personal income tax's KBK", "duty", {"P104_KBK=18210102010011000110"}, "платится только в составе ЕНП");
    bad("insurance contributions' KBK", "duty", {"P104_KBK=18210201000011000160"}, "платится только в составе ЕНП");
    good("a foreigner's patent advance under its own KBK", "duty", {"P104_KBK=18210102040011000110"});
    good("tax on professional income under its own KBK", "duty", {"P104_KBK=18210506000011000110"});
    good("profit tax's KBK to a regional treasury", "duty",
         {"P104_KBK=18210101011011000110", "SCH_KT=03100643000000016600", "INN_POL=7107036186", "KPP_POL=710701001"});

    // Other tax payments.
    bad("KBK of 19 digits", "duty", {"P104_KBK=1821080301001105011"}, "Поле 104 (КБК) «1821080301001105011»");
    bad("KBK with a letter", "duty", {"P104_KBK=1821080301001105011A"}, "104");
    bad("KBK 0", "duty", {"P104_KBK=0"}, "104");
    bad("KBK of zeros", "duty", {"P104_KBK=00000000000000000000"}, "104");
    bad("no KBK", "duty", {"P104_KBK="}, "Поле 104 (КБК) не заполнено");
    bad("OKTMO of 7 digits", "duty", {"P105_OKATO=4570100"}, "105");
    good("OKTMO of 11 digits", "duty", {"P105_OKATO=45701000001"});
    bad("OKTMO 0 outside the unified payment", "duty", {"P105_OKATO=0"}, "105");
    bad("OKTMO of zeros", "duty", {"P105_OKATO=00000000"}, "105");
    bad("OKTMO of full-width digits", "duty", {"P105_OKATO=４５７０１０００"}, "105");
    bad("abolished status 09", "duty", {"P101_STATU=09"}, "Поле 101 (статус составителя) «09»");
    bad("status 12", "duty", {"P101_STATU=12"}, "«12»");
    bad("status off the list", "duty", {"P101_STATU=99"}, "«99»");
    bad("no status", "duty", {"P101_STATU="}, "Поле 101 (статус составителя) не заполнено");
    good("status 13 of a person", "duty", {"P101_STATU=13"});
    good("any status where the code lists are empty", "duty", {"P101_STATU=77", "P106_OSNOV=ЯЯ"}, {"no-code-lists"});
    bad("no status where the code lists are empty", "duty", {"P101_STATU="}, "Поле 101 (статус составителя) не заполнено", {"no-code-lists"});
    bad("unknown basis", "duty", {"P106_OSNOV=ХХ"}, "Поле 106 (основание) «ХХ»");
    bad("no basis", "duty", {"P106_OSNOV="}, "Поле 106 (основание) не заполнено");
    good("basis of a demand", "duty", {"P106_OSNOV=ТР", "P107_PERIO=15.03.2026", "P108_N_DOC=1234", "P109_D_DOC=01.03.2026"});
    good("month", "duty", {"P107_PERIO=МС.01.2026"});
    good("quarter", "duty", {"P107_PERIO=КВ.04.2026"});
    good("half-year", "duty", {"P107_PERIO=ПЛ.02.2026"});
    good("year", "duty", {"P107_PERIO=ГД.00.2026"});
    good("decade", "duty", {"P107_PERIO=Д3.12.2026"});
    good("period as a date", "duty", {"P107_PERIO=15.03.2026"});
    bad("month 13", "duty", {"P107_PERIO=МС.13.2026"}, "107");
    bad("quarter 5", "duty", {"P107_PERIO=КВ.05.2026"}, "107");
    bad("half-year 3", "duty", {"P107_PERIO=ПЛ.03.2026"}, "107");
    bad("year with a month", "duty", {"P107_PERIO=ГД.01.2026"}, "107");
    bad("decade 4", "duty", {"P107_PERIO=Д4.01.2026"}, "107");
    bad("period of an impossible date", "duty", {"P107_PERIO=31.02.2026"}, "107");
    bad("period of a two-digit year", "duty", {"P107_PERIO=МС.01.26"}, "107");
    bad("period in Latin letters", "duty", {"P107_PERIO=MC.01.2026"}, "107");
    bad("no period", "duty", {"P107_PERIO="}, "107");
    bad("document number with the sign №", "duty", {"P108_N_DOC=№ 15"}, "Поле 108 (номер документа) «№ 15»");
    bad("no document number", "duty", {"P108_N_DOC="}, "Поле 108 (номер документа) не заполнено");
    good("document date", "duty", {"P109_D_DOC=15.03.2026"});
    bad("document date in another form", "duty", {"P109_D_DOC=2026-03-15"}, "109");
    bad("document date impossible", "duty", {"P109_D_DOC=30.02.2026"}, "109");
    // A simple payment leaves the budget fields alone.
    good("commercial payment with empty budget fields", "commercial", {"P104_KBK=", "P107_PERIO=x"});

    // A second order of the same number, date and account.
    bad("same number, date and payer's account", "commercial", {},
        "Такой же номер, дата и счёт плательщика уже у другого документа: документ № 15 от 20.04.2026 (ID D9)",
        {"stored=15|2026-04-20|40702810200000000001|D9"});
    good("the order itself stored", "commercial", {}, {"stored=15|2026-04-20|40702810200000000001|D1"});
    good("same number and date from another account", "commercial", {}, {"stored=15|2026-04-20|40702810200000000002|D9"});
    good("same number and account another day", "commercial", {}, {"stored=15|2026-04-21|40702810200000000001|D9"});
}

void CheckOrderTest::checkOrder()
{
    if (Engines::current() != Engine::SQLite)
        QSKIP("no database here: once is enough");
    QFETCH(QString, base);
    QFETCH(QStringList, changes);
    QFETCH(QStringList, known);
    QFETCH(QString, problem);
    QFETCH(int, count);
    PaymentOrder order = base == QLatin1String("enp") ? enpOrder() : base == QLatin1String("duty") ? dutyOrder() : commercialOrder();
    for (const QString &c : changes)
        order.setText(c.section(QLatin1Char('='), 0, 0), c.section(QLatin1Char('='), 1));
    OrderFacts facts = installedFacts();
    for (const QString &k : known)
        change(facts, k);
    const QStringList problems = CheckOrder(order, facts);
    QVERIFY2(problems.size() == count, qPrintable(problems.join(QLatin1Char('\n'))));
    if (count > 0)
        QVERIFY2(problems.first().contains(problem), qPrintable(problems.first()));
}

// What the check knows comes from the database: the directories, the code lists, the rules of
// the unified payment, and the other orders, current and archived.
void CheckOrderTest::factsFromTheDatabase()
{
    TempDatabase::Options options;
    options.engine = Engines::current();
    options.documents = 0;
    TempDatabase t(options);
    QVERIFY2(t.isValid(), qPrintable(t.reason()));
    t.db().run(QStringLiteral("update BANK set OTZYV='V' where NEWNUM='044525187'"));
    t.addDocument(QStringLiteral("PL"), BankSamples::order(QStringLiteral("C1"), QStringLiteral("15"), QDate(2026, 4, 20)));
    t.addDocument(QStringLiteral("PL_A"), BankSamples::order(QStringLiteral("A1"), QStringLiteral("15"), QDate(2026, 4, 20)));
    t.addDocument(QStringLiteral("PL_A"), BankSamples::order(QStringLiteral("A2"), QStringLiteral("15"), QDate(2026, 4, 21)));

    PaymentOrder order = commercialOrder();
    const OrderFacts facts = OrderFacts::load(t.db(), QVector<PaymentOrder>{order});
    QCOMPARE(facts.banks.value(QStringLiteral("044525225")).correspondent, QStringLiteral("30101810400000000225"));
    QVERIFY(!facts.banks.value(QStringLiteral("044525225")).revoked);
    QVERIFY(facts.banks.value(QStringLiteral("044525187")).revoked);
    QVERIFY(facts.unifiedRecipient);
    QCOMPARE(facts.unifiedRecipient->inn, QStringLiteral("7727406020"));
    QCOMPARE(facts.unifiedRecipient->correspondent, QStringLiteral("40102810445370000059"));
    QCOMPARE(facts.unifiedStatuses, QSet<QString>{QStringLiteral("01")});
    QVERIFY(facts.codes.value(QStringLiteral("s")).contains(QStringLiteral("13")));
    QVERIFY(!facts.codes.value(QStringLiteral("s")).contains(QStringLiteral("09")));
    QVERIFY(facts.unifiedOnly.contains(QStringLiteral("18210101")));
    // The orders of that day, current and archived; the next day's is not read.
    QStringList ids;
    for (const StoredOrder &s : facts.stored)
        ids << s.id;
    ids.sort();
    QCOMPARE(ids, (QStringList{"A1", "C1"}));
    const QStringList problems = CheckOrder(order, facts);
    QVERIFY2(problems.size() == 2, qPrintable(problems.join(QLatin1Char('\n'))));
    QVERIFY(problems.at(0).contains(QStringLiteral("у банка с БИК 044525187 отозвана лицензия")));
    QVERIFY(problems.at(1).contains(QStringLiteral("(ID A1), документ № 15 от 20.04.2026 (ID C1)")));
}

// Each completed order of the demo passes the check and `export-bank --strict`, current and archived.
void CheckOrderTest::demoOrdersPass()
{
    TempDatabase::Options options;
    options.engine = Engines::current();
    options.demo = true;
    options.documents = 300;
    TempDatabase t(options);
    QVERIFY2(t.isValid(), qPrintable(t.reason()));
    for (const QString &table : {QStringLiteral("PL"), QStringLiteral("PL_A")}) {
        DataSet orders(t.db());
        orders.setSql(QStringLiteral("select * from %1 where PRIZN_DK='3'").arg(table));
        orders.open();
        QVERIFY(orders.recordCount() > 20);
        const QVector<PaymentOrder> all = PaymentOrder::allRows(orders);
        const OrderFacts facts = OrderFacts::load(t.db(), all);
        int unified = 0;
        for (const PaymentOrder &order : all) {
            const QStringList problems = CheckOrder(order, facts);
            QVERIFY2(problems.isEmpty(), qPrintable(order.id + QStringLiteral(": ") + problems.join(QLatin1Char('\n'))));
            unified += order.tax ? 1 : 0;
        }
        QVERIFY(unified > 0);
    }
    const QString out = QDir(t.folder()).filePath(QStringLiteral("out.txt"));
    QString errors;
    QCOMPARE(runProgram(t.folder(), {QStringLiteral("export-bank"), out, QStringLiteral("--strict")}, &errors), 0);
    QCOMPARE(runProgram(t.folder(), {QStringLiteral("export-bank"), out, QStringLiteral("--strict"), QStringLiteral("--archive")}, &errors), 0);
}

void CheckOrderTest::brokenVariantRefused_data()
{
    QTest::addColumn<bool>("unified");   // a demo unified tax payment, else a demo order to a supplier
    QTest::addColumn<QString>("change"); // SQL run on the database, ID for the order's ID
    QTest::addColumn<QString>("named");  // what the refusal says
    QTest::newRow("to a treasury account as an ordinary order")
        << false << "update PL set SCH_KT='03100643000000018500', MFOBANKPOL='017003983', K_SBANK_KT='40102810445370000059' where ID=:id"
        << "казначейский";
    QTest::newRow("ЕНП to another INN") << true << "update PL set INN_POL='7707083893' where ID=:id" << "ЕНП: ИНН получателя";
    QTest::newRow("ЕНП under a single tax's KBK") << true << "update PL set P104_KBK='18210102010011000110', P105_OKATO='45383000' where ID=:id"
                                                 << "платится только в составе ЕНП";
    QTest::newRow("ЕНП to another treasury account") << true << "update PL set SCH_KT='03100643000000016600' where ID=:id"
                                                     << "ЕНП: счёт получателя";
    QTest::newRow("ЕНП with an OKTMO in field 105") << true << "update PL set P105_OKATO='45383000' where ID=:id" << "105";
    QTest::newRow("abolished status") << true << "update PL set P101_STATU='09' where ID=:id" << "«09»";
    QTest::newRow("unknown basis") << true
                                   << "update PL set P104_KBK='18210803010011050110', P105_OKATO='45383000', P106_OSNOV='ХХ' where ID=:id"
                                   << "106";
    QTest::newRow("type in field 110") << true << "update PL set P110_TIP='НС' where ID=:id" << "110";
    QTest::newRow("field 22 of three digits") << true << "update PL set P22_KOD='123' where ID=:id" << "22";
    QTest::newRow("a bank not in the directory") << false << "delete from BANK where NEWNUM=(select MFOBANKPOL from PL where ID=:id)"
                                                << "нет в справочнике банков";
    QTest::newRow("a correspondent account of another bank") << false << "update PL set K_SBANK_KT='30101810400000000225' where ID=:id"
                                                           << "корр. счёт банка";
    QTest::newRow("a bank whose licence is revoked") << false << "update BANK set OTZYV='V' where NEWNUM=(select MFOBANKPOL from PL where ID=:id)"
                                                   << "отозвана лицензия";
    QTest::newRow("a second order of the same number, date and account")
        << false << "update PL set NOM=(select NOM from PL where ID=:id), DATE=(select DATE from PL where ID=:id) where ID=:other"
        << "Такой же номер, дата и счёт плательщика";
}

// A completed demo order changed to break one rule is refused by `export-bank --strict`, and the
// refusal names the rule.
void CheckOrderTest::brokenVariantRefused()
{
    QFETCH(bool, unified);
    QFETCH(QString, change);
    QFETCH(QString, named);
    TempDatabase::Options options;
    options.engine = Engines::current();
    options.demo = true;
    options.documents = 150;
    TempDatabase t(options);
    QVERIFY2(t.isValid(), qPrintable(t.reason()));
    // Two completed orders of the kind: the one changed, and another.
    QStringList ids;
    QSqlQuery q = t.db().run(QStringLiteral("select ID, NALOG from PL where PRIZN_DK='3' order by ID"));
    while (q.next())
        if (q.value(1).toBool() == unified)
            ids << q.value(0).toString();
    QVERIFY(ids.size() >= 2);
    const QString id = ids.first();
    const QString out = QDir(t.folder()).filePath(QStringLiteral("out.txt"));
    QString errors;
    QCOMPARE(runProgram(t.folder(), {QStringLiteral("export-bank"), out, QStringLiteral("--strict"), QStringLiteral("--id"), id}, &errors), 0);
    t.db().run(QString(change).replace(QStringLiteral(":id"), QStringLiteral("'%1'").arg(id)).replace(QStringLiteral(":other"),
                                                                                                 QStringLiteral("'%1'").arg(ids.last())));
    QVERIFY(QFile::remove(out));
    // Sent once already: sent again, as after a correction.
    QCOMPARE(runProgram(t.folder(), {QStringLiteral("export-bank"), out, QStringLiteral("--strict"), QStringLiteral("--resend"),
                                     QStringLiteral("--id"), id},
                        &errors),
             1);
    QVERIFY(!QFile::exists(out));
    const QStringList lines = errors.split(QLatin1Char('\n'), Qt::SkipEmptyParts).filter(QStringLiteral("(ID %1)").arg(id));
    QCOMPARE(lines.size(), 1);
    QVERIFY2(lines.first().contains(named), qPrintable(lines.first()));
}

QTEST_GUILESS_MAIN(CheckOrderTest)
#include "tst_checkorder.moc"
