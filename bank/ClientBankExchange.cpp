#include "bank/ClientBankExchange.h"
#include "document/CheckOrder.h"
#include "document/DocumentColumns.h"
#include "document/OrderFacts.h"
#include "document/PaymentOrder.h"
#include "document/UnpayableOrder.h"
#include "store/AppError.h"
#include "store/Clock.h"
#include "store/DataSet.h"

#include <QSaveFile>
#include <QStringDecoder>
#include <QStringEncoder>


namespace {

using Line = std::pair<QString, QString>;

using F = DocumentField;

// The payer's and the recipient's columns, written under their keys (store/DocumentColumnList.h).
struct Party
{
    const char *side; // the key of the joined name, and the start of the account's second key
    F account, inn, kpp, bank, correspondent, bik, type, settlement;
    F names[4];
};

const Party parties[] = {
    {"Плательщик", F::payerAccount, F::payerInn, F::payerKpp, F::payerBank, F::payerCorrespondent, F::payerBik,
     F::payerSettlementType, F::payerSettlement, {F::payerName1, F::payerName2, F::payerName3, F::payerName4}},
    {"Получатель", F::recipientAccount, F::recipientInn, F::recipientKpp, F::recipientBank, F::recipientCorrespondent,
     F::recipientBik, F::recipientSettlementType, F::recipientSettlement,
     {F::recipientName1, F::recipientName2, F::recipientName3, F::recipientName4}},
};

// Fields 101 and 104 to 110, written for a tax payment only.
const F taxFields[] = {F::status, F::kbk, F::okato, F::basis, F::period, F::basisNumber, F::basisDate, F::paymentType};

const F purposeLines[] = {F::purpose1, F::purpose2, F::purpose3, F::purpose4, F::vatLine};

const char *const paymentKinds[] = {"", "электронно", "почтой", "телеграфом"};

QString key(const char *utf8)
{
    return QString::fromUtf8(utf8);
}

// One line per value: a line break of any kind, or a control character a bank's
// reader may split or stop at, would end it early.
QString oneLine(QString value)
{
    value.replace(QLatin1String("\r\n"), QLatin1String(" "));
    for (QChar &c : value) {
        const QChar::Category category = c.category();
        if (category == QChar::Other_Control || category == QChar::Separator_Line || category == QChar::Separator_Paragraph)
            c = QLatin1Char(' ');
    }
    return value.trimmed();
}

} // namespace

QList<std::pair<QString, QString>> ExchangeLines(const PaymentOrder &order)
{
    const auto text = [&](F field) { return oneLine(order.text(field)); };
    QList<Line> lines;
    const auto add = [&](const QString &k, const QString &v) { lines.append({k, v}); };
    // A column under its own key.
    const auto put = [&](F field) { add(exportKey(field), text(field)); };
    add(key("СекцияДокумент"), key("Платежное поручение"));
    put(F::number);
    add(exportKey(F::date), order.date.toString(QStringLiteral("dd.MM.yyyy")));
    add(exportKey(F::amount), order.amount ? QString::number(*order.amount, 'f', 2) : QString());
    for (const Party &p : parties) {
        const QString side = key(p.side);
        QStringList names;
        for (F name : p.names)
            names << text(name);
        const QString name = names.join(QLatin1Char(' ')).simplified();
        add(side + key("Счет"), text(p.account));
        add(side, name);
        put(p.inn);
        // Lines 2 to 4 carry an indirect settlement's account, bank and town, never more of the name.
        if (!name.isEmpty())
            add(side + key("1"), name);
        put(p.account);
        put(p.bank);
        add(exportKey(p.settlement), (text(p.type) + QLatin1Char(' ') + text(p.settlement)).trimmed());
        put(p.bik);
        put(p.correspondent);
        put(p.kpp);
    }
    const int kind = text(F::paymentKind).toInt();
    add(exportKey(F::paymentKind), key(paymentKinds[kind >= 0 && kind < 4 ? kind : 0]));
    const QString operation = text(F::operationKind);
    add(exportKey(F::operationKind), operation.isEmpty() ? QStringLiteral("01") : operation);
    // Field 22: a budget payment always carries it, another order when it has one.
    const QString accrualId = text(F::accrualId);
    if (order.tax || !accrualId.isEmpty())
        add(exportKey(F::accrualId), accrualId);

    QStringList purpose;
    for (F line : purposeLines)
        purpose << text(line);
    add(key("НазначениеПлатежа"), JoinPurpose(purpose, PurposeLineWidths()));
    for (int n = 0; n < 5; ++n)
        if (!purpose.at(n).isEmpty())
            add(exportKey(purposeLines[n]), purpose.at(n));
    if (order.tax)
        for (F field : taxFields)
            put(field);
    put(F::priority);
    add(key("КонецДокумента"), QString());
    return lines;
}

namespace {

// Whether an encoding holds a text. The encoder puts a substitute for a character it lacks and
// says nothing: only reading back tells. Made once per file, as opening a codec costs more than a line.
class EncodingCheck
{
public:
    explicit EncodingCheck(const char *encoding) : m_encoding(encoding), m_encoder(encoding), m_decoder(encoding) {}

