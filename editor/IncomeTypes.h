#pragma once

#include <QList>
#include <QString>

class DataSet;

// Field 20's list in the editor: the income type codes as the installation lists them.
namespace IncomeTypes {

struct Code
{
    QString code;
    QString name;
};

// The codes of N_PARAM's income type list, in the order of the codes; read through query.
QList<Code> Load(DataSet &query);

// What the red line says of a typed code the list does not hold; empty when it is accepted.
QString Refusal(const QList<Code> &codes, const QString &typed);

} // namespace IncomeTypes
