#pragma once

#include <QSet>
#include <QString>

// Field 20 («Наз. пл.»): the income type code of a payment of income to a person, a code of the
// Bank of Russia's list kept as data in N_PARAM; empty on every other order.
namespace IncomeType {

// The list's key in N_PARAM.
inline const QString CodeList = QStringLiteral("n");

// Empty, or a code of the list. An installation without the list has no word on a code and
// refuses none. The one rule of the field, for the editor and for the check of an order.
bool Accepted(const QString &code, const QSet<QString> &listed);

} // namespace IncomeType
