#pragma once

#include <QDate>
#include <QString>
#include <QStringList>

#include <functional>
#include <optional>

class QIODevice;

// The bank's statement in the client-bank exchange format (1CClientBankExchange): the header,
// an account section with its balances per account (and often per day), then documents of
// every kind. Amounts are in kopecks.
struct StatementHeader
{
    QString version;
    QString encoding; // as the header names it
    QDate from, to;
    QStringList accounts;
};

struct StatementAccount
{
    int line = 0; // of its СекцияРасчСчет
    QString account;
    QDate from, to;
    std::optional<qint64> opening, credited, debited, closing;
};

struct StatementDocument
{
    int line = 0; // of its СекцияДокумент
    QString kind;
    QString number;
    QDate date;
    qint64 amount = 0;
    // ...Счет, and ...РасчСчет where a bank settles for its client; the whole name, or its first line.
    QString payerAccount, payerSettlementAccount, payer;
    QString recipientAccount, recipientSettlementAccount, recipient;
    QDate debited;  // ДатаСписано
    QDate credited; // ДатаПоступило
};

// Reads a statement a line at a time, so a file of any length takes little memory, in the code
// page its header names (Windows-1251, DOS 866, or UTF-8), and hands each part on as it ends.
class StatementReader
{
public:
    std::function<void(const StatementHeader &)> header; // once, before the first section
    std::function<void(const StatementAccount &)> account;
    std::function<void(const StatementDocument &)> document;
    // Bytes read and the file's size, now and then; may throw to stop.
    std::function<void(qint64 done, qint64 total)> progress;

    // Throws AppError saying what is wrong, with its line, for a file that is not such a statement,
    // is cut short, breaks its own sections or holds a value that cannot be read.
    void read(QIODevice &device);
};
