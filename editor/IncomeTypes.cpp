#include "editor/IncomeTypes.h"
#include "document/IncomeType.h"
#include "store/DataSet.h"

namespace IncomeTypes {

QList<Code> Load(DataSet &query)
{
    query.close();
    TableQuery list{QStringLiteral("N_PARAM"), {{QStringLiteral("TIP"), IncomeType::CodeList}}, QStringLiteral("KOD")};
    list.columns = {QStringLiteral("KOD"), QStringLiteral("NAME")};
    query.setQuery(list);
    query.open();
    QList<Code> codes;
    for (query.first(); !query.eof(); query.next())
        codes.append({query.text(QStringLiteral("KOD")).trimmed(), query.text(QStringLiteral("NAME")).trimmed()});
    query.close();
    return codes;
}

QString Refusal(const QList<Code> &codes, const QString &typed)
{
    QSet<QString> listed;
    for (const Code &c : codes)
        listed.insert(c.code);
    if (IncomeType::Accepted(typed.trimmed(), listed))
        return {};
    // Short enough for the editor's message line.
    return QStringLiteral("Код «%1» не из списка, Enter - список").arg(typed.trimmed());
}

} // namespace IncomeTypes
