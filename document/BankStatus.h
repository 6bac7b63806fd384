#pragma once

#include "store/RowFilter.h"

#include <QDate>
#include <QDateTime>
#include <QString>

// Where an order stands with the bank: when it last went into a bank file (`SENT_AT`, its
// moment as ISO text, which sorts as time does) and the day the bank debited it (`PAID_ON`).
namespace BankStatus {

inline const QString PaidMark = QStringLiteral("✔");
inline const QString SentMark = QStringLiteral("О");

// The stored form of the moment an order went into a bank file, and back; invalid for none.
QString sentAtText(const QDateTime &moment);
QDateTime sentAtMoment(const QString &stored);

// The register's narrow column: paid, sent, or nothing.
QString mark(const QString &sentAt, const QDate &paidOn);
// The selected order's standing, in words, for the line under the grid.
QString line(const QString &sentAt, const QDate &paidOn);
// What opening a sent order for editing says first.
QString sentWarning(const QString &sentAt);

// The rows of a list that went to the bank and are not paid yet.
RowFilter sentNotPaid();
// An SQL condition on an order not sent yet: an empty text and a null alike.
QString notSentCondition();
QString sentCondition();

} // namespace BankStatus
