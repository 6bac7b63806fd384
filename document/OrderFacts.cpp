#include "document/OrderFacts.h"
#include "document/DocumentColumns.h"
#include "document/PaymentOrder.h"
#include "document/TaxFields.h"
#include "store/Database.h"
#include "store/DataSet.h"

#include <QSqlQuery>

namespace {

// Dates bound in pieces below either engine's limit of bound values.
constexpr int DatesPerStatement = 500;

bool hasTable(Database &db, const QString &name)
{
    const QStringList tables = db.connection().tables();
    return std::any_of(tables.begin(), tables.end(), [&](const QString &t) { return t.compare(name, Qt::CaseInsensitive) == 0; });
}

void readBanks(Database &db, const QSet<QString> &biks, OrderFacts &facts)
{
    DataSet bank(db);
    for (const QString &bik : biks) {
        if (bik.isEmpty())
            continue;
        bank.close();
        bank.setQuery({QStringLiteral("BANK"), {{QStringLiteral("NEWNUM"), bik}}});
        bank.open();
        if (bank.isEmpty())
            continue;
        // The first row, as every look-up by BIK takes it.
        bank.first();
        const bool revoked = bank.hasColumn(QStringLiteral("OTZYV")) && !bank.text(QStringLiteral("OTZYV")).trimmed().isEmpty();
        facts.banks.insert(bik, {bank.text(QStringLiteral("KSNP")).trimmed(), revoked});
    }
}

void readCodes(Database &db, OrderFacts &facts)
{
    DataSet codes(db);
    codes.setQuery({QStringLiteral("N_PARAM")});
    codes.open();
    for (codes.first(); !codes.eof(); codes.next())
        facts.codes[codes.text(QStringLiteral("TIP"))].insert(codes.text(QStringLiteral("KOD")).trimmed());
}

// The recipient directory's row for the treasury account; its BIK joins the banks to read.
void readUnifiedRecipient(Database &db, OrderFacts &facts, QSet<QString> &biks)
{
    DataSet recipient(db);
    recipient.setQuery({QStringLiteral("S_POL"), {{QStringLiteral("SCHET"), QLatin1String(UnifiedTax::TreasuryAccount)}}});
    recipient.open();
    if (recipient.isEmpty())
        return;
    recipient.first();
    const auto text = [&](const char *column) { return recipient.text(QLatin1String(column)).trimmed(); };
    facts.unifiedRecipient = UnifiedRecipient{text("INN"), text("KPP"), text("SCHET"), text("BIK"), QString()};
    biks.insert(facts.unifiedRecipient->bik);
}

void readUnifiedRules(Database &db, OrderFacts &facts)
{
    // A database made before the rules came has none until `init` brings them.
    if (!hasTable(db, QStringLiteral("N_ENP")))
        return;
    DataSet rules(db);
    rules.setQuery({QStringLiteral("N_ENP")});
    rules.open();
    for (rules.first(); !rules.eof(); rules.next()) {
        const QString kind = rules.text(QStringLiteral("TIP")).trimmed();
        const QString code = rules.text(QStringLiteral("KOD")).trimmed();
        if (code.isEmpty())
            continue;
        if (kind == QLatin1String("s"))
            facts.unifiedStatuses.insert(code);
        else if (kind == QLatin1String("e"))
            facts.unifiedOnly << code;
        else if (kind == QLatin1String("x"))
            facts.ownKbk << code;
    }
}

// The dates bound in pieces; a duplicate shares its date, so each piece is judged alone.
QList<QVariantList> datePieces(Database &db, const QSet<QDate> &dates)
{
    QVariantList all;
    for (const QDate &date : dates)
        if (date.isValid())
            all << db.dialect().toDb(ColumnKind::Date, date);
    QList<QVariantList> pieces;
    for (qsizetype from = 0; from < all.size(); from += DatesPerStatement)
        pieces << all.mid(from, DatesPerStatement);
    return pieces;
}

QString marks(const QVariantList &values)
{
    QStringList marks;
    marks.fill(QStringLiteral("?"), values.size());
    return marks.join(QLatin1Char(','));
}

// Every stored order, current and archived, that shares its number, date and payer's account
// with another: the database finds the few shared keys, then only their orders are read.
void readStoredOrders(Database &db, const QSet<QDate> &dates, OrderFacts &facts)
{
    QSet<QString> shared;
    QVariantList sharedDates;
    for (const QVariantList &piece : datePieces(db, dates)) {
        const QString m = marks(piece);
        QSqlQuery q = db.run(QStringLiteral("select trim(NOM), DATE, trim(SCH_DT) from (select NOM, DATE, SCH_DT from %1 where DATE in (%3) "
                                            "union all select NOM, DATE, SCH_DT from %2 where DATE in (%3)) d "
                                            "group by trim(NOM), DATE, trim(SCH_DT) having count(*) > 1")
                                 .arg(DocumentTable::Current, DocumentTable::Archive, m),
                             piece + piece);
        while (q.next()) {
            shared << OrderFacts::duplicateKey(q.value(0).toString(), q.value(1).toDate(), q.value(2).toString());
            sharedDates << q.value(1);
        }
    }
    if (shared.isEmpty())
        return;
    for (const QString &table : {DocumentTable::Current, DocumentTable::Archive}) {
        for (qsizetype from = 0; from < sharedDates.size(); from += DatesPerStatement) {
            const QVariantList piece = sharedDates.mid(from, DatesPerStatement);
            QSqlQuery q = db.run(QStringLiteral("select ID, NOM, DATE, SCH_DT from %1 where DATE in (%2)").arg(table, marks(piece)), piece);
            while (q.next()) {
                const StoredOrder order{q.value(0).toString(), q.value(1).toString().trimmed(), q.value(2).toDate()};
                const QString key = OrderFacts::duplicateKey(order.number, order.date, q.value(3).toString());
                if (shared.contains(key))
                    facts.stored.insert(key, order);
            }
        }
    }
}

} // namespace

