#include "bank/BankSending.h"

#include "document/BankStatus.h"
#include "document/DocumentColumns.h"
#include "document/OrderFacts.h"
#include "store/AppError.h"
#include "store/Clock.h"
#include "store/Database.h"
#include "store/DataSet.h"
#include "store/IdChunks.h"
#include "store/WriteTransaction.h"

#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QSet>
#include <QSqlQuery>

namespace {

QString tableOf(const DocumentChoice &choice)
{
    return choice.archive ? DocumentTable::Archive : DocumentTable::Current;
}

QString cannotWrite(const QString &shownPath, const QString &why)
{
    return QStringLiteral("Не записывается файл %1: %2").arg(shownPath, why);
}

// The written orders that had gone to the bank before.
int countSentAgain(DataSet &documents, const QStringList &writtenIds)
{
    const QSet<QString> written(writtenIds.cbegin(), writtenIds.cend());
    int again = 0;
    for (int row = 0; row < documents.recordCount(); ++row) {
        documents.setRecNo(row);
        if (written.contains(documents.text(DocumentColumn::Id)) && !documents.isNull(DocumentColumn::SentAt))
            ++again;
    }
    return again;
}

} // namespace

std::pair<int, int> CountChosen(Database &db, const DocumentChoice &choice)
{
    const SqlStatement chosen = CompletedDocumentsSql(choice);
    QSqlQuery q = db.run(QStringLiteral("select count(*), sum(case when %1 then 1 else 0 end) from (%2) chosen")
                             .arg(BankStatus::sentCondition(), chosen.sql),
                         chosen.values);
    if (!q.next())
        return {0, 0};
    return {q.value(0).toInt(), q.value(1).toInt()};
}

SqlStatement OrdersToSendSql(const BankSending &sending)
{
    SqlStatement statement = CompletedDocumentsSql(sending.choice);
    if (!sending.resend)
        statement.sql += QStringLiteral(" and ") + BankStatus::notSentCondition();
    // The file's order, as ExchangeDocumentsSql gives it.
    statement.sql += QStringLiteral(" order by DATE, NOM");
    return statement;
}

void RecordSent(Database &db, const QString &table, const QStringList &ids, const QDateTime &moment)
{
    const QString sql = QStringLiteral("update %1 set %2=? where ID in (%3)");
    for (const QStringList &piece : IdChunks::split(ids)) {
        const int changed = db.run(sql.arg(table, DocumentColumn::SentAt, IdChunks::marks(piece)),
                                   QVariantList{BankStatus::sentAtText(moment)} + IdChunks::values(piece))
                                .numRowsAffected();
        // The rows are held by the transaction, so this fails only if that hold does not.
        if (changed != piece.size())
            throw AppError(QStringLiteral("Выгрузка отменена: документы изменены с другого компьютера во время выгрузки"));
    }
}

BankSent SendToBank(Database &db, const BankSending &sending, const QString &path, const QString &shownPath,
                    const std::function<void(const ClientBankExport &)> &approve)
{
    BankSent sent;
    // Two computers sending at once: the second waits, then finds the orders sent.
    WriteTransaction transaction(db);
    std::tie(sent.chosen, sent.sentBefore) = CountChosen(db, sending.choice);
    sent.leftOutAsSent = sending.resend ? 0 : sent.sentBefore;
    DataSet documents(db);
    const SqlStatement statement = OrdersToSendSql(sending);
    documents.setSql(statement.sql + db.dialect().lockRows(), statement.values);
    documents.open();
    if (documents.isEmpty())
        return sent;
    sent.file = WriteClientBankExchange(documents, OrderFacts::load(db, documents), sending.utf8);
    if (approve)
        approve(sent.file);
    if (sent.file.written == 0)
        throw AppError(QStringLiteral("Ни один документ не записывается; файл не записан"));
    sent.sentAgain = countSentAgain(documents, sent.file.writtenIds);
    sent.fresh = sent.file.written - sent.sentAgain;

    QSaveFile file(path);
    const QByteArray &bytes = sent.file.bytes;
    if (!file.open(QIODevice::WriteOnly | QIODevice::Unbuffered))
        throw AppError(cannotWrite(shownPath, file.errorString()));
    const qint64 written = file.write(bytes);
    // A short write sets no error of its own: a full disk or a size limit.
    if (written >= 0 && written < bytes.size())
        throw AppError(cannotWrite(shownPath, QStringLiteral("записано %1 байт из %2, на диске нет места").arg(written).arg(bytes.size())));
    if (written < 0 || !file.flush())
        throw AppError(cannotWrite(shownPath, file.errorString()));
    RecordSent(db, tableOf(sending.choice), sent.file.writtenIds, Clock::now());
    if (!file.commit())
        throw AppError(cannotWrite(shownPath, file.errorString()));
    try {
        transaction.commit();
    } catch (const AppError &error) {
        // The bank must not get orders the program does not know it sent.
        QFile::remove(QFileInfo(path).canonicalFilePath());
        throw AppError(error.message() + QStringLiteral("\nФайл %1 удалён: документы не отмечены отправленными").arg(shownPath));
    }
    return sent;
}

QStringList SentSummary(const BankSent &sent)
{
    QStringList lines;
    lines << QStringLiteral("Новых: %1").arg(sent.fresh);
    if (sent.sentAgain > 0)
        lines << QStringLiteral("Отправлено повторно: %1").arg(sent.sentAgain);
    lines << QStringLiteral("Пропущено как уже отправленные: %1").arg(sent.leftOutAsSent);
    lines << QStringLiteral("С ошибками проверки: %1").arg(sent.file.failedCheck);
    if (!sent.file.unwritable.isEmpty())
        lines << QStringLiteral("Не записано: %1").arg(sent.file.unwritable.size());
    return lines;
}
