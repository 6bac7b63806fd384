#include "register/CopyDocumentCommand.h"
#include "document/DocumentColumns.h"
#include "register/OpenDocumentCommand.h"
#include "session/Session.h"
#include "store/TimestampId.h"

namespace {
// Every column by position but the ID: a field's number is its column's place in PL.
constexpr int idColumn = static_cast<int>(DocumentField::id);
} // namespace

void CopyDocumentCommand(Session &session, DataSet &general)
{
    DataSet &documents = session.documents();
    if (session.isArchive() || documents.isEmpty())
        return;
    general.close();
    general.setQuery({DocumentTable::Current, {{DocumentColumn::Id, documents.text(DocumentColumn::Id)}}});
    general.open();
    if (general.isEmpty()) {
        session.dialogs().message(DocumentGoneMessage());
        return;
    }
    general.first();
    documents.insert();
    documents.changeOrDrop([&] {
        // Typed values, not their text forms: an amount or an old date must not move.
        for (int c = 0; c < general.columnNames().size(); ++c)
            documents.setValue(c, c == idColumn ? QVariant(NewTimestampId()) : general.value(c));
        // The copy is a new order: it has gone to no bank.
        documents.setValue(DocumentColumn::SentAt, QStringLiteral(""));
        documents.setValue(DocumentColumn::PaidOn, QVariant());
        documents.post();
    });
}
