#include "register/ArchiveMoveCommand.h"
#include "document/DocumentColumns.h"
#include "document/DocumentState.h"
#include "register/ListedDocuments.h"
#include "session/Session.h"
#include "store/AppError.h"
#include "store/Database.h"
#include "store/TableQuery.h"
#include "store/WriteTransaction.h"

namespace {

bool completed(const QString &state)
{
    return state == DocumentState::Completed;
}

// The completed documents of a table; each piece of them moves with a copy into the target
// first and a delete from the source second.
TableQuery completedIn(const QString &table)
{
    return {table, {{DocumentColumn::State, DocumentState::Completed}}, DocumentColumn::Id};
}

// The documents still completed now, locked against every other writer until the end.
QStringList takeCompleted(Database &db, const QString &source, const QStringList &ids)
{
    TableQuery query = completedIn(source);
    query.columns = {DocumentColumn::Id};
    QStringList taken;
    for (const TableQuery &piece : query.inChunks(DocumentColumn::Id, ids))
        taken << piece.lockRows(db);
    return taken;
}

} // namespace

int MoveDocuments(Database &db, bool toArchive, const QStringList &ids)
{
    const QString &source = toArchive ? DocumentTable::Current : DocumentTable::Archive;
    const QString &target = toArchive ? DocumentTable::Archive : DocumentTable::Current;
    WriteTransaction transaction(db);
    const QStringList taken = takeCompleted(db, source, ids);
    int inserted = 0;
    int deleted = 0;
    for (const TableQuery &piece : completedIn(source).inChunks(DocumentColumn::Id, taken)) {
        inserted += piece.copyInto(db, target);
        deleted += piece.remove(db);
    }
    // The rows are locked, so this only fails if that lock does not hold; nothing is committed then.
    if (inserted != taken.size() || deleted != taken.size())
        throw AppError(QStringLiteral("Перенос отменён: документы изменены с другого компьютера во время переноса"));
    transaction.commit();
    return taken.size();
}

void ArchiveMoveCommand(Session &session)
{
    DataSet &documents = session.documents();
    if (documents.isEmpty())
        return;
    const Dialogs::Scope scope = session.dialogs().askScope();
    if (scope == Dialogs::Scope::Cancel)
        return;
    const QStringList ids = ListedDocumentIds(documents, scope, completed);
    if (ids.isEmpty())
        return;
    MoveDocuments(session.db(), !session.isArchive(), ids);
    session.ReloadRegister();
}
