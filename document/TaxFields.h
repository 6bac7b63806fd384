#pragma once

#include <QList>
#include <QString>

// The tax details of a payment order, fields 101, 104 to 110 and 22, as data: one row per
// item of the field chooser, in its order. The panel's boxes beside them are tax/TaxBoxes'.

struct TaxField
{
    const char *column;   // document column it edits
    const char *codeList; // N_PARAM list key picked from under control; nullptr when typed only
    bool selectsItem;     // entering the item's box selects the item
};

const QList<TaxField> &taxFields();

inline constexpr int TaxStatusItem = 0;
inline constexpr int TaxBasisItem = 3;
inline constexpr int TaxPeriodItem = 4;
inline constexpr int TaxDocumentNumberItem = 5;
inline constexpr int TaxTypeItem = 7;
inline constexpr int TaxAccrualIdItem = 8;
// The default of basis and type, and the basis that needs no period, number or date.
inline constexpr const char *TaxNoValue = "0";

// Field 22: "0", or the accrual's identifier of 20 or 25 digits, not all zeros. The one rule of
// the field, for the panel's box and for the check of an order.
bool IsAccrualId(const QString &text);
inline constexpr const char *AccrualIdMessage = "УИН: 0 или 20/25 цифр";

// The unified tax payment: one KBK, one recipient, the other tax fields "0".
namespace UnifiedTax {
inline constexpr const char *Kbk = "18201061201010000510";
inline constexpr const char *PayerStatus = "01";
// The treasury account that names the recipient's row in the recipient directory; the row
// holds the recipient's INN, KPP, name and BIK, the bank directory the bank's, so that the
// Treasury's changes are made there, without a new program.
inline constexpr const char *TreasuryAccount = "03100643000000018500";
inline constexpr const char *Purpose = "Единый налоговый платеж";
} // namespace UnifiedTax

// What Enter on a chooser item leads to.
struct TaxStep
{
    enum Kind {
        FocusBox,     // the item's edit box, where the value is typed
        OpenPicker,   // the code picker over the item's list
        OpenComposer, // the period lists
        ActOnItem,    // Enter on another item
    };
    Kind kind;
    int item;
    bool operator==(const TaxStep &other) const { return kind == other.kind && item == other.item; }
};

// Enter on a chooser item, given the document's basis and the user's control
// setting P3. Item 4 follows the period rule.
TaxStep taxChooserStep(int item, const QString &basis, bool control);
