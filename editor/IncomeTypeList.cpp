#include "editor/IncomeTypeList.h"

IncomeTypeList::IncomeTypeList(QWidget *parent) : PickList(QStringLiteral("l_naz_pl"), {}, 0, parent) {}

void IncomeTypeList::open(const QList<IncomeTypes::Code> &codes, const QString &code)
{
    clear();
    m_codes = {QString()};
    addItem(QStringLiteral("<пусто>"));
    for (const IncomeTypes::Code &c : codes) {
        m_codes << c.code;
        addItem(c.code + QStringLiteral("  ") + c.name);
    }
    PickList::open(qMax(0, int(m_codes.indexOf(code.trimmed()))));
}

QString IncomeTypeList::chosenCode() const
{
    return m_codes.value(currentRow());
}

bool IncomeTypeList::choose(const QString &code)
{
    const int row = int(m_codes.indexOf(code));
    if (code.isEmpty() || row < 0)
        return false;
    setCurrentRow(row);
    return true;
}
