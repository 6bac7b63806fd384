#include "store/SchemaUpgrade.h"

#include "store/AppError.h"
#include "store/ChangeMark.h"
#include "store/Database.h"
#include "store/ExistingTables.h"
#include "store/Installer.h"
#include "store/TableMend.h"
#include "store/WriteTransaction.h"

#include <QHash>
#include <QSqlQuery>

#include <optional>

namespace SchemaUpgrade {

namespace {

// How long a computer waits on SQLite while another one upgrades the shared file.
constexpr int sqliteUpgradeWaitMs = 120000;

void makeTables(Database &db)
{
    TableMend::bringTablesToList(db);
}

// The layout every installation had before versions were kept: the tables as the list has them,
// their indexes, the unified tax payment's recipient, statuses 09 to 12 no more offered.
void earlyAdditions(Database &db)
{
    TableMend::bringTablesToList(db);
    TableMend::createIndexes(db);
    Installer::addKeptRows(db, Installer::dataDir());
    Installer::dropRetiredCodes(db);
}

// The unified tax payment's rules and the treasury's bank under its name of late 2025.
void unifiedPaymentRules(Database &db)
{
    TableMend::bringTablesToList(db);
    Installer::loadIntoEmptyTable(db, Installer::dataDir(), "N_ENP");
    Installer::renewTreasuryRequisites(db);
}

// Field 20 of a payment to a person, and the list of its income type codes.
void incomeTypes(Database &db)
{
    TableMend::bringTablesToList(db);
    Installer::addCodeList(db, Installer::dataDir(), QStringLiteral("n"));
}

// -1 without the version table or its row.
int recordedVersion(Database &db)
{
    if (!ExistingTables::isTable(db, QLatin1String(versionTable)))
        return -1;
    QSqlQuery q = db.run(QStringLiteral("select max(VER) from %1").arg(QLatin1String(versionTable)));
    return q.next() && !q.value(0).isNull() ? q.value(0).toInt() : -1;
}

int judgedVersion(Database &db)
{
    if (!ExistingTables::isTable(db, QStringLiteral("PL")))
        return 0;
    QHash<QString, QList<ExistingTables::Column>> columns;
    int version = 1;
    for (const Step &step : steps()) {
        if (step.version <= version)
            continue;
        if (step.columns.isEmpty())
            break;
        for (const auto &[table, column] : step.columns) {
            const QString name = QLatin1String(table);
            if (!columns.contains(name))
                columns.insert(name, ExistingTables::columnsOf(db, name));
            if (!ExistingTables::hasColumn(columns.value(name), QLatin1String(column)))
                return version;
        }
        version = step.version;
    }
    return version;
}

void writeVersion(Database &db, int version)
{
    const QString table = QLatin1String(versionTable);
    if (!ExistingTables::isTable(db, table))
        db.execute(QStringLiteral("create table %1 (VER INTEGER)").arg(table));
    db.execute(QStringLiteral("delete from %1").arg(table));
    db.run(QStringLiteral("insert into %1 (VER) values (?)").arg(table), {version});
}

// The whole upgrade's transaction, holding the write lock from its start.
class UpgradeTransaction
{
public:
    explicit UpgradeTransaction(Database &db) : m_db(db)
    {
        if (db.engine() == Engine::SQLite)
            db.execute(QStringLiteral("pragma busy_timeout=%1").arg(sqliteUpgradeWaitMs));
        try {
            m_transaction.emplace(db);
        } catch (...) {
            restoreWait();
            throw;
        }
        if (db.engine() == Engine::PostgreSQL)
            db.run(QStringLiteral("select pg_advisory_xact_lock(?)"), {lockKey});
    }
    ~UpgradeTransaction()
    {
        m_transaction.reset();
        restoreWait();
    }
    void commit() { m_transaction->commit(); }

private:
    void restoreWait()
    {
        if (m_db.engine() != Engine::SQLite)
            return;
        try {
            m_db.execute(QStringLiteral("pragma busy_timeout=%1").arg(Database::SqliteBusyTimeoutMs));
        } catch (const AppError &) {
            // A connection that is gone has no wait to restore.
        }
    }

