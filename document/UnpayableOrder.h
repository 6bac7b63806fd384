#pragma once

#include <QString>
#include <QStringList>
#include <QVector>

struct PaymentOrder;

// What makes a stored order no payment at all: no amount, an amount not above zero, not a number
// or beyond the 999 999 999 999 999,99 the words are written for, a date missing or impossible.
// The bank file and the printout leave such an order out and name it. `storedDate` is the date
// column's text, for a date the engine could not read.
QStringList UnpayableFaults(const PaymentOrder &order, const QString &storedDate = {});
// Each half of it: the amount's fault, the date's; empty when there is none.
QString AmountFault(const PaymentOrder &order);
QString DateFault(const PaymentOrder &order, const QString &storedDate = {});

// An order as messages name it: "документ № 15 от 01.12.2026 (ID …)".
QString OrderName(const PaymentOrder &order);

// The orders that can be paid, in their order; each other one is named in `refused` with its faults.
QVector<PaymentOrder> PayableOrders(const QVector<PaymentOrder> &orders, QStringList *refused);