QString OrderFacts::duplicateKey(const QString &number, const QDate &date, const QString &payerAccount)
{
    return number.trimmed() + QLatin1Char('|') + date.toString(Qt::ISODate) + QLatin1Char('|') + payerAccount.trimmed();
}

QString OrderFacts::duplicateKey(const PaymentOrder &order)
{
    return duplicateKey(order.number, order.date, order.payerAccount);
}

OrderFacts OrderFacts::load(Database &db, const QVector<PaymentOrder> &orders)
{
    QSet<QString> biks;
    QSet<QDate> dates;
    for (const PaymentOrder &order : orders) {
        biks << order.payerBik.trimmed() << order.recipientBik.trimmed();
        dates << order.date;
    }
    return load(db, biks, dates);
}

OrderFacts OrderFacts::load(Database &db, QSet<QString> biks, const QSet<QDate> &dates)
{
    OrderFacts facts;
    readCodes(db, facts);
    readUnifiedRecipient(db, facts, biks);
    readUnifiedRules(db, facts);
    readBanks(db, biks, facts);
    if (facts.unifiedRecipient)
        facts.unifiedRecipient->correspondent = facts.banks.value(facts.unifiedRecipient->bik).correspondent;
    readStoredOrders(db, dates, facts);
    return facts;
}

OrderFacts OrderFacts::load(Database &db, DataSet &orders)
{
    // Only what the look-ups need: the BIKs and the dates.
    QSet<QString> biks;
    QSet<QDate> dates;
    const int payerBik = orders.columnIndex(QStringLiteral("MFOBANK_PL"));
    const int recipientBik = orders.columnIndex(DocumentColumn::RecipientBik);
    for (orders.first(); !orders.eof(); orders.next()) {
        biks << orders.text(payerBik).trimmed() << orders.text(recipientBik).trimmed();
        dates << orders.value(DocumentColumn::Date).toDate();
    }
    return load(db, biks, dates);
}
