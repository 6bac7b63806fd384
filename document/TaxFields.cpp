#include "document/TaxFields.h"

#include "store/AsciiDigits.h"

namespace {

QList<TaxField> build()
{
    return {
        // column        list     selects
        {"P101_STATU", "s",     false},
        {"P104_KBK",   nullptr, false},
        {"P105_OKATO", nullptr, false},
        {"P106_OSNOV", "o",     false},
        {"P107_PERIO", nullptr, false},
        {"P108_N_DOC", nullptr, true},
        {"P109_D_DOC", nullptr, true},
        {"P110_TIP",   "t",     true},
        {"P22_KOD",    nullptr, true},
    };
}

} // namespace

const QList<TaxField> &taxFields()
{
    static const QList<TaxField> fields = build();
    return fields;
}

bool IsAccrualId(const QString &text)
{
    if (text == QLatin1String(TaxNoValue))
        return true;
    if ((text.size() != 20 && text.size() != 25) || !isAsciiDigits(text))
        return false;
    // Twenty or twenty-five zeros identify nothing.
    return text.count(QLatin1Char('0')) != text.size();
}

TaxStep taxChooserStep(int item, const QString &basis, bool control)
{
    if (item == TaxPeriodItem) {
        if (basis == QLatin1String(TaxNoValue))
            return {TaxStep::ActOnItem, TaxTypeItem};
        const bool composed = basis == QStringLiteral("ТП") || basis == QStringLiteral("ЗД");
        if (composed && control)
            return {TaxStep::OpenComposer, item};
        if (basis == QStringLiteral("АП") || basis == QStringLiteral("АР"))
            return {TaxStep::FocusBox, TaxDocumentNumberItem};
        return {TaxStep::FocusBox, item};
    }
    if (control && taxFields().value(item).codeList)
        return {TaxStep::OpenPicker, item};
    return {TaxStep::FocusBox, item};
}
