#pragma once

#include <QStringList>

struct OrderFacts;
struct PaymentOrder;

// What a bank or the treasury would refuse in one payment order, judged with what the program
// knows (OrderFacts): its form (accounts against their BIKs, INN, KPP, priority, number, purpose,
// amount and date), its banks in the directory, a budget payment's fields 101, 104 to 110 and 22,
// the unified tax payment's requisites, and a second order of the same number, date and account.
// One short sentence per broken rule, in the rules' order; empty when the order passes.
QStringList CheckOrder(const PaymentOrder &order, const OrderFacts &facts);
