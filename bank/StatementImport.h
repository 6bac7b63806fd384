#pragma once

#include <QDate>
#include <QList>
#include <QString>
#include <QStringList>

#include <functional>

class Database;

// An order still unpaid this many banking days (Monday to Friday; holidays not counted apart)
// after it was sent, by the end of the statement's period, is named in the report.
inline constexpr int PaymentBankingDays = 3;

// One order or one debit as the report lists it.
struct StatementEntry
{
    QString number;
    QDate date;
    qint64 amount = 0; // kopecks
    QString party;     // the recipient
    QString when;      // the day it was debited, or the moment it was sent
};

// A list the report gives in full up to a limit, and its exact count beyond it.
struct StatementList
{
    QList<StatementEntry> entries;
    int count = 0;
    qint64 total = 0;
    void add(const StatementEntry &entry);
};

// What reading a statement found and marked.
struct StatementImport
{
    QString encoding;
    QDate from, to;
    QStringList accounts;        // of the payer directory
    QStringList foreignAccounts; // not in it: their documents were not matched
    StatementList paid;          // orders marked paid now
    StatementList alreadyPaid;   // orders a statement had marked before
    StatementList unknownDebits; // debits of no order of the program
    StatementList credits;       // money that came in
    StatementList unpaid;        // sent long enough before the period's end and still not paid
    QStringList balanceProblems; // where the statement's own sums disagree
    QStringList uncheckedBalances;
    int otherDocuments = 0;      // neither debited nor credited to a directory account
};

// Reads the statement at `path` and, in one transaction, marks the orders its debits paid
// (`PAID_ON` set to the day of the debit, in PL or PL_A), an order only where it is not marked
// yet. Throws AppError, and marks nothing, for a file that cannot be read as a statement (the
// reader's refusals), a statement without account sections, or one for no account of the payer
// directory. `progress` hears of the bytes read and may throw to stop.
StatementImport ImportStatement(Database &db, const QString &path,
                                const std::function<void(qint64, qint64)> &progress = {});

// The report, line by line: the counts, each list up to `listed` entries, the balances.
QStringList StatementReport(const StatementImport &import, int listed);
