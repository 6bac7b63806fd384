#pragma once

#include <QByteArray>
#include <QDate>
#include <QList>
#include <QString>
#include <QVariantMap>

// Payment orders and bank directory files made by the tests themselves, so that they
// depend on no demo or installation data.
namespace BankSamples {

// A completed payment to a supplier's bank account, marked, of user "1"; every check passes.
QVariantMap order(const QString &id, const QString &number, const QDate &date);
// A completed unified tax payment to the treasury, marked, of user "1"; every check passes.
QVariantMap taxOrder(const QString &id, const QString &number, const QDate &date);

struct Bank
{
    QString bik;
    QString name;
    QString correspondent;
};

// A full directory ED807 (InfoTypeCode FIRR) of these banks in Windows-1251, each in a town ("г").
QByteArray ed807(const QList<Bank> &banks);
// `count` banks with BIKs 04452xxxx that no sample order uses.
QList<Bank> manyBanks(int count);

// A character field of a dBASE table: its name and width.
struct DbfField
{
    const char *name;
    int width;
};

// A record of a dBASE table: its values as stored bytes, field by field.
struct DbfRecord
{
    QList<QByteArray> values;
    bool deleted = false;
};

// The fields of the Bank of Russia's BNKSEEK.DBF that the import reads.
const QList<DbfField> &bnkseekFields();
// A dBASE III table of character fields; each value cut or filled with `pad` to its field's width,
// the language driver (byte 29) as given.
QByteArray dbf(const QList<DbfField> &fields, const QList<DbfRecord> &records, char driver = 0, char pad = ' ');

} // namespace BankSamples
