#pragma once

#include <QString>

class DataSet;
class Session;

// The unified tax payment in one choice (its requisites: document/TaxFields, UnifiedTax).
namespace UnifiedTaxPayment {

// Fills the document being edited (q1's pending record) as a unified tax payment, the
// recipient and its bank from the directories read through the two queries. Empty when
// done; otherwise the message saying what the directories lack, and nothing is changed.
QString Fill(Session &session, DataSet &lookup, DataSet &bankQuery);

} // namespace UnifiedTaxPayment
