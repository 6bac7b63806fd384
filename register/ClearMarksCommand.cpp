#include "register/ClearMarksCommand.h"
#include "document/DocumentColumns.h"
#include "document/DocumentState.h"
#include "register/ListedDocuments.h"
#include "session/Session.h"
#include "store/Database.h"
#include "store/TableQuery.h"
#include "store/WriteTransaction.h"

namespace {
bool unlocked(const QString &state)
{
    return !DocumentState::isLocked(state);
}
} // namespace

int ClearMarks(Database &db, const QString &table, const QStringList &ids)
{
    // Judged as stored now: still marked, and not locked.
    TableQuery marked{table};
    marked.tests = {{Mark::Column, ColumnTest::Test::Equal, {Mark::Set}, true},
                    {DocumentColumn::State, ColumnTest::Test::NotIn, {DocumentState::Open, DocumentState::Reopened}, true}};
    int cleared = 0;
    WriteTransaction transaction(db);
    for (const TableQuery &piece : marked.inChunks(DocumentColumn::Id, ids))
        cleared += piece.update(db, {{Mark::Column, QString(QLatin1String(""))}});
    transaction.commit();
    return cleared;
}

void ClearMarksCommand(Session &session)
{
    DataSet &documents = session.documents();
    if (documents.isEmpty())
        return;
    const QVariant selected = documents.rowKey();
    const QStringList ids = ListedDocumentIds(documents, Dialogs::Scope::Marked, unlocked);
    if (ids.isEmpty())
        return;
    ClearMarks(session.db(), session.documentTable(), ids);
    // The list shows what is stored now, marks that stayed on locked documents included.
    ReloadRegisterAt(session, selected);
}
