#include "document/CheckOrder.h"

#include "document/CheckDigits.h"
#include "document/OrderFacts.h"
#include "document/PaymentOrder.h"
#include "document/TaxFields.h"
#include "document/UnpayableOrder.h"
#include "store/AsciiDigits.h"
#include "store/TextWidth.h"

#include <QDate>

#include <algorithm>
#include <optional>

namespace {

using Member = QString PaymentOrder::*;

// The orders a rule judges.
enum class Orders {
    Every,
    Simple,    // not marked as a tax payment
    Tax,       // marked as a tax payment: a budget payment's fields
    Unified,   // a tax payment under the unified tax payment's KBK
    OtherTax,  // a tax payment under any other KBK
};

struct Judged
{
    const PaymentOrder &order;
    const OrderFacts &facts;
    QString purpose; // the purpose lines joined, as a bank reads them
    bool unified;    // under the unified tax payment's KBK
};

// A broken rule's values for its message; nothing while the rule holds.
using Broken = std::optional<QStringList>;

// One rule, one row. A field's rule names the field and the form its value must have; any
// other rule says its problem with the values its test gives.
struct Rule
{
    Orders orders;
    const char *text; // a field's name, or the problem with %1, %2... for the test's values
    Member member;
    bool (*valid)(const QString &value, const OrderFacts &facts);
    const char *form;
    Broken (*broken)(const Judged &judged);
};

constexpr int MaxNumber = 6;
constexpr int MaxPurpose = 210;

QString trimmed(const PaymentOrder &order, Member member)
{
    return (order.*member).trimmed();
}

bool isZero(const QString &text)
{
    return text == QLatin1String("0");
}

bool allZeros(const QString &text)
{
    return std::all_of(text.begin(), text.end(), [](QChar c) { return c == u'0'; });
}

// dd.mm.yyyy of a date that exists.
bool isDate(const QString &text)
{
    if (text.size() != 10 || text.at(2) != u'.' || text.at(5) != u'.')
        return false;
    if (!isAsciiDigits(QStringView(text).left(2)) || !isAsciiDigits(QStringView(text).mid(3, 2)) || !isAsciiDigits(QStringView(text).right(4)))
        return false;
    return QDate(text.right(4).toInt(), text.mid(3, 2).toInt(), text.left(2).toInt()).isValid();
}

// The tax period's forms, as the period lists compose them: a code, the number of a month,
// quarter, half-year or none, and the year.
struct PeriodForm
{
    const char16_t *code;
    int from, to;
};

const PeriodForm periodForms[] = {
    {u"МС", 1, 12}, {u"КВ", 1, 4}, {u"ПЛ", 1, 2}, {u"ГД", 0, 0}, {u"Д1", 1, 12}, {u"Д2", 1, 12}, {u"Д3", 1, 12},
};

bool isPeriod(const QString &text, const OrderFacts &)
{
    if (isZero(text) || isDate(text))
        return true;
    if (text.size() != 10 || text.at(2) != u'.' || text.at(5) != u'.')
        return false;
    const QStringView part = QStringView(text).mid(3, 2);
    if (!isAsciiDigits(part) || !isAsciiDigits(QStringView(text).right(4)))
        return false;
    const int number = part.toInt();
    for (const PeriodForm &form : periodForms)
        if (QStringView(text).left(2) == QStringView(form.code))
            return number >= form.from && number <= form.to;
    return false;
}

bool isPriority(const QString &text, const OrderFacts &)
{
    return text.size() == 1 && text.at(0) >= u'1' && text.at(0) <= u'5';
}

// A code of a list; an installation whose list is empty has no word on the code, and what it
// does not know it does not refuse.
bool isListed(const QString &list, const QString &text, const OrderFacts &facts)
{
    const QSet<QString> codes = facts.codes.value(list);
    return codes.isEmpty() ? !text.isEmpty() : codes.contains(text);
}

bool isListedStatus(const QString &text, const OrderFacts &facts)
{
    return isListed(QStringLiteral("s"), text, facts);
}

bool isListedBasis(const QString &text, const OrderFacts &facts)
{
    return isListed(QStringLiteral("o"), text, facts);
}

bool isKbk(const QString &text, const OrderFacts &)
{
    return isAsciiDigits(text, 20) && !allZeros(text);
}

bool isOktmo(const QString &text, const OrderFacts &)
{
    return (isAsciiDigits(text, 8) || isAsciiDigits(text, 11)) && !allZeros(text);
}

bool isZeroValue(const QString &text, const OrderFacts &)
{
    return isZero(text);
}

// A basis document's number: "0", or the number without the sign №.
bool isDocumentNumber(const QString &text, const OrderFacts &)
{
    return !text.isEmpty() && !text.contains(u'№');
}

bool isDateOrZero(const QString &text, const OrderFacts &)
{
    return isZero(text) || isDate(text);
}

bool isEmptyValue(const QString &text, const OrderFacts &)
{
    return text.isEmpty();
}

bool isAccrualId(const QString &text, const OrderFacts &)
{
    return IsAccrualId(text);
}

bool isAccrualIdOrNone(const QString &text, const OrderFacts &)
{
    return text.isEmpty() || IsAccrualId(text);
}

// Nine characters of digits and Latin capitals (the reason code of positions 5-6 may be letters).
bool isKpp(const QString &text)
{
    if (text.size() != 9)
        return false;
    return std::all_of(text.begin(), text.end(), [](QChar c) { return isAsciiDigit(c) || (c >= u'A' && c <= u'Z'); });
}

// ---------------------------------------------------------------------------
// The two sides of the order

struct Side
{
    const char *who;
    Member account, bik, correspondent, inn, kpp;
    bool innMayBeZero; // a recipient without an INN writes "0"
};

const Side sides[] = {
    {"Плательщик", &PaymentOrder::payerAccount, &PaymentOrder::payerBik, &PaymentOrder::payerCorrespondent, &PaymentOrder::payerInn,
     &PaymentOrder::payerKpp, false},
    {"Получатель", &PaymentOrder::recipientAccount, &PaymentOrder::recipientBik, &PaymentOrder::recipientCorrespondent,
     &PaymentOrder::recipientInn, &PaymentOrder::recipientKpp, true},
};

constexpr int Payer = 0;
constexpr int Recipient = 1;

template <int S>
QString value(const Judged &j, Member Side::*member)
{
    return trimmed(j.order, sides[S].*member);
}

template <int S>
QString who()
{
    return QString::fromUtf8(sides[S].who);
}

template <int S>
Broken accountMissing(const Judged &j)
{
    return value<S>(j, &Side::account).isEmpty() ? Broken{{who<S>()}} : std::nullopt;
}

template <int S>
Broken accountForm(const Judged &j)
{
    const QString account = value<S>(j, &Side::account);
    return !account.isEmpty() && !CheckDigits::isAccount(account) ? Broken{{who<S>(), account}} : std::nullopt;
}

template <int S>
Broken bikForm(const Judged &j)
{
    const QString bik = value<S>(j, &Side::bik);
    return !CheckDigits::isBik(bik) ? Broken{{who<S>(), bik}} : std::nullopt;
}

template <int S>
Broken accountKey(const Judged &j)
{
    const QString account = value<S>(j, &Side::account);
    const QString bik = value<S>(j, &Side::bik);
    if (!CheckDigits::isAccount(account) || !CheckDigits::isBik(bik) || CheckDigits::accountMatchesBik(bik, account))
        return std::nullopt;
    return QStringList{who<S>(), account, bik};
}

template <int S>
Broken bankUnknown(const Judged &j)
{
    const QString bik = value<S>(j, &Side::bik);
    return CheckDigits::isBik(bik) && !j.facts.banks.contains(bik) ? Broken{{who<S>(), bik}} : std::nullopt;
}

template <int S>
Broken bankRevoked(const Judged &j)
{
    const QString bik = value<S>(j, &Side::bik);
    return j.facts.banks.value(bik).revoked ? Broken{{who<S>(), bik}} : std::nullopt;
}

template <int S>
Broken correspondentOfAnotherBank(const Judged &j)
{
    const QString bik = value<S>(j, &Side::bik);
    const auto bank = j.facts.banks.constFind(bik);
    if (bank == j.facts.banks.cend() || bank->revoked)
        return std::nullopt;
    const QString correspondent = value<S>(j, &Side::correspondent);
    if (correspondent == bank->correspondent)
        return std::nullopt;
    return QStringList{who<S>(), correspondent, bik, bank->correspondent};
}

template <int S>
QString innForms()
{
    return sides[S].innMayBeZero ? QStringLiteral("10 или 12 цифр или «0»") : QStringLiteral("10 или 12 цифр");
}

template <int S>
Broken innMissing(const Judged &j)
{
    return value<S>(j, &Side::inn).isEmpty() ? Broken{{who<S>(), innForms<S>()}} : std::nullopt;
}

template <int S>
Broken innForm(const Judged &j)
{
    const QString inn = value<S>(j, &Side::inn);
    if (inn.isEmpty() || (sides[S].innMayBeZero && isZero(inn)) || isAsciiDigits(inn, 10) || isAsciiDigits(inn, 12))
        return std::nullopt;
    return QStringList{who<S>(), inn, innForms<S>()};
}

template <int S>
Broken innDigits(const Judged &j)
{
    const QString inn = value<S>(j, &Side::inn);
    if (!(isAsciiDigits(inn, 10) || isAsciiDigits(inn, 12)) || CheckDigits::innIsValid(inn))
        return std::nullopt;
    return QStringList{who<S>(), inn};
}

// A sole trader (an INN of 12 digits) has no KPP.
template <int S>
Broken kppMissing(const Judged &j)
{
    return value<S>(j, &Side::kpp).isEmpty() && !isAsciiDigits(value<S>(j, &Side::inn), 12) ? Broken{{who<S>()}} : std::nullopt;
}

template <int S>
Broken kppForm(const Judged &j)
{
    const QString kpp = value<S>(j, &Side::kpp);
    return !kpp.isEmpty() && !isZero(kpp) && !isKpp(kpp) ? Broken{{who<S>(), kpp}} : std::nullopt;
}

// ---------------------------------------------------------------------------
// The order as a whole

// A fault said as a sentence of its own.
Broken sentence(QString fault)
{
    if (fault.isEmpty())
        return std::nullopt;
    fault[0] = fault.at(0).toUpper();
    return QStringList{fault};
}

Broken amountFault(const Judged &j)
{
    return sentence(AmountFault(j.order));
}

Broken dateFault(const Judged &j)
{
    return sentence(DateFault(j.order));
}

Broken numberMissing(const Judged &j)
{
    return j.order.number.trimmed().isEmpty() ? Broken{QStringList()} : std::nullopt;
}

Broken numberTooLong(const Judged &j)
{
    const QString number = j.order.number.trimmed();
    if (characterCount(number) <= MaxNumber)
        return std::nullopt;
    return QStringList{number, QString::number(MaxNumber)};
}

Broken purposeMissing(const Judged &j)
{
    return j.purpose.isEmpty() ? Broken{QStringList()} : std::nullopt;
}

Broken purposeTooLong(const Judged &j)
{
    const int count = characterCount(j.purpose);
    return count > MaxPurpose ? Broken{{QString::number(MaxPurpose), QString::number(count)}} : std::nullopt;
}

// A treasury account, or a bank whose account is the single treasury account: a budget payment.
bool toTheBudget(const PaymentOrder &order)
{
    return order.recipientAccount.trimmed().startsWith(QLatin1String("03"))
           || order.recipientCorrespondent.trimmed().startsWith(QLatin1String("40102"));
}

Broken budgetNotMarkedAsTax(const Judged &j)
{
    return toTheBudget(j.order) ? Broken{{j.order.recipientAccount.trimmed()}} : std::nullopt;
}

Broken taxToABankAccount(const Judged &j)
{
    const QString account = j.order.recipientAccount.trimmed();
    return account.startsWith(QLatin1String("03")) ? std::nullopt : Broken{{account}};
}

Broken taxBankNotTreasury(const Judged &j)
{
    const QString correspondent = j.order.recipientCorrespondent.trimmed();
    return correspondent.startsWith(QLatin1String("40102")) ? std::nullopt : Broken{{correspondent}};
}

// ---------------------------------------------------------------------------
// The unified tax payment against the installation's requisites

Broken unifiedStatus(const Judged &j)
{
    // A database made before the unified payment's rules came has none: its statuses are not judged.
    const QString status = j.order.status.trimmed();
    if (j.facts.unifiedStatuses.isEmpty() || j.facts.unifiedStatuses.contains(status))
        return std::nullopt;
    QStringList allowed = j.facts.unifiedStatuses.values();
    allowed.sort();
    for (QString &s : allowed)
        s = QStringLiteral("«%1»").arg(s);
    return QStringList{status, allowed.join(QStringLiteral(" или "))};
}

Broken unifiedRecipientUnknown(const Judged &j)
{
    return j.facts.unifiedRecipient ? std::nullopt : Broken{{QLatin1String(UnifiedTax::TreasuryAccount)}};
}

template <Member Order, QString UnifiedRecipient::*Installed>
Broken unifiedRequisite(const Judged &j)
{
    if (!j.facts.unifiedRecipient)
        return std::nullopt;
    const QString stated = trimmed(j.order, Order);
    const QString installed = (*j.facts.unifiedRecipient).*Installed;
    return stated == installed ? std::nullopt : Broken{{stated, installed}};
}

bool toTheUnifiedRecipient(const Judged &j)
{
    if (!j.facts.unifiedRecipient)
        return false;
    return j.order.recipientAccount.trimmed() == j.facts.unifiedRecipient->account
           || j.order.recipientInn.trimmed() == j.facts.unifiedRecipient->inn;
}

bool startsAny(const QString &kbk, const QStringList &beginnings)
{
    return std::any_of(beginnings.begin(), beginnings.end(), [&](const QString &b) { return kbk.startsWith(b); });
}

Broken paidOnlyAsUnified(const Judged &j)
{
    const QString kbk = j.order.kbk.trimmed();
    if (!toTheUnifiedRecipient(j) || !startsAny(kbk, j.facts.unifiedOnly) || startsAny(kbk, j.facts.ownKbk))
        return std::nullopt;
    return QStringList{kbk, QLatin1String(UnifiedTax::Kbk)};
}

// ---------------------------------------------------------------------------
// Another stored order of the same number, date and account

Broken duplicate(const Judged &j)
{
    if (j.order.number.trimmed().isEmpty() || !j.order.date.isValid())
        return std::nullopt;
    QStringList others;
    const auto range = j.facts.stored.equal_range(OrderFacts::duplicateKey(j.order));
    for (auto it = range.first; it != range.second; ++it)
        if (it->id != j.order.id)
            others << QStringLiteral("документ № %1 от %2 (ID %3)").arg(it->number, it->date.toString(QStringLiteral("dd.MM.yyyy")), it->id);
    if (others.isEmpty())
        return std::nullopt;
    others.sort();
    return QStringList{others.join(QStringLiteral(", "))};
}

// ---------------------------------------------------------------------------

using P = PaymentOrder;
using O = Orders;

// A field's rule: its name and the form its value must have.
Rule field(Orders orders, const char *name, Member member, bool (*valid)(const QString &, const OrderFacts &), const char *form)
{
    return {orders, name, member, valid, form, nullptr};
}

// Any other rule: its problem, and the test that gives the values the problem names.
Rule problem(Orders orders, const char *text, Broken (*broken)(const Judged &))
{
    return {orders, text, nullptr, nullptr, nullptr, broken};
}

// Every rule, in the order its problem is named. A rule the Treasury or the Bank of Russia
// changes is one row; the code lists and the unified payment's rules are data (N_PARAM, N_ENP).
const Rule rules[] = {
    problem(O::Every, "%1", amountFault),
    problem(O::Every, "%1", dateFault),
    problem(O::Every, "Номер документа не указан", numberMissing),
    problem(O::Every, "Номер документа «%1» длиннее %2 знаков", numberTooLong),

    problem(O::Every, "%1: счёт не указан", accountMissing<Payer>),
    problem(O::Every, "%1: счёт «%2» неверен: нужно 20 цифр", accountForm<Payer>),
    problem(O::Every, "%1: БИК «%2» неверен: нужно 9 цифр", bikForm<Payer>),
    problem(O::Every, "%1: счёт %2 не сходится с БИК %3 по контрольному ключу", accountKey<Payer>),
    problem(O::Every, "%1: банка с БИК %2 нет в справочнике банков", bankUnknown<Payer>),
    problem(O::Every, "%1: у банка с БИК %2 отозвана лицензия", bankRevoked<Payer>),
    problem(O::Every, "%1: корр. счёт банка «%2» не тот, что у БИК %3 в справочнике банков («%4»)", correspondentOfAnotherBank<Payer>),
    problem(O::Every, "%1: ИНН не указан: нужно %2", innMissing<Payer>),
    problem(O::Every, "%1: ИНН «%2» неверен: нужно %3", innForm<Payer>),
    problem(O::Every, "%1: ИНН %2 неверен: не сходятся контрольные цифры", innDigits<Payer>),
    problem(O::Every, "%1: КПП не указан: нужно 9 знаков или «0»; пустым он бывает только у предпринимателя", kppMissing<Payer>),
    problem(O::Every, "%1: КПП «%2» неверен: нужно 9 знаков (цифры, в 5-6 знаках и латинские буквы) или «0»", kppForm<Payer>),

    problem(O::Every, "%1: счёт не указан", accountMissing<Recipient>),
    problem(O::Every, "%1: счёт «%2» неверен: нужно 20 цифр", accountForm<Recipient>),
    problem(O::Every, "%1: БИК «%2» неверен: нужно 9 цифр", bikForm<Recipient>),
    problem(O::Every, "%1: счёт %2 не сходится с БИК %3 по контрольному ключу", accountKey<Recipient>),
    problem(O::Every, "%1: банка с БИК %2 нет в справочнике банков", bankUnknown<Recipient>),
    problem(O::Every, "%1: у банка с БИК %2 отозвана лицензия", bankRevoked<Recipient>),
    problem(O::Every, "%1: корр. счёт банка «%2» не тот, что у БИК %3 в справочнике банков («%4»)", correspondentOfAnotherBank<Recipient>),
    problem(O::Every, "%1: ИНН не указан: нужно %2", innMissing<Recipient>),
    problem(O::Every, "%1: ИНН «%2» неверен: нужно %3", innForm<Recipient>),
    problem(O::Every, "%1: ИНН %2 неверен: не сходятся контрольные цифры", innDigits<Recipient>),
    problem(O::Every, "%1: КПП не указан: нужно 9 знаков или «0»; пустым он бывает только у предпринимателя", kppMissing<Recipient>),
    problem(O::Every, "%1: КПП «%2» неверен: нужно 9 знаков (цифры, в 5-6 знаках и латинские буквы) или «0»", kppForm<Recipient>),

    field(O::Every, "21 (очерёдность)", &P::priority, isPriority, "цифра от 1 до 5"),
    problem(O::Every, "Назначение платежа не указано", purposeMissing),
    problem(O::Every, "Назначение платежа длиннее %1 знаков: %2", purposeTooLong),
    field(O::Simple, "22 (код, УИН)", &P::accrualId, isAccrualIdOrNone, "«0» или 20 либо 25 цифр, не одни нули"),

    // A budget payment, by its recipient's account or bank, carries the tax fields.
    problem(O::Simple, "Получатель: счёт %1 казначейский: это платёж в бюджет, выберите платёж «НАЛОГ» или «ЕНП» и заполните поля 101, 104-110", budgetNotMarkedAsTax),
    problem(O::Tax, "Получатель: счёт «%1» не казначейский: платёж в бюджет идёт на счёт, начинающийся с 03", taxToABankAccount),
    problem(O::Tax, "Получатель: корр. счёт банка «%1» не единый казначейский: нужен счёт, начинающийся с 40102", taxBankNotTreasury),

    // The unified tax payment: the installation's recipient, fields 105 to 109 "0".
    problem(O::Unified, "Поле 101 (статус составителя) «%1» неверно для ЕНП: нужно %2", unifiedStatus),
    problem(O::Unified, "ЕНП: в справочнике получателей нет получателя ЕНП (счёт %1)", unifiedRecipientUnknown),
    problem(O::Unified, "ЕНП: ИНН получателя «%1», а у получателя ЕНП %2", unifiedRequisite<&P::recipientInn, &UnifiedRecipient::inn>),
    problem(O::Unified, "ЕНП: КПП получателя «%1», а у получателя ЕНП %2", unifiedRequisite<&P::recipientKpp, &UnifiedRecipient::kpp>),
    problem(O::Unified, "ЕНП: счёт получателя «%1», а у получателя ЕНП %2", unifiedRequisite<&P::recipientAccount, &UnifiedRecipient::account>),
    problem(O::Unified, "ЕНП: БИК банка получателя «%1», а у получателя ЕНП %2", unifiedRequisite<&P::recipientBik, &UnifiedRecipient::bik>),
    problem(O::Unified, "ЕНП: корр. счёт банка получателя (поле 15) «%1», а у банка получателя ЕНП %2", unifiedRequisite<&P::recipientCorrespondent, &UnifiedRecipient::correspondent>),
    field(O::Unified, "105 (ОКТМО)", &P::okato, isZeroValue, "«0» в ЕНП"),
    field(O::Unified, "106 (основание)", &P::basis, isZeroValue, "«0» в ЕНП"),
    field(O::Unified, "107 (налоговый период)", &P::period, isZeroValue, "«0» в ЕНП"),
    field(O::Unified, "108 (номер документа)", &P::basisNumber, isZeroValue, "«0» в ЕНП"),
    field(O::Unified, "109 (дата документа)", &P::basisDate, isZeroValue, "«0» в ЕНП"),

    // Any other tax payment: its own KBK and territory, the codes of today's lists.
    field(O::OtherTax, "101 (статус составителя)", &P::status, isListedStatus, "статус из действующего перечня (09-12 отменены)"),
    field(O::OtherTax, "104 (КБК)", &P::kbk, isKbk, "20 цифр, не одни нули"),
    problem(O::OtherTax, "КБК %1 — налог, который платится только в составе ЕНП: укажите КБК ЕНП %2", paidOnlyAsUnified),
    field(O::OtherTax, "105 (ОКТМО)", &P::okato, isOktmo, "8 или 11 цифр, не одни нули"),
    field(O::OtherTax, "106 (основание)", &P::basis, isListedBasis, "основание из перечня оснований или «0»"),
    field(O::OtherTax, "107 (налоговый период)", &P::period, isPeriod, "МС.мм.гггг, КВ.кв.гггг, ПЛ.пг.гггг, ГД.00.гггг, Д1, Д2 или Д3.мм.гггг, дата дд.мм.гггг или «0»"),
    field(O::OtherTax, "108 (номер документа)", &P::basisNumber, isDocumentNumber, "номер документа без знака № или «0»"),
    field(O::OtherTax, "109 (дата документа)", &P::basisDate, isDateOrZero, "дата дд.мм.гггг или «0»"),
    field(O::Tax, "110 (тип платежа)", &P::paymentType, isEmptyValue, "пусто: поле не заполняется с 2015 года"),
    field(O::Tax, "22 (код, УИН)", &P::accrualId, isAccrualId, "«0» или 20 либо 25 цифр, не одни нули"),

    problem(O::Every, "Такой же номер, дата и счёт плательщика уже у другого документа: %1; банк не примет оба", duplicate),
};

bool judges(Orders orders, const Judged &j)
{
    switch (orders) {
    case Orders::Every: return true;
    case Orders::Simple: return !j.order.tax;
    case Orders::Tax: return j.order.tax;
    case Orders::Unified: return j.order.tax && j.unified;
    case Orders::OtherTax: return j.order.tax && !j.unified;
    }
    return false;
}

// %1, %2... replaced by the values in one pass: a value's own % stays as it is.
QString filled(const QString &text, const QStringList &values)
{
    QString out;
    for (qsizetype i = 0; i < text.size(); ++i) {
        if (text.at(i) == u'%' && i + 1 < text.size() && text.at(i + 1).isDigit()) {
            out += values.value(text.at(i + 1).digitValue() - 1);
            ++i;
        } else {
            out += text.at(i);
        }
    }
    return out;
}

QString fieldProblem(const Rule &rule, const QString &value)
{
    const QString field = QString::fromUtf8(rule.text);
    const QString form = QString::fromUtf8(rule.form);
    if (value.isEmpty())
        return QStringLiteral("Поле %1 не заполнено: нужно %2").arg(field, form);
    return QStringLiteral("Поле %1 «%2» неверно: нужно %3").arg(field, value, form);
}

} // namespace

QStringList CheckOrder(const PaymentOrder &order, const OrderFacts &facts)
{
    const Judged judged{order, facts, order.purpose(), order.kbk.trimmed() == QLatin1String(UnifiedTax::Kbk)};
    QStringList problems;
    for (const Rule &rule : rules) {
        if (!judges(rule.orders, judged))
            continue;
        if (rule.member) {
            const QString value = trimmed(order, rule.member);
            if (!rule.valid(value, facts))
                problems << fieldProblem(rule, value);
            continue;
        }
        if (const Broken values = rule.broken(judged))
            problems << filled(QString::fromUtf8(rule.text), *values);
    }
    return problems;
}
