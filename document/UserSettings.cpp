#include "document/UserSettings.h"
#include "store/DataSet.h"

const QList<UserSetting> &UserSettings()
{
    static const QList<UserSetting> settings = {
        {Setting::AutoNumbering, "автонумерация", true, "True"},
        {Setting::NextNumber, "следующий номер", false, "1"},
        {Setting::NextDate, "следующая дата", false, "01.01.01"},
        {Setting::TaxCodeLists, "контроль налог.парам.", true, "True"},
        {Setting::Copies, "кол. экземпляров при печати", false, "1"},
        {Setting::NoVatText, "Текст,если нет НДС", false, "без НДС."},
        {Setting::Access, "Права доступа", false, "1"},
    };
    return settings;
}

void FillNewUserDefaults(DataSet &row)
{
    for (const UserSetting &s : UserSettings())
        if (row.isNull(s.column))
            row.setText(s.column, QString::fromUtf8(s.defaultText));
}
