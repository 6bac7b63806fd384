#pragma once

#include <QDate>
#include <QHash>
#include <QMultiHash>
#include <QSet>
#include <QString>
#include <QStringList>
#include <QVector>

#include <optional>

class DataSet;
class Database;
struct PaymentOrder;

// A bank as the directory gives it for a BIK.
struct KnownBank
{
    QString correspondent;
    bool revoked = false;
};

// The unified tax payment's recipient as the installation holds it: the recipient directory's row
// for the treasury account, and its bank's correspondent account from the bank directory.
struct UnifiedRecipient
{
    QString inn, kpp, account, bik, correspondent;
};

// Another stored order, as a duplicate is named.
struct StoredOrder
{
    QString id, number;
    QDate date;
};

// What the program knows beyond an order to judge it: the bank directory, the code lists, the
// unified tax payment's recipient and rules, and the other stored orders. Loaded once for all
// the orders judged together, so that judging each is a look-up.
struct OrderFacts
{
    QHash<QString, KnownBank> banks;                 // by BIK
    QHash<QString, QSet<QString>> codes;             // N_PARAM's codes by list key
    std::optional<UnifiedRecipient> unifiedRecipient;
    QSet<QString> unifiedStatuses;                   // N_ENP "s"
    QStringList unifiedOnly;                         // N_ENP "e": KBKs or their leading digits
    QStringList ownKbk;                              // N_ENP "x"
    QMultiHash<QString, StoredOrder> stored;         // current and archived that share their duplicateKey

    // Number, date and payer's account: what a bank refuses twice.
    static QString duplicateKey(const QString &number, const QDate &date, const QString &payerAccount);
    static QString duplicateKey(const PaymentOrder &order);

    // What judging these orders needs, read from the database.
    static OrderFacts load(Database &db, const QVector<PaymentOrder> &orders);
    // ... the orders a data set holds; its current row moves.
    static OrderFacts load(Database &db, DataSet &orders);
    // ... orders of these banks and dates.
    static OrderFacts load(Database &db, QSet<QString> biks, const QSet<QDate> &dates);
};
