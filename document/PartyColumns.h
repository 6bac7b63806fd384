#pragma once

#include "document/DocumentColumns.h"
#include "store/BankLookup.h"

#include <QList>

// A column of the document that a party fills: from the party's row of its directory
// (S_PLAT for the payer, S_POL for the recipient) or from the bank of its BIK.
struct PartyColumn
{
    DocumentField document;
    const char *directory = nullptr;          // the directory's column; none for a bank detail
    QString BankDetails::*bank = nullptr;     // the bank detail; none for a directory column
};

// What a new document takes from the default payer and the payer's bank.
const QList<PartyColumn> &PayerColumns();
// What the document takes from the recipient's row of the directory and the recipient's bank;
// the directory learns a new recipient from the same columns.
const QList<PartyColumn> &RecipientColumns();
