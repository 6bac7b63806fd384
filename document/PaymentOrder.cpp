#include "document/PaymentOrder.h"
#include "store/Clock.h"
#include "store/DataSet.h"
#include "store/DateText.h"
#include "store/TextWidth.h"

namespace {

// A member's text in the program's own forms, by the member's type.
QString cellText(const QString &text)
{
    return text;
}

QString cellText(const QDate &date)
{
    return WriteDateText(date);
}

QString cellText(const std::optional<double> &number)
{
    return number ? DataSet::textOf(ColumnKind::Number, *number) : QString();
}

QString cellText(bool logical)
{
    return DataSet::textOf(ColumnKind::Logical, logical);
}

// A member from its text in those forms.
void readText(QString &member, const QString &text)
{
    member = text;
}

void readText(QDate &member, const QString &text)
{
    member = ReadDateText(text, Clock::today());
}

void readText(std::optional<double> &member, const QString &text)
{
    bool ok = false;
    const double number = QString(text).replace(QLatin1Char(','), QLatin1Char('.')).toDouble(&ok);
    member = ok ? std::optional<double>(number) : std::nullopt;
}

void readText(bool &member, const QString &text)
{
    member = text.compare(QLatin1String("true"), Qt::CaseInsensitive) == 0 || text == QLatin1String("1");
}

// A member from a data set's cell.
void readCell(QString &member, const DataSet &row, int column)
{
    member = row.text(column);
}

void readCell(QDate &member, const DataSet &row, int column)
{
    member = row.value(column).toDate();
}

void readCell(std::optional<double> &member, const DataSet &row, int column)
{
    const QVariant value = row.value(column);
    member = value.isNull() ? std::nullopt : std::optional<double>(value.toDouble());
}

void readCell(bool &member, const DataSet &row, int column)
{
    member = row.value(column).toBool();
}

// Calls `use` with the member that holds the field.
template <typename Order, typename Use> decltype(auto) withMember(Order &order, DocumentField field, Use &&use)
{
    switch (field) {
#define MEMBER_CASE(member, ...)                                                                                       \
    case DocumentField::member:                                                                                        \
        return use(order.member);
        DOCUMENT_COLUMNS(MEMBER_CASE)
#undef MEMBER_CASE
    }
    Q_UNREACHABLE();
    return use(order.id);
}

QString joinedLines(const QStringList &lines)
{
    QStringList kept;
    for (const QString &line : lines)
        if (!line.trimmed().isEmpty())
            kept << line.trimmed();
    return kept.join(QLatin1Char(' '));
}

} // namespace

PaymentOrderReader::PaymentOrderReader(const DataSet &rows) : m_rows(rows)
{
    for (const DocumentColumnDef &c : DocumentColumnDefs)
        m_columns[static_cast<int>(c.field)] = rows.columnIndex(QLatin1String(c.name));
}

PaymentOrder PaymentOrderReader::read() const
{
    PaymentOrder order;
#define READ_MEMBER(member, ...)                                                                                       \
    if (const int c = m_columns[static_cast<int>(DocumentField::member)]; c >= 0)                                     \
        readCell(order.member, m_rows, c);
    DOCUMENT_COLUMNS(READ_MEMBER)
#undef READ_MEMBER
    return order;
}

PaymentOrder PaymentOrder::fromCurrentRow(const DataSet &row)
{
    return PaymentOrderReader(row).read();
}

QVector<PaymentOrder> PaymentOrder::allRows(DataSet &rows)
{
    QVector<PaymentOrder> orders;
    orders.reserve(rows.recordCount());
    const PaymentOrderReader reader(rows);
    for (rows.first(); !rows.eof(); rows.next())
        orders << reader.read();
    return orders;
}

QString PaymentOrder::text(DocumentField field) const
{
    return withMember(*this, field, [](const auto &member) { return cellText(member); });
}

QString PaymentOrder::text(const QString &column) const
{
    const std::optional<DocumentField> field = documentFieldNamed(column);
    return field ? text(*field) : QString();
}

void PaymentOrder::setText(DocumentField field, const QString &value)
{
    withMember(*this, field, [&](auto &member) { readText(member, value); });
}

void PaymentOrder::setText(const QString &column, const QString &value)
{
    if (const std::optional<DocumentField> field = documentFieldNamed(column))
        setText(*field, value);
}

QString PaymentOrder::payerName() const
{
    return joinedLines({payerName1, payerName2, payerName3, payerName4});
}

QString PaymentOrder::recipientName() const
{
    return joinedLines({recipientName1, recipientName2, recipientName3, recipientName4});
}

QString PaymentOrder::purpose() const
{
    return JoinPurpose({purpose1, purpose2, purpose3, purpose4, vatLine}, PurposeLineWidths());
}

const QList<int> &PurposeLineWidths()
{
    using F = DocumentField;
    static const QList<int> widths = {documentColumn(F::purpose1).width, documentColumn(F::purpose2).width,
                                      documentColumn(F::purpose3).width, documentColumn(F::purpose4).width,
                                      documentColumn(F::vatLine).width};
    return widths;
}

QString JoinPurpose(const QStringList &lines, const QList<int> &widths)
{
    QString joined;
    bool previousFull = false;
    for (int i = 0; i < lines.size(); ++i) {
        const QString &line = lines.at(i);
        if (line.trimmed().isEmpty()) {
            previousFull = false;
            continue;
        }
        const bool full = widths.value(i) > 0 && characterCount(line) >= widths.value(i);
        qsizetype from = 0;
        qsizetype to = line.size();
        if (!previousFull)
            while (from < to && line.at(from).isSpace())
                ++from;
        // A full line keeps its last blank: the word ended there.
        if (!full)
            while (to > from && line.at(to - 1).isSpace())
                --to;
        if (!joined.isEmpty() && !previousFull)
            joined += QLatin1Char(' ');
        joined += line.mid(from, to - from);
        previousFull = full;
    }
    return joined.trimmed();
}
