#include "print/FormFill.h"
#include "money/MoneyText.h"
#include "print/PaymentForm.h"
#include "store/AppError.h"

#include <QRegularExpression>

#include <bitset>
#include <variant>

namespace {

using F = DocumentField;
using Joined = QString (PaymentOrder::*)() const;

// The texts a form element names in lower case: what joins several columns of one order.
struct JoinedText
{
    const char *name;
    Joined text;
    QList<DocumentField> fields;
};

const QList<JoinedText> &joinedTexts()
{
    static const QList<JoinedText> joined = {
        {"payerName", &PaymentOrder::payerName, {F::payerName1, F::payerName2, F::payerName3, F::payerName4}},
        {"recipientName", &PaymentOrder::recipientName,
         {F::recipientName1, F::recipientName2, F::recipientName3, F::recipientName4}},
        {"purpose", &PaymentOrder::purpose, {F::purpose1, F::purpose2, F::purpose3, F::purpose4, F::vatLine}},
    };
    return joined;
}

// One piece of a field's or a composed text: words of its own, a column, or a joined text.
using Piece = std::variant<QString, DocumentField, Joined>;

// An element of the form with its placeholders resolved.
struct ResolvedText
{
    PaymentForm::Text::Kind kind;
    QString caption; // a caption's words, a computed text's name
    QList<Piece> pieces;
};

struct ResolvedForm
{
    QList<ResolvedText> texts;
    std::bitset<DocumentFieldCount> fields;
};

ResolvedForm resolveForm()
{
    static const QRegularExpression placeholder(QStringLiteral("\\{([A-Za-z0-9_]+)\\}"));
    ResolvedForm form;
    const auto shows = [&](DocumentField field) {
        if (!documentColumn(field).printed)
            throw AppError(QStringLiteral("Форма показывает столбец %1, не отмеченный как печатаемый").arg(columnName(field)));
        form.fields.set(static_cast<int>(field));
    };
    for (const PaymentForm::Text &element : PaymentForm::texts()) {
        ResolvedText text{element.kind, QString::fromUtf8(element.content), {}};
        if (element.kind == PaymentForm::Text::Kind::Computed) {
            shows(text.caption == QLatin1String("QR_vid") ? F::paymentKind : F::amount);
        } else if (element.kind != PaymentForm::Text::Kind::Caption) {
            qsizetype at = 0;
            for (const QRegularExpressionMatch &m : placeholder.globalMatch(text.caption)) {
                if (m.capturedStart() > at)
                    text.pieces << Piece(text.caption.mid(at, m.capturedStart() - at));
                const QString name = m.captured(1);
                const auto joined = std::find_if(joinedTexts().cbegin(), joinedTexts().cend(),
                                                 [&](const JoinedText &j) { return name == QLatin1String(j.name); });
                if (joined != joinedTexts().cend()) {
                    text.pieces << Piece(joined->text);
                    for (DocumentField field : joined->fields)
                        shows(field);
                } else if (const std::optional<DocumentField> field = documentFieldNamed(name)) {
                    text.pieces << Piece(*field);
                    shows(*field);
                } else {
                    throw AppError(QStringLiteral("Поле формы {%1} не является столбцом документа").arg(name));
                }
                at = m.capturedEnd();
            }
            if (at < text.caption.size())
                text.pieces << Piece(text.caption.mid(at));
        }
        form.texts << text;
    }
    return form;
}

// The form with its placeholders resolved, once.
const ResolvedForm &resolvedForm()
{
    static const ResolvedForm form = resolveForm();
    return form;
}

// VID_PLAT read as a whole number; 0 and any other value print nothing.
QString paymentKindText(const QString &vidPlat)
{
    static const QStringList names = {QString(), QStringLiteral("Электронно"), QStringLiteral("Почтой"),
                                      QStringLiteral("Телеграфом")};
    bool ok = false;
    const int kind = vidPlat.trimmed().toInt(&ok);
    return ok && kind > 0 && kind < names.size() ? names.at(kind) : QString();
}

// Paper writes the year whole; the register and the editor keep dd.mm.yy.
QString paperText(const PaymentOrder &document, DocumentField field)
{
    if (field == F::date)
        return document.date.isValid() ? document.date.toString(QStringLiteral("dd.MM.yyyy")) : QString();
    return document.text(field);
}

QString composed(const QList<Piece> &pieces, const PaymentOrder &document)
{
    QString text;
    for (const Piece &piece : pieces) {
        if (const auto *words = std::get_if<QString>(&piece))
            text += *words;
        else if (const auto *field = std::get_if<DocumentField>(&piece))
            text += paperText(document, *field);
        else
            text += (document.*std::get<Joined>(piece))();
    }
    return text;
}

} // namespace

ComputedTexts QRLabel5Print(const PaymentOrder &document)
{
    return {paymentKindText(document.paymentKind), MoneyText(document.amount.value_or(0.0))};
}

QStringList FillForm(const PaymentOrder &document)
{
    const ComputedTexts computed = QRLabel5Print(document);
    QStringList texts;
    for (const ResolvedText &element : resolvedForm().texts) {
        switch (element.kind) {
        case PaymentForm::Text::Kind::Caption:
            texts << element.caption;
            break;
        case PaymentForm::Text::Kind::Field:
        case PaymentForm::Text::Kind::Composed:
            texts << composed(element.pieces, document);
            break;
        case PaymentForm::Text::Kind::Computed:
            texts << (element.caption == QLatin1String("QR_vid") ? computed.QR_vid : computed.qr_s2);
            break;
        }
    }
    return texts;
}

QList<DocumentField> FormFields()
{
    QList<DocumentField> fields;
    for (const DocumentColumnDef &c : DocumentColumnDefs)
        if (resolvedForm().fields.test(static_cast<int>(c.field)))
            fields << c.field;
    return fields;
}
