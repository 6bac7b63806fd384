#include "document/DocumentChoice.h"

#include "document/DocumentColumns.h"
#include "document/DocumentState.h"
#include "store/AppError.h"

DocumentChoice DocumentChoice::fromArguments(const QStringList &args, QStringList *rest)
{
    DocumentChoice choice;
    bool chosen = false;
    const auto choose = [&](Kind kind, const QString &option) {
        if (chosen && choice.kind != kind)
            throw AppError(QStringLiteral("Параметр %1 нельзя задать вместе с другим выбором документов").arg(option));
        chosen = true;
        choice.kind = kind;
    };
    for (int i = 0; i < args.size(); ++i) {
        const QString &arg = args.at(i);
        if (arg == QLatin1String("--archive")) {
            choice.archive = true;
        } else if (arg == QLatin1String("--marked")) {
            choose(Kind::Marked, arg);
        } else if (arg == QLatin1String("--all")) {
            choose(Kind::All, arg);
        } else if (arg == QLatin1String("--id")) {
            choose(Kind::Ids, arg);
            if (i + 1 >= args.size() || args.at(i + 1).startsWith(QLatin1String("--")))
                throw AppError(QStringLiteral("После --id нужен идентификатор документа"));
            // One --id may be followed by several identifiers.
            while (i + 1 < args.size() && !args.at(i + 1).startsWith(QLatin1String("--")))
                choice.ids << args.at(++i);
        } else if (rest) {
            rest->append(arg);
        } else {
            throw AppError(QStringLiteral("Неизвестный параметр: %1").arg(arg));
        }
    }
    return choice;
}

TableQuery CompletedDocuments(const DocumentChoice &choice)
{
    TableQuery query{choice.archive ? DocumentTable::Archive : DocumentTable::Current};
    if (choice.owner)
        query.equal.append({DocumentColumn::Login, *choice.owner});
    switch (choice.kind) {
    case DocumentChoice::Kind::Marked:
        query.equal.append({Mark::Column, Mark::Set});
        break;
    case DocumentChoice::Kind::Ids: {
        // No identifier chooses nothing, not everything.
        QVariantList ids;
        for (const QString &id : choice.ids)
            ids << id;
        query.tests.append({DocumentColumn::Id, ColumnTest::Test::In, ids});
        break;
    }
    case DocumentChoice::Kind::All:
        break;
    }
    query.equal.append({DocumentColumn::State, DocumentState::Completed});
    return query;
}

SqlStatement CompletedDocumentsSql(const DocumentChoice &choice)
{
    return CompletedDocuments(choice).statement();
}
