#include "register/DeleteDocumentsCommand.h"
#include "document/DocumentColumns.h"
#include "document/DocumentState.h"
#include "register/ListedDocuments.h"
#include "register/OpenDocumentCommand.h"
#include "session/Session.h"
#include "store/Database.h"
#include "store/TableQuery.h"
#include "store/WriteTransaction.h"

namespace {

bool deletable(const QString &state)
{
    return state == DocumentState::Saved || state == DocumentState::Completed;
}

} // namespace

int DeleteDocuments(Database &db, const QString &table, const QStringList &ids)
{
    // Judged as stored now: saved or completed, so unlocked.
    TableQuery deletable{table};
    deletable.tests = {{DocumentColumn::State, ColumnTest::Test::In, {DocumentState::Saved, DocumentState::Completed}}};
    int deleted = 0;
    WriteTransaction transaction(db);
    for (const TableQuery &piece : deletable.inChunks(DocumentColumn::Id, ids))
        deleted += piece.remove(db);
    transaction.commit();
    return deleted;
}

void DeleteDocumentsCommand(Session &session)
{
    DataSet &documents = session.documents();
    if (documents.isEmpty())
        return;
    const Dialogs::Scope scope = session.dialogs().askScope();
    if (scope == Dialogs::Scope::Cancel)
        return;
    const QString table = session.documentTable();
    const QString lockedMessage = QStringLiteral("Документ блокирован с другого компьютера");
    if (scope == Dialogs::Scope::Current) {
        if (!deletable(documents.text(DocumentColumn::State))) {
            session.dialogs().message(lockedMessage);
            return;
        }
        const QString id = documents.text(DocumentColumn::Id);
        if (DeleteDocuments(session.db(), table, {id}) == 0) {
            // Opened, moved or deleted by another computer since the list was loaded.
            session.dialogs().message(ReloadKeeping(session, id) ? lockedMessage : DocumentGoneMessage());
            return;
        }
        // Only this row leaves the list: the selection goes to the next one, the view stays where it is.
        documents.forgetRow();
        return;
    }
    const QVariant selected = documents.rowKey();
    const QStringList ids = ListedDocumentIds(documents, scope, deletable);
    if (ids.isEmpty())
        return;
    DeleteDocuments(session.db(), table, ids);
    ReloadRegisterAt(session, selected);
}
