#include "editor/EditorForm.h"

#include <QStringList>

namespace {

using K = FormKind;
using U = BoxUse;
using F = DocumentField;

FormElement caption(const char *text, int x, int y)
{
    return {.kind = K::Caption, .caption = text, .rect = QRect(x, y, 0, 0)};
}

FormElement box(const char *name, std::optional<F> column, int x, int y, int w, int limit = 0, U use = U::Flow)
{
    return {.kind = K::Box, .name = name, .column = column, .rect = QRect(x, y, w, 0), .limit = limit, .use = use};
}

// A box that shows the name of its column's code and opens the list of names.
FormElement opener(const char *name, F column, int x, int y, int w)
{
    FormElement e = box(name, column, x, y, w, 8, U::Opener);
    e.showsName = true;
    return e;
}

FormElement line(const char *name, F column, int x, int y, int w, int limit = 0, U use = U::Flow)
{
    FormElement e = box(name, column, x, y, w, limit, use);
    e.borderless = true;
    return e;
}

FormElement memo(const char *name, F column, QRect rect)
{
    return {.kind = K::Memo, .name = name, .column = column, .rect = rect, .limit = 220, .use = U::MouseOnly,
            .borderless = true};
}

QList<FormElement> build()
{
    return {
        caption("Платежное поручение", 0, -2),
        caption("N", 2, 31),
        box("edit_nom", F::number, 16, 28, 110),
        caption("от", 131, 31),
        box("edit_date", std::nullopt, 155, 28, 121, 8),
        opener("edit_vid", F::paymentKind, 288, 28, 142),
        caption("платеж", 435, 31),
        opener("edit_nalog", F::tax, 502, 28, 89),
        caption("сумма", 596, 31),
        box("edit_s", F::amount, 655, 28, 129, 0, U::ReadOnly),

        // Payer, filled from the payer directory when the document is made.
        caption("Плательщик:", 3, 61),
        line("DBEdit11", F::payerName1, 124, 61, 381, 30, U::MouseOnly),
        line("DBEdit13", F::payerName2, 4, 81, 501, 30, U::MouseOnly),
        line("DBEdit14", F::payerName3, 4, 101, 501, 30, U::MouseOnly),
        line("DBEdit12", F::payerName4, 4, 121, 501, 30, U::MouseOnly),
        caption("сч  :", 506, 67),
        caption("инн:", 506, 95),
        caption("кпп:", 507, 123),
        caption("бик:", 507, 155),
        caption("к/с:", 512, 183),
        box("DBEdit6", F::payerAccount, 540, 63, 215, 0, U::Disabled),
        box("DBEdit7", F::payerInn, 540, 91, 215, 0, U::Disabled),
        box("DBEdit8", F::payerKpp, 540, 119, 215, 0, U::Disabled),
        box("DBEdit9", F::payerBik, 540, 150, 215, 0, U::Disabled),
        box("DBEdit10", F::payerCorrespondent, 540, 178, 215, 0, U::Disabled),
        box("DBEdit1", F::status, 756, 63, 29, 0, U::ReadOnly),
        caption("Банк", 78, 152),
        caption("Плательщика", 1, 180),
        memo("DBMemo2", F::payerBank, QRect(124, 148, 381, 55)),

        {.kind = K::Bar, .name = "bar", .rect = QRect(0, 207, EditorDesignWidth, 5)},

        // Recipient.
        caption("Получатель:", 1, 216),
        line("dbe_pol1", F::recipientName1, 111, 213, 394),
        line("dbe_pol2", F::recipientName2, 4, 233, 501),
        line("dbe_pol3", F::recipientName3, 4, 253, 501),
        line("dbe_pol4", F::recipientName4, 4, 273, 501),
        caption("F2-справочник", 568, 216),
        caption("сч  :", 509, 239),
        caption("инн:", 509, 263),
        caption("кпп:", 510, 288),
        caption("бик:", 508, 314),
        caption("к/с:", 516, 340),
        box("DBE_SCH_KT", F::recipientAccount, 543, 235, 215),
        box("DBE_inn", F::recipientInn, 543, 259, 215),
        box("DBE_kpp", F::recipientKpp, 543, 283, 215, 9),
        box("DBE_bik", F::recipientBik, 543, 311, 215),
        box("DBE_k_s", F::recipientCorrespondent, 543, 334, 215, 0, U::Disabled),
        caption("Банк", 78, 310),
        caption("Получателя", 14, 336),
        memo("DBMemo4", F::recipientBank, QRect(130, 304, 375, 55)),

        // Purpose and the right-hand column.
        line("DBE_naz1", F::purpose1, 1, 369, 616),
        line("DBE_naz2", F::purpose2, 1, 389, 616),
        line("DBE_naz3", F::purpose3, 1, 409, 616),
        line("DBE_naz4", F::purpose4, 1, 429, 616),
        line("DBEdit17", F::vatLine, 1, 449, 390, 0, U::MouseOnly),
        {.kind = K::Message, .name = "l_not2", .rect = QRect(401, 450, 399, 0)},
        caption("в  т. ч. ндс:", 625, 369),
        box("DBE_nds", F::vatRate, 723, 363, 35),
        caption("%", 760, 370),
        caption("очер.плат.:", 625, 395),
        box("DBE_o_p", F::priority, 723, 390, 35),
        caption("вид  опер. :", 625, 422),
        box("DBE_vid_oper", F::operationKind, 723, 417, 35),
        caption("Назначение платежа", 2, 473),

        // The tax details, edited on the tax panel.
        box("DBEdit2", F::kbk, 9, 489, 134, 0, U::ReadOnly),
        box("DBEdit3", F::okato, 145, 489, 134, 0, U::ReadOnly),
        box("DBEdit4", F::basis, 281, 489, 42, 0, U::ReadOnly),
        box("DBEdit5", F::period, 326, 489, 134, 0, U::ReadOnly),
        box("DBEdit23", F::basisNumber, 463, 489, 134, 0, U::ReadOnly),
        box("DBEdit36", F::basisDate, 599, 489, 134, 0, U::ReadOnly),
        box("DBEdit37", F::paymentType, 736, 489, 43, 0, U::ReadOnly),

        {.kind = K::Help, .name = "Memo4", .rect = QRect(0, EditorDesignHeight - 49, EditorDesignWidth, 49)},
    };
}

} // namespace

const QList<FormElement> &editorForm()
{
    static const QList<FormElement> elements = build();
    return elements;
}

const FormElement *formElement(const char *name)
{
    for (const FormElement &e : editorForm())
        if (e.name && qstrcmp(e.name, name) == 0)
            return &e;
    return nullptr;
}

int boxLimit(const FormElement &element)
{
    if (element.limit > 0 || !element.column)
        return element.limit;
    return documentColumn(*element.column).width;
}

bool showsColumnText(const FormElement &element)
{
    return element.column && !element.showsName && documentColumn(*element.column).kind == ColumnKind::Text;
}

const QStringList &editorHelpLines()
{
    static const QStringList lines = {
        QStringLiteral("перемещение-стрелочками, Enter,Esc;  "),
        QStringLiteral("Выход-Esc(из поля номер документа) или Ener(из поля вид операции)"),
    };
    return lines;
}
