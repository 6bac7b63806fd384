#include "document/UnpayableOrder.h"
#include "document/PaymentOrder.h"
#include "money/AmountInWords.h"

#include <cmath>

namespace {

// A date the file's and the paper's dd.mm.yyyy can carry.
bool writableDate(const QDate &date)
{
    return date.isValid() && date.year() >= 1 && date.year() <= 9999;
}

} // namespace

QString AmountFault(const PaymentOrder &order)
{
    if (!order.amount)
        return QStringLiteral("сумма не указана");
    const double amount = *order.amount;
    const QString shown = QString::number(amount, 'g', 15);
    if (!std::isfinite(amount))
        return QStringLiteral("сумма %1 не является числом").arg(shown);
    if (amount < 0)
        return QStringLiteral("сумма %1 отрицательна").arg(shown);
    if (!AmountHasWords(amount))
        return QStringLiteral("сумма %1 больше 999 999 999 999 999,99").arg(shown);
    if (QString::number(amount, 'f', 2) == QLatin1String("0.00"))
        return QStringLiteral("сумма %1 равна нулю в копейках").arg(shown);
    return {};
}

QString DateFault(const PaymentOrder &order, const QString &storedDate)
{
    if (writableDate(order.date))
        return {};
    // A date the engine could not read comes back as none at all.
    const QString stored = storedDate.trimmed();
    return stored.isEmpty() ? QStringLiteral("дата не указана или невозможна") : QStringLiteral("дата «%1» невозможна").arg(stored);
}

QStringList UnpayableFaults(const PaymentOrder &order, const QString &storedDate)
{
    QStringList faults;
    for (const QString &fault : {AmountFault(order), DateFault(order, storedDate)})
        if (!fault.isEmpty())
            faults << fault;
    return faults;
}

QString OrderName(const PaymentOrder &order)
{
    return QStringLiteral("документ № %1 от %2 (ID %3)")
        .arg(order.number.trimmed(), writableDate(order.date) ? order.date.toString(QStringLiteral("dd.MM.yyyy")) : QStringLiteral("?"),
             order.id);
}

QVector<PaymentOrder> PayableOrders(const QVector<PaymentOrder> &orders, QStringList *refused)
{
    QVector<PaymentOrder> payable;
    payable.reserve(orders.size());
    for (const PaymentOrder &order : orders) {
        const QStringList faults = UnpayableFaults(order);
        if (faults.isEmpty())
            payable << order;
        else if (refused)
            *refused << OrderName(order) + QStringLiteral(": ") + faults.join(QStringLiteral("; "));
    }
    return payable;
}
