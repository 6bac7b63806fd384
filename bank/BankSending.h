#pragma once

#include "bank/ClientBankExchange.h"
#include "document/DocumentChoice.h"

#include <QDateTime>

#include <functional>

class Database;

// A send to the bank: the chosen completed orders that have not gone to the bank yet, or all
// of them again with `resend`, in the bank's file (`utf8` for banks that take UTF-8).
struct BankSending
{
    DocumentChoice choice;
    bool resend = false;
    bool utf8 = false;
};

// What a send found and did.
struct BankSent
{
    ClientBankExport file;
    int chosen = 0;        // completed orders of the choice
    int sentBefore = 0;    // of them, those that had gone to the bank before
    int leftOutAsSent = 0; // not sent again for that
    int sentAgain = 0;     // written though sent before
    int fresh = 0;         // written for the first time
};

// Of the choice's completed orders, how many there are and how many went to the bank before.
std::pair<int, int> CountChosen(Database &db, const DocumentChoice &choice);

// The orders a send writes: the choice's completed ones, less those sent before unless resent.
SqlStatement OrdersToSendSql(const BankSending &sending);

// Notes the moment the orders went into a bank file; throws when any of them is no longer there.
void RecordSent(Database &db, const QString &table, const QStringList &ids, const QDateTime &moment);

// In one write transaction: the orders to send read and held, the file written under a temporary
// name, the orders recorded as sent, the file given its name, the record committed. `approve`
// sees what is to be written first and may throw to stop. A file that cannot be written records
// nothing; a record that cannot be made leaves no file. Nothing to send writes nothing.
BankSent SendToBank(Database &db, const BankSending &sending, const QString &path, const QString &shownPath,
                    const std::function<void(const ClientBankExport &)> &approve = {});

// The counts a user is told after a send: new, sent again, left out as sent, failed the check, not written.
QStringList SentSummary(const BankSent &sent);
