#pragma once

#include "store/DocumentColumnList.h"
#include "store/Schema.h"

#include <QString>

#include <array>
#include <optional>

// The words of a document spelled once: its two tables and its columns, from the one list
// of store/DocumentColumnList.h.
namespace DocumentTable {
inline const QString Current = QStringLiteral("PL");
inline const QString Archive = QStringLiteral("PL_A");
} // namespace DocumentTable

// Every column of a document, named as the PaymentOrder member that holds it.
enum class DocumentField {
#define DOCUMENT_FIELD(member, ...) member,
    DOCUMENT_COLUMNS(DOCUMENT_FIELD)
#undef DOCUMENT_FIELD
};

#define DOCUMENT_FIELD_COUNT(...) +1
inline constexpr int DocumentFieldCount = 0 DOCUMENT_COLUMNS(DOCUMENT_FIELD_COUNT);
#undef DOCUMENT_FIELD_COUNT

struct DocumentColumnDef
{
    DocumentField field;
    const char *name;
    ColumnKind kind;
    int width;            // characters of a Text column; 0 otherwise
    bool printed;         // shown on the form 0401060
    const char *exportKey; // its key in the client-bank exchange file; "" when it has none
};

// In the order of PL and PL_A: a field's number is its column's position.
inline constexpr std::array<DocumentColumnDef, DocumentFieldCount> DocumentColumnDefs = {{
#define DOCUMENT_COLUMN_DEF(member, column, kind, width, printed, exportKey) \
    {DocumentField::member, column, ColumnKind::kind, width, printed, exportKey},
    DOCUMENT_COLUMNS(DOCUMENT_COLUMN_DEF)
#undef DOCUMENT_COLUMN_DEF
}};

constexpr const DocumentColumnDef &documentColumn(DocumentField field)
{
    return DocumentColumnDefs[static_cast<int>(field)];
}

const QString &columnName(DocumentField field);
// The field of a column named in any letter case; none for a name that is no document column.
std::optional<DocumentField> documentFieldNamed(const QString &column);
// The column's key in the client-bank exchange file; empty for a column the file does not carry.
const QString &exportKey(DocumentField field);

// The columns the program's rules name most, as text for a data set.
namespace DocumentColumn {
inline const QString Id = columnName(DocumentField::id);
inline const QString Number = columnName(DocumentField::number);
inline const QString Date = columnName(DocumentField::date);
inline const QString Amount = columnName(DocumentField::amount);
inline const QString State = columnName(DocumentField::state);
inline const QString Mark = columnName(DocumentField::mark);
inline const QString Login = columnName(DocumentField::login);
inline const QString Tax = columnName(DocumentField::tax);
inline const QString PaymentKind = columnName(DocumentField::paymentKind);
inline const QString AmountInWords = columnName(DocumentField::amountInWords);
inline const QString RecipientAccount = columnName(DocumentField::recipientAccount);
inline const QString RecipientBik = columnName(DocumentField::recipientBik);
inline const QString VatRate = columnName(DocumentField::vatRate);
inline const QString VatLine = columnName(DocumentField::vatLine);
inline const QString SentAt = columnName(DocumentField::sentAt);
inline const QString PaidOn = columnName(DocumentField::paidOn);
} // namespace DocumentColumn

// The mark of Space: "V" on a marked document, empty on the others.
namespace Mark {
inline const QString Column = DocumentColumn::Mark;
inline const QString Set = QStringLiteral("V");
} // namespace Mark
