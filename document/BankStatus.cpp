#include "document/BankStatus.h"

#include "document/DocumentColumns.h"

namespace {
const QString storedForm = QStringLiteral("yyyy-MM-dd HH:mm:ss");
const QString shownDay = QStringLiteral("dd.MM.yyyy");
} // namespace

namespace BankStatus {

QString sentAtText(const QDateTime &moment)
{
    return moment.toString(storedForm);
}

QDateTime sentAtMoment(const QString &stored)
{
    return QDateTime::fromString(stored.trimmed(), storedForm);
}

QString mark(const QString &sentAt, const QDate &paidOn)
{
    if (paidOn.isValid())
        return PaidMark;
    return sentAt.trimmed().isEmpty() ? QString() : SentMark;
}

static QString sentText(const QString &sentAt)
{
    const QDateTime moment = sentAtMoment(sentAt);
    // A moment written by another tool is shown as it is stored.
    return moment.isValid() ? moment.toString(QStringLiteral("dd.MM.yyyy HH:mm")) : sentAt.trimmed();
}

QString line(const QString &sentAt, const QDate &paidOn)
{
    const bool sent = !sentAt.trimmed().isEmpty();
    if (!sent && !paidOn.isValid())
        return QStringLiteral("В банк не отправлен");
    if (!sent)
        return QStringLiteral("Оплачен банком %1").arg(paidOn.toString(shownDay));
    const QString went = QStringLiteral("Отправлен в банк %1").arg(sentText(sentAt));
    return paidOn.isValid() ? went + QStringLiteral(", оплачен банком %1").arg(paidOn.toString(shownDay))
                            : went + QStringLiteral(", банк ещё не оплатил");
}

QString sentWarning(const QString &sentAt)
{
    return QStringLiteral("Документ отправлен в банк %1: у банка его копия.\n"
                          "Если изменить документ, он уйдёт в банк заново при следующей выгрузке.")
        .arg(sentText(sentAt));
}

RowFilter sentNotPaid()
{
    RowFilter filter(DocumentColumn::SentAt, QString(), true);
    filter.also(RowFilter(DocumentColumn::PaidOn, QString()));
    return filter;
}

QString notSentCondition()
{
    return QStringLiteral("(%1 is null or %1='')").arg(DocumentColumn::SentAt);
}

QString sentCondition()
{
    return QStringLiteral("(%1 is not null and %1<>'')").arg(DocumentColumn::SentAt);
}

} // namespace BankStatus
