#include "document/DocumentColumns.h"

#include <QHash>

namespace {

using Texts = std::array<QString, DocumentFieldCount>;

// One text per column, made once.
Texts textsOf(QString (*text)(const DocumentColumnDef &))
{
    Texts made;
    for (const DocumentColumnDef &c : DocumentColumnDefs)
        made[static_cast<int>(c.field)] = text(c);
    return made;
}

} // namespace

const QString &columnName(DocumentField field)
{
    static const Texts names = textsOf([](const DocumentColumnDef &c) { return QString::fromLatin1(c.name); });
    return names[static_cast<int>(field)];
}

std::optional<DocumentField> documentFieldNamed(const QString &column)
{
    // Upper case: the program writes a column as BIK and as bik alike.
    static const QHash<QString, DocumentField> byName = [] {
        QHash<QString, DocumentField> made;
        for (const DocumentColumnDef &c : DocumentColumnDefs)
            made.insert(QLatin1String(c.name), c.field);
        return made;
    }();
    auto found = byName.constFind(column);
    if (found == byName.cend())
        found = byName.constFind(column.toUpper());
    if (found == byName.cend())
        return std::nullopt;
    return *found;
}

const QString &exportKey(DocumentField field)
{
    static const Texts keys = textsOf([](const DocumentColumnDef &c) { return QString::fromUtf8(c.exportKey); });
    return keys[static_cast<int>(field)];
}
