#include "document/PartyColumns.h"

namespace {
using F = DocumentField;
using B = BankDetails;
} // namespace

const QList<PartyColumn> &PayerColumns()
{
    static const QList<PartyColumn> columns = {
        {F::payerName1, "NAME1"},
        {F::payerName2, "NAME2"},
        {F::payerName3, "NAME3"},
        {F::payerName4, "NAME4"},
        {F::payerAccount, "SCHET"},
        {F::payerInn, "INN"},
        {F::payerKpp, "KPP"},
        {F::payerBik, "BIK"},
        {F::payerBank, nullptr, &B::name},
        {F::payerCorrespondent, nullptr, &B::correspondent},
        {F::payerSettlement, nullptr, &B::settlement},
        {F::payerSettlementType, nullptr, &B::settlementType},
    };
    return columns;
}

const QList<PartyColumn> &RecipientColumns()
{
    static const QList<PartyColumn> columns = {
        {F::recipientInn, "INN"},
        {F::recipientKpp, "KPP"},
        {F::recipientName1, "NAME1"},
        {F::recipientName2, "NAME2"},
        {F::recipientName3, "NAME3"},
        {F::recipientName4, "NAME4"},
        {F::recipientAccount, "SCHET"},
        {F::recipientBik, "BIK"},
        {F::recipientBank, nullptr, &B::name},
        {F::recipientCorrespondent, nullptr, &B::correspondent},
        {F::recipientSettlement, nullptr, &B::settlement},
        {F::recipientSettlementType, nullptr, &B::settlementType},
    };
    return columns;
}
