#pragma once

#include <QList>
#include <QString>

class DataSet;

// The seven personal settings of a PARAM row, by what they hold.
namespace Setting {
inline const QString AutoNumbering = QStringLiteral("P0");
inline const QString NextNumber = QStringLiteral("P1");
inline const QString NextDate = QStringLiteral("P2");
inline const QString TaxCodeLists = QStringLiteral("P3");
inline const QString Copies = QStringLiteral("P4");
inline const QString NoVatText = QStringLiteral("P5");
// "0": the register shows every user's documents; anything else: only the user's own.
inline const QString Access = QStringLiteral("P6");
} // namespace Setting

// One of the settings P0 to P6 as the settings list shows it.
struct UserSetting
{
    QString column;
    const char *caption;     // the entry in lb_param
    bool checkBox;           // ticked means on
    const char *defaultText; // what a new user starts with
};

// The settings in the order of the settings list; control pN sits beside entry N.
const QList<UserSetting> &UserSettings();

// A new user's row in editing: each empty setting takes its default, in order.
void FillNewUserDefaults(DataSet &row);
