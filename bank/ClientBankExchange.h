#pragma once

#include "document/DocumentChoice.h"

#include <QByteArray>
#include <QStringList>

class DataSet;
struct OrderFacts;
struct PaymentOrder;

// The 1CClientBankExchange text, version 1.03, of the payment orders a data set holds.
struct ClientBankExport
{
    QByteArray bytes;   // the whole file, CR LF line ends, in the chosen encoding
    int written = 0;
    QStringList writtenIds; // the IDs of the orders in the file
    int failedCheck = 0;    // orders CheckOrder refuses
    // Documents CheckOrder refuses, each named with its first problem; left out.
    QStringList checkFailures;
    // Documents left out: an amount or date no bank takes, or text the encoding cannot hold.
    QStringList unwritable;
};

// Every row of `documents` that passes, in its order, judged with `facts`; `utf8` for banks
// that take UTF-8, else Windows-1251.
ClientBankExport WriteClientBankExchange(DataSet &documents, const OrderFacts &facts, bool utf8 = false);

// One order's lines, key and value, from СекцияДокумент to КонецДокумента, unchecked and unencoded.
QList<std::pair<QString, QString>> ExchangeLines(const PaymentOrder &order);

// The chosen completed documents in the file's order: by date, then by number.
SqlStatement ExchangeDocumentsSql(const DocumentChoice &choice);

// Writes the file whole, the old one kept until the new one is; an AppError names `shownPath` otherwise.
void SaveExchangeFile(const QString &path, const QString &shownPath, const QByteArray &bytes);
