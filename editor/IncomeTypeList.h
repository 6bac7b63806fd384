#pragma once

#include "editor/IncomeTypes.h"
#include "widgets/PickList.h"

// Field 20's pick list over the editor: "<пусто>" and the income type codes with their names,
// one under another. Enter and Esc belong to the editor's field order.
class IncomeTypeList : public PickList
{
    Q_OBJECT

public:
    explicit IncomeTypeList(QWidget *parent = nullptr);

    // The list as the installation holds it now, opened on this code ("<пусто>" when none is listed).
    void open(const QList<IncomeTypes::Code> &codes, const QString &code);
    // The chosen code; empty for "<пусто>".
    QString chosenCode() const;
    // A code typed in the list chooses its row; false when the list has none.
    bool choose(const QString &code);

private:
    QStringList m_codes; // by row; the first, "<пусто>", is empty
};