    bool holds(const QString &text)
    {
        const QByteArray bytes = m_encoder.encode(text);
        const bool held = !m_encoder.hasError() && QString(m_decoder.decode(bytes)) == text && !m_decoder.hasError();
        // A converter keeps its error through resetState(): a failed one is made anew, so
        // that one order's character does not fail every order after it.
        if (held) {
            m_encoder.resetState();
            m_decoder.resetState();
        } else {
            m_encoder = QStringEncoder(m_encoding);
            m_decoder = QStringDecoder(m_encoding);
        }
        return held;
    }

    // The keys of the lines it cannot hold; the whole document is tried first, as it nearly always passes.
    QStringList unheld(const QList<Line> &lines)
    {
        QString all;
        for (const Line &line : lines)
            all += line.second + QLatin1Char('\n');
        QStringList keys;
        if (holds(all))
            return keys;
        for (const Line &line : lines)
            if (!holds(line.second))
                keys << line.first;
        return keys;
    }

private:
    const char *m_encoding;
    QStringEncoder m_encoder;
    QStringDecoder m_decoder;
};

QString lineText(const Line &line)
{
    return line.first == key("КонецДокумента") ? line.first : line.first + QLatin1Char('=') + line.second;
}

} // namespace

ClientBankExport WriteClientBankExchange(DataSet &documents, const OrderFacts &facts, bool utf8)
{
    const char *encoding = utf8 ? "UTF-8" : "windows-1251";
    ClientBankExport result;
    EncodingCheck check(encoding);
    QStringList blocks;
    QStringList accounts;
    QDate from, to;
    const PaymentOrderReader reader(documents);
    documents.first();
    for (int row = 0; row < documents.recordCount(); ++row) {
        documents.setRecNo(row);
        const PaymentOrder order = reader.read();
        const QString who = OrderName(order);
        const QStringList faults = UnpayableFaults(order, documents.text(DocumentColumn::Date));
        if (!faults.isEmpty()) {
            result.unwritable << who + QStringLiteral(": не записан, ") + faults.join(QStringLiteral("; "));
            continue;
        }
        // What a bank or the treasury would refuse is not sent: the first problem names it.
        if (const QStringList problems = CheckOrder(order, facts); !problems.isEmpty()) {
            QString line = who + QStringLiteral(": не записан, ") + problems.first();
            if (problems.size() > 1)
                line += QStringLiteral(" (и ещё ошибок: %1)").arg(problems.size() - 1);
            result.checkFailures << line;
            ++result.failedCheck;
            continue;
        }
        const QList<Line> lines = ExchangeLines(order);
        const QStringList unheld = check.unheld(lines);
        if (!unheld.isEmpty()) {
            result.unwritable << who + QStringLiteral(": в кодировке %1 не записывается текст полей %2")
                                           .arg(QLatin1String(encoding), unheld.join(QStringLiteral(", ")));
            continue;
        }
        QStringList texts;
        for (const Line &line : lines)
            texts << lineText(line);
        blocks << texts.join(QStringLiteral("\r\n"));
        from = from.isValid() ? std::min(from, order.date) : order.date;
        to = to.isValid() ? std::max(to, order.date) : order.date;
        const QString account = oneLine(order.payerAccount);
        if (!accounts.contains(account))
            accounts << account;
        ++result.written;
        result.writtenIds << order.id;
    }

    const QDateTime now = Clock::now();
    QStringList header = {
        QStringLiteral("1CClientBankExchange"),
        QStringLiteral("ВерсияФормата=1.03"),
        utf8 ? QStringLiteral("Кодировка=UTF-8") : QStringLiteral("Кодировка=Windows"),
        QStringLiteral("Отправитель=Платежные поручения"),
        QStringLiteral("Получатель="),
        QStringLiteral("ДатаСоздания=") + now.date().toString(QStringLiteral("dd.MM.yyyy")),
        QStringLiteral("ВремяСоздания=") + now.time().toString(QStringLiteral("HH:mm:ss")),
        QStringLiteral("ДатаНачала=") + (from.isValid() ? from : now.date()).toString(QStringLiteral("dd.MM.yyyy")),
        QStringLiteral("ДатаКонца=") + (to.isValid() ? to : now.date()).toString(QStringLiteral("dd.MM.yyyy")),
    };
    for (const QString &account : accounts)
        header << QStringLiteral("РасчСчет=") + account;
    header << QStringLiteral("Документ=Платежное поручение");
    QString text = header.join(QStringLiteral("\r\n")) + QStringLiteral("\r\n");
    for (const QString &block : blocks)
        text += block + QStringLiteral("\r\n");
    text += QStringLiteral("КонецФайла\r\n");
    QStringEncoder encoder(encoding);
    result.bytes = encoder.encode(text);
    return result;
}

SqlStatement ExchangeDocumentsSql(const DocumentChoice &choice)
{
    TableQuery query = CompletedDocuments(choice);
    query.orderBy = DocumentColumn::Date;
    query.thenBy = {DocumentColumn::Number};
    return query.statement();
}

void SaveExchangeFile(const QString &path, const QString &shownPath, const QByteArray &bytes)
{
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size() || !file.commit())
        throw AppError(QStringLiteral("Не записывается файл %1: %2").arg(shownPath, file.errorString()));
}
