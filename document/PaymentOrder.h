#pragma once

#include "document/DocumentColumns.h"

#include <QDate>
#include <QList>
#include <QString>
#include <QStringList>
#include <QVector>

#include <optional>

class DataSet;

// What a member of a payment order holds for a column of each kind a document has.
template <ColumnKind> struct CellOf;
template <> struct CellOf<ColumnKind::Text> { using type = QString; };
template <> struct CellOf<ColumnKind::Date> { using type = QDate; };
template <> struct CellOf<ColumnKind::Number> { using type = std::optional<double>; };
template <> struct CellOf<ColumnKind::Logical> { using type = bool; };

// One payment order as the printed form, the bank exchange file and the checks read it:
// one member per column of the document (store/DocumentColumnList.h), typed by its kind.
struct PaymentOrder
{
#define PAYMENT_ORDER_MEMBER(member, column, kind, ...) CellOf<ColumnKind::kind>::type member{};
    DOCUMENT_COLUMNS(PAYMENT_ORDER_MEMBER)
#undef PAYMENT_ORDER_MEMBER

    // The current row of a document list or of a print source.
    static PaymentOrder fromCurrentRow(const DataSet &row);
    // Every row of a print source or an export, in its order.
    static QVector<PaymentOrder> allRows(DataSet &rows);

    // A column's value in the program's own text form (dates dd.mm.yy, the decimal comma).
    QString text(DocumentField field) const;
    // The same by the column's name, any letter case; empty for a column the order does not hold.
    QString text(const QString &column) const;
    // Sets a column from its text in those forms; a column the order does not hold is left alone.
    void setText(DocumentField field, const QString &text);
    void setText(const QString &column, const QString &text);

    // The four name lines joined by blanks, as one name.
    QString payerName() const;
    QString recipientName() const;
    // Purpose lines 1 to 4 and the VAT line as one text: a line filled to its width runs on into the next.
    QString purpose() const;
};

// Reads payment orders from the rows of a data set, its columns found once.
class PaymentOrderReader
{
public:
    explicit PaymentOrderReader(const DataSet &rows);
    // The data set's current row.
    PaymentOrder read() const;

private:
    const DataSet &m_rows;
    std::array<int, DocumentFieldCount> m_columns; // -1: the data set has no such column
};

// The widths of the purpose's five columns, NAZNACH1 to NAZNACH5.
const QList<int> &PurposeLineWidths();

// Lines of a text kept in columns of fixed widths, joined as one text: a line filled to its
// width runs on into the next without a blank, the others are joined by one.
QString JoinPurpose(const QStringList &lines, const QList<int> &widths);