    Database &m_db;
    std::optional<WriteTransaction> m_transaction;
};

Outcome run(Database &db, bool install)
{
    const int recordedBefore = recordedVersion(db);
    const int found = recordedBefore >= 0 ? recordedBefore : judgedVersion(db);
    if (found > latest())
        throw AppError(newerMessage(found));
    if (!install && (found == 0 || recordedBefore == latest()))
        return {found, found};

    UpgradeTransaction transaction(db);
    // Another computer may have done the work while this one waited for the lock.
    const int recorded = recordedVersion(db);
    const Outcome outcome{recorded >= 0 ? recorded : judgedVersion(db), latest()};
    if (outcome.before > latest())
        throw AppError(newerMessage(outcome.before));
    if (!install && outcome.before == latest()) {
        if (recorded != latest())
            writeVersion(db, latest());
        transaction.commit();
        return {outcome.before, outcome.before};
    }
    try {
        ExistingTables::refuseUnusable(db);
        for (const Step &step : steps())
            if (step.version > outcome.before)
                step.work(db);
        if (install) {
            TableMend::bringTablesToList(db);
            TableMend::createIndexes(db);
            ChangeMark::install(db);
        }
        if (recorded != latest())
            writeVersion(db, latest());
        transaction.commit();
    } catch (const AppError &error) {
        if (!outcome.upgraded())
            throw;
        throw AppError(QStringLiteral("База данных не обновлена до версии %1 и осталась как была: %2")
                           .arg(latest())
                           .arg(error.message()));
    }
    return outcome;
}

} // namespace

const QList<Step> &steps()
{
    // A later column is one more row here whose work is TableMend::bringTablesToList.
    static const QList<Step> all = {
        {1, "одиннадцать таблиц", {}, makeTables},
        {2,
         "поле 22 (P22_KOD) в PL и PL_A, отметка отзыва лицензии BANK.OTZYV, скрытые ключи RID, индексы, "
         "получатель единого налогового платежа в S_POL, без статусов 09-12 в N_PARAM",
         {{"PL", "P22_KOD"}, {"PL_A", "P22_KOD"}, {"BANK", "OTZYV"}, {"PARAM", "RID"}, {"S_PLAT", "RID"}, {"S_POL", "RID"}},
         earlyAdditions},
        {3, "отметки отправки в банк и оплаты по выписке (SENT_AT, PAID_ON) в PL и PL_A",
         {{"PL", "SENT_AT"}, {"PL", "PAID_ON"}, {"PL_A", "SENT_AT"}, {"PL_A", "PAID_ON"}},
         TableMend::bringTablesToList},
        {4, "правила единого налогового платежа (N_ENP), новое название банка казначейства (БИК 017003983)",
         {{"N_ENP", "KOD"}},
         unifiedPaymentRules},
        {5, "поле 20 (P20_NAZPL) в PL и PL_A, коды вида дохода (N_PARAM, список «n»)",
         {{"PL", "P20_NAZPL"}, {"PL_A", "P20_NAZPL"}},
         incomeTypes},
        {6, "журнал изменений документов (CHANGES, DB_ID): списки документов читаются заново только в изменённом",
         {{"CHANGES", "SEQ"}, {"DB_ID", "ID"}},
         ChangeMark::install},
    };
    return all;
}

int latest()
{
    return steps().last().version;
}

int versionOf(Database &db)
{
    const int recorded = recordedVersion(db);
    return recorded >= 0 ? recorded : judgedVersion(db);
}

Outcome bringUpToDate(Database &db)
{
    return run(db, false);
}

Outcome install(Database &db)
{
    return run(db, true);
}

QString notice(const Outcome &outcome)
{
    return outcome.upgraded() ? QStringLiteral("База данных обновлена до версии %1").arg(outcome.after) : QString();
}

QString newerMessage(int found)
{
    return QStringLiteral("База данных версии %1, а эта программа знает версии до %2: установите новую программу. "
                          "База данных не изменена")
        .arg(found)
        .arg(latest());
}

} // namespace SchemaUpgrade
