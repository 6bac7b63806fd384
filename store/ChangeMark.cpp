#include "store/ChangeMark.h"

#include "store/AppError.h"
#include "store/Database.h"
#include "store/ResultReader.h"

#include <QRandomGenerator>
#include <QSqlQuery>
#include <QStringList>

#include <functional>

namespace ChangeMark {

namespace {

// The log keeps this many entries at the least, and is cleared each time this many more came:
// on SQLite an entry is a row, on PostgreSQL a statement with all its rows.
constexpr qint64 keptRows = 1 << 18;
constexpr qint64 clearRowsEvery = 1 << 16;
constexpr qint64 keptStatements = 1 << 16;
constexpr qint64 clearStatementsEvery = 1 << 13;
// Only one writer at a time clears the log on PostgreSQL; the others go on without waiting.
constexpr qint64 clearingLock = 0x504c4348414e4745; // "PLCHANGE"

// Each operation's trigger; PostgreSQL notes a truncate too, which fires no row trigger.
const char *const sqliteSuffixes[] = {"_CHANGES_I", "_CHANGES_U", "_CHANGES_K", "_CHANGES_D"};
const char *const postgresSuffixes[] = {"_CHANGES_I", "_CHANGES_U", "_CHANGES_D", "_CHANGES_T"};

QStringList triggerNames(Database &db, const QString &table)
{
    QStringList names;
    if (db.engine() == Engine::SQLite) {
        for (const char *suffix : sqliteSuffixes)
            names << (table + QLatin1String(suffix)).toLower();
    } else {
        for (const char *suffix : postgresSuffixes)
            names << (table + QLatin1String(suffix)).toLower();
    }
    return names;
}

QString newIdentity()
{
    quint64 halves[2];
    QRandomGenerator::system()->fillRange(halves);
    return QStringLiteral("%1%2").arg(halves[0], 16, 16, QLatin1Char('0')).arg(halves[1], 16, 16, QLatin1Char('0'));
}

void createSqliteObjects(Database &db)
{
    // Numbers are never taken again: only the oldest entries are ever cleared.
    db.execute(QStringLiteral("create table if not exists CHANGES (SEQ integer primary key, "
                              "TNAME varchar(8) not null, ID varchar(15), SALT integer not null)"));
    db.execute(QStringLiteral("create table if not exists DB_ID (ID varchar(32) not null, PRUNED bigint not null default 0)"));
    // Written inside the writer's own transaction, which already holds the file's only write lock.
    db.execute(QStringLiteral("create trigger if not exists CHANGES_CLEAR after insert on CHANGES when new.SEQ % %1 = 0 "
                              "begin delete from CHANGES where SEQ <= new.SEQ - %2; end")
                   .arg(clearRowsEvery)
                   .arg(keptRows));
}

void createSqliteTriggers(Database &db, const QString &table)
{
    const QString note = QStringLiteral("insert into CHANGES (TNAME, ID, SALT) ");
    const QString t = sqlQuote(table);
    db.execute(QStringLiteral("create trigger %1_CHANGES_I after insert on %1 begin %2values (%3, new.ID, random()); end")
                   .arg(table, note, t));
    db.execute(QStringLiteral("create trigger %1_CHANGES_U after update on %1 begin %2values (%3, old.ID, random()); end")
                   .arg(table, note, t));
    // A row given another key is noted under both; most updates keep the key and cost one entry.
    db.execute(QStringLiteral("create trigger %1_CHANGES_K after update of ID on %1 when new.ID is not old.ID "
                              "begin %2values (%3, new.ID, random()); end")
                   .arg(table, note, t));
    db.execute(QStringLiteral("create trigger %1_CHANGES_D after delete on %1 begin %2values (%3, old.ID, random()); end")
                   .arg(table, note, t));
}

void createPostgresObjects(Database &db)
{
    db.execute(QStringLiteral("create table if not exists CHANGES (SEQ bigserial primary key, TNAME varchar(8) not null, "
                              "IDS varchar[], XID bigint not null, SALT bigint not null)"));
    db.execute(QStringLiteral("create index if not exists CHANGES_XID on CHANGES (XID)"));
    db.execute(QStringLiteral("create table if not exists DB_ID (ID varchar(32) not null, PRUNED bigint not null default 0)"));
    // One entry per statement, with the keys of every row it touched, by a statement-level
    // trigger: writers only add rows to the log, so two computers writing at once never wait
    // for each other there, and a move of ten thousand documents adds two entries.
    db.execute(QStringLiteral(
                   "create or replace function CHANGES_NOTE() returns trigger language plpgsql "
                   // A login that may write the documents notes its changes though the log is not its own.
                   "security definer set search_path from current as $note$ "
                   "declare note_xid bigint := pg_current_xact_id()::text::bigint; "
                   "note_salt bigint := (random() * 4503599627370496)::bigint; note_rows bigint; note_last bigint; "
                   "begin "
                   "if TG_OP = 'INSERT' then "
                   "insert into CHANGES (TNAME, IDS, XID, SALT) select TG_ARGV[0], array_agg(ID), note_xid, note_salt "
                   "from new_rows having count(*) > 0; "
                   "elsif TG_OP = 'UPDATE' then "
                   "insert into CHANGES (TNAME, IDS, XID, SALT) select TG_ARGV[0], array_agg(ID), note_xid, note_salt "
                   "from (select ID from new_rows union select ID from old_rows) k having count(*) > 0; "
                   "elsif TG_OP = 'DELETE' then "
                   "insert into CHANGES (TNAME, IDS, XID, SALT) select TG_ARGV[0], array_agg(ID), note_xid, note_salt "
                   "from old_rows having count(*) > 0; "
                   "else "
                   "insert into CHANGES (TNAME, IDS, XID, SALT) values (TG_ARGV[0], null, note_xid, note_salt); "
                   "end if; "
                   "get diagnostics note_rows = row_count; "
                   "if note_rows > 0 then "
                   "note_last := currval('changes_seq_seq'); "
                   "if note_last % %1 = 0 and pg_try_advisory_xact_lock(%3) then "
                   "with gone as (delete from CHANGES where SEQ <= note_last - %2 returning XID) "
                   "update DB_ID set PRUNED = greatest(PRUNED, (select max(XID) from gone)); "
                   "end if; "
                   "end if; "
                   "return null; "
                   "end $note$")
                   .arg(clearStatementsEvery)
                   .arg(keptStatements)
                   .arg(clearingLock));
}

void createPostgresTriggers(Database &db, const QString &table)
{
    const QString t = sqlQuote(table);
    const QString run = QStringLiteral(" for each statement execute function CHANGES_NOTE(%1)").arg(t);
    db.execute(QStringLiteral("create trigger %1_CHANGES_I after insert on %1 referencing new table as new_rows").arg(table)
               + run);
    db.execute(QStringLiteral("create trigger %1_CHANGES_U after update on %1 referencing old table as old_rows "
                              "new table as new_rows")
                   .arg(table)
               + run);
    db.execute(QStringLiteral("create trigger %1_CHANGES_D after delete on %1 referencing old table as old_rows").arg(table)
               + run);
    db.execute(QStringLiteral("create trigger %1_CHANGES_T after truncate on %1").arg(table) + run);
}

int triggersInPlace(Database &db, const QString &table)
{
    const QStringList names = triggerNames(db, table);
    QVariantList values{table};
    for (const QString &name : names)
        values << name;
    const QString marks = QStringLiteral("?,?,?,?");
    QSqlQuery q = db.engine() == Engine::SQLite
                      ? db.run(QStringLiteral("select count(*) from sqlite_master where type='trigger' "
                                              "and lower(tbl_name)=lower(?) and lower(name) in (%1)").arg(marks),
                               values)
                      // A trigger switched off, or on only for replication, notes nothing.
                      : db.run(QStringLiteral("select count(*) from pg_trigger where tgrelid=to_regclass(?) "
                                              "and tgname in (%1) and tgenabled in ('O','A')").arg(marks),
                               values);
    return q.next() ? q.value(0).toInt() : 0;
}

bool postgresTooOld(Database &db)
{
    // pg_current_xact_id and pg_snapshot came with PostgreSQL 13.
    QSqlQuery q = db.run(QStringLiteral("select current_setting('server_version_num')::int"));
    return !q.next() || q.value(0).toInt() < 130000;
}

void dropTriggers(Database &db, const QString &table)
{
    const bool sqlite = db.engine() == Engine::SQLite;
    for (const QString &name : triggerNames(db, table))
        db.execute(sqlite ? QStringLiteral("drop trigger if exists %1").arg(name)
                          : QStringLiteral("drop trigger if exists %1 on %2").arg(name, table));
}

void makeTriggers(Database &db, const QString &table)
{
    if (db.engine() == Engine::SQLite)
        createSqliteTriggers(db, table);
    else
        createPostgresTriggers(db, table);
}

// Rows may have changed while nothing noted them: every list kept of the table is read again.
void noteChangedWhole(Database &db, const QString &table)
{
    if (db.engine() == Engine::SQLite)
        db.run(QStringLiteral("insert into CHANGES (TNAME, ID, SALT) values (?, null, random())"), {table});
    else
        db.run(QStringLiteral("insert into CHANGES (TNAME, IDS, XID, SALT) "
                              "values (?, null, pg_current_xact_id()::text::bigint, 0)"),
               {table});
}

void createObjects(Database &db)
{
    const bool sqlite = db.engine() == Engine::SQLite;
    if (!sqlite)
        db.execute(QStringLiteral("select pg_advisory_xact_lock(%1)").arg(clearingLock));
    if (sqlite)
        createSqliteObjects(db);
    else
        createPostgresObjects(db);
    db.run(QStringLiteral("insert into DB_ID (ID, PRUNED) select ?, 0 where not exists (select 1 from DB_ID)"),
           {newIdentity()});
    for (const QString &table : noted()) {
        const QStringList names = triggerNames(db, table);
        if (triggersInPlace(db, table) == names.size())
            continue;
        dropTriggers(db, table);
        makeTriggers(db, table);
        noteChangedWhole(db, table);
    }
}

bool postgresTriggerExists(Database &db, const QString &table, const QString &name)
{
    QSqlQuery q = db.run(QStringLiteral("select count(*) from pg_trigger where tgrelid=to_regclass(?) and tgname=?"),
                         {table, name});
    return q.next() && q.value(0).toInt() > 0;
}

bool keepsLog(Database &db)
{
    QSqlQuery q = db.run(db.engine() == Engine::SQLite
                             ? QStringLiteral("select count(*) from sqlite_master where type='table' "
                                              "and lower(name) in ('changes','db_id')")
                             : QStringLiteral("select (to_regclass('changes') is not null)::int "
                                              "+ (to_regclass('db_id') is not null)::int"));
    return q.next() && q.value(0).toInt() == 2;
}

// Work that may fail without failing the caller's transaction: undone alone and said, false then.
bool attempt(Database &db, const char *failure, const std::function<void()> &work)
{
    db.execute(QStringLiteral("savepoint CHANGES_LOG"));
    try {
        work();
        db.execute(QStringLiteral("release savepoint CHANGES_LOG"));
        return true;
    } catch (const AppError &error) {
        db.execute(QStringLiteral("rollback to savepoint CHANGES_LOG"));
        db.execute(QStringLiteral("release savepoint CHANGES_LOG"));
        qWarning("%s: %s", failure, qPrintable(error.message()));
        return false;
    }
}

qint64 number(const QVariant &value)
{
    return value.isNull() ? 0 : value.toLongLong();
}

} // namespace

const QStringList &noted()
{
    static const QStringList tables{QStringLiteral("PL"), QStringLiteral("PL_A")};
    return tables;
}

void install(Database &db)
{
    if (db.engine() == Engine::PostgreSQL && postgresTooOld(db))
        return;
    // Without the log every list is read whole, as before; the database works on.
    attempt(db, "Журнал изменений не создан, списки документов будут читаться целиком", [&db] { createObjects(db); });
}

bool pause(Database &db)
{
    if (!keepsLog(db))
        return false;
    // A login that does not own the tables cannot switch their triggers: they then note every row.
    return attempt(db, "Журнал изменений отмечает каждую строку восстановления", [&db] {
        for (const QString &table : noted()) {
            if (db.engine() == Engine::SQLite) {
                dropTriggers(db, table);
                continue;
            }
            // A switch leaves the table readable by the others meanwhile; a drop would not.
            for (const QString &name : triggerNames(db, table))
                if (postgresTriggerExists(db, table, name))
                    db.execute(QStringLiteral("alter table %1 disable trigger %2").arg(table, name));
        }
    });
}

void renew(Database &db, bool paused)
{
    if (!keepsLog(db))
        return;
    const bool sqlite = db.engine() == Engine::SQLite;
    if (paused)
        for (const QString &table : noted()) {
            const QStringList names = triggerNames(db, table);
            if (!sqlite)
                for (const QString &name : names)
                    if (postgresTriggerExists(db, table, name))
                        db.execute(QStringLiteral("alter table %1 enable trigger %2").arg(table, name));
            if (triggersInPlace(db, table) != names.size()) {
                dropTriggers(db, table);
                makeTriggers(db, table);
            }
        }
    // Where the triggers noted each row, the lists kept are read whole anyway; this only says it at once.
    attempt(db, "Журнал изменений не отметил восстановление", [&db] {
        for (const QString &table : noted())
            noteChangedWhole(db, table);
        db.run(QStringLiteral("update DB_ID set ID=?"), {newIdentity()});
    });
}

std::optional<State> read(Database &db, const QString &table)
{
    const bool sqlite = db.engine() == Engine::SQLite;
    // What changes rows without a trigger also changes this: SQLite's vacuum (which renumbers rows)
    // changes the schema's version; on PostgreSQL a rewrite gives the table another file, and an
    // altered table or a trigger switched off and on again leaves a newer catalog row.
    QSqlQuery probe = sqlite ? db.run(QStringLiteral("select (select rootpage from sqlite_master where type='table' "
                                                     "and lower(name)=lower(?)) || ':' || (select schema_version "
                                                     "from pragma_schema_version()), (select count(*) from sqlite_master "
                                                     "where type='table' and lower(name) in ('changes','db_id'))"),
                                      {table})
                             : db.run(QStringLiteral("select (select pg_relation_filenode(c.oid) || ':' || c.xmin || ':' || "
                                                     "coalesce((select string_agg(t.xmin::text, ',' order by t.tgname) "
                                                     "from pg_trigger t where t.tgrelid=c.oid), '') from pg_class c "
                                                     "where c.oid=to_regclass(?)), (to_regclass('changes') is not null)::int "
                                                     "+ (to_regclass('db_id') is not null)::int, "
                                                     "current_setting('server_version_num')::int"),
                                      {table});
    if (!probe.next() || probe.value(1).toInt() != 2 || (!sqlite && probe.value(2).toInt() < 130000))
        return std::nullopt;
    State state;
    state.mark.stamp = probe.value(0).toString().toUtf8();
    if (triggersInPlace(db, table) != triggerNames(db, table).size())
        return std::nullopt;
    QSqlQuery q = db.run(sqlite ? QStringLiteral("select (select min(ID) from DB_ID), SEQ, SALT from CHANGES "
                                                 "order by SEQ desc limit 1")
                                : QStringLiteral("select (select min(ID) from DB_ID), SEQ, SALT, pg_current_snapshot()::text "
                                                 "from CHANGES order by SEQ desc limit 1"));
    if (!q.next() || q.value(0).toString().isEmpty())
        return std::nullopt;
    state.identity = q.value(0).toString();
    state.mark.seq = number(q.value(1));
    state.mark.salt = number(q.value(2));
    if (!sqlite)
        state.mark.writers = q.value(3).toString().toUtf8();
    return state;
}

SqlStatement changedKeys(Database &db, const QString &table, const Mark &since)
{
    if (db.engine() == Engine::SQLite)
        // One writer at a time: the entries stand in the order their transactions ended.
        return {QStringLiteral("select ID from CHANGES where TNAME=? and SEQ>?"), {table, since.seq}};
    // Entries are numbered when written, not when their transaction ends: those of the writers
    // still at work when the list was read count too, whatever their number.
    // A change of the whole table has no keys: it gives one key that is none.
    const QString writers = QString::fromUtf8(since.writers);
    return {QStringLiteral("select unnest(coalesce(IDS, array[null]::varchar[])) as ID from CHANGES where TNAME=? and "
                           "(SEQ>? or (XID>=pg_snapshot_xmin(?::pg_snapshot)::text::bigint "
                           "and not pg_visible_in_snapshot(XID::text::xid8, ?::pg_snapshot)))"),
            {table, since.seq, writers, writers}};
}

std::optional<QVector<QByteArray>> changedSince(Database &db, const QString &table, const Mark &since, const State &now,
                                                qsizetype most)
{
    if (since.seq == 0 || since.stamp != now.mark.stamp)
        return std::nullopt;
    const bool sqlite = db.engine() == Engine::SQLite;
    if (!sqlite && since.writers.isEmpty())
        return std::nullopt;
    // The entry the list saw last is still there as it was: the log was neither cleared past it nor replaced.
    QSqlQuery check = sqlite ? db.run(QStringLiteral("select SALT=? from CHANGES where SEQ=?"), {since.salt, since.seq})
                             : db.run(QStringLiteral("select SALT=? and (select coalesce(max(PRUNED), 0) from DB_ID) < "
                                                     "pg_snapshot_xmin(?::pg_snapshot)::text::bigint from CHANGES where SEQ=?"),
                                      {since.salt, QString::fromUtf8(since.writers), since.seq});
    if (!check.next() || !check.value(0).toBool())
        return std::nullopt;
    const SqlStatement keys = changedKeys(db, table, since);
    std::unique_ptr<ResultReader> reader = ResultReader::open(
        db, QStringLiteral("select distinct ID, case when ID is null or ID='' then 1 else 0 end from (%1) k limit %2")
                .arg(keys.sql)
                .arg(most + 1),
        keys.values);
    QVector<QByteArray> changed;
    while (reader->next()) {
        // A row without a key cannot be read again by it.
        if (reader->text(1) != QByteArrayView("0") || changed.size() == most)
            return std::nullopt;
        changed << reader->text(0).toByteArray();
    }
    return changed;
}

} // namespace ChangeMark
