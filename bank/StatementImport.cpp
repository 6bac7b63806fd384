#include "bank/StatementImport.h"

#include "bank/StatementReader.h"
#include "document/BankStatus.h"
#include "document/DocumentColumns.h"
#include "store/AppError.h"
#include "store/Database.h"
#include "store/IdChunks.h"
#include "store/WriteTransaction.h"

#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QSet>
#include <QSqlQuery>

#include <cmath>

namespace {

// What a list keeps to show; its count goes on beyond.
constexpr int KeptEntries = 1000;

const QString dayForm = QStringLiteral("dd.MM.yyyy");

QString money(qint64 kopecks)
{
    const qint64 whole = std::llabs(kopecks);
    return QStringLiteral("%1%2,%3").arg(kopecks < 0 ? QStringLiteral("-") : QString()).arg(whole / 100).arg(whole % 100, 2, 10, QLatin1Char('0'));
}

// A number as both sides write it: leading zeros are no part of it.
QString plainNumber(const QString &number)
{
    const QString n = number.trimmed();
    qsizetype at = 0;
    while (at + 1 < n.size() && n.at(at) == QLatin1Char('0'))
        ++at;
    return n.mid(at);
}

QString matchKey(const QString &account, const QString &number, const QDate &date, qint64 amount)
{
    return account + QLatin1Char('|') + plainNumber(number) + QLatin1Char('|') + QString::number(date.toJulianDay())
           + QLatin1Char('|') + QString::number(amount);
}

// An order a debit may be: read, with its row held, for the days the debits name.
struct Candidate
{
    QString id;
    bool archive = false;
    bool sent = false;
    QDate paidOn;
    QString number;
    QString recipient;
    bool claimed = false;
};

class Orders
{
public:
    Orders(Database &db, const QSet<QString> &accounts) : m_db(db), m_accounts(accounts) {}

    // The order a debit paid, preferring one not marked yet, then one sent, then a current one;
    // each order answers one debit.
    Candidate *claim(const QString &account, const QString &number, const QDate &date, qint64 amount)
    {
        load(date);
        const QVector<int> found = m_byKey.value(matchKey(account, number, date, amount));
        Candidate *best = nullptr;
        const auto rank = [](const Candidate &c) { return (c.paidOn.isValid() ? 0 : 4) + (c.sent ? 2 : 0) + (c.archive ? 0 : 1); };
        for (int i : found) {
            Candidate &c = m_candidates[i];
            if (!c.claimed && (!best || rank(c) > rank(*best)))
                best = &c;
        }
        if (best)
            best->claimed = true;
        return best;
    }

private:
    void load(const QDate &date)
    {
        if (!date.isValid() || m_loaded.contains(date.toJulianDay()))
            return;
        m_loaded.insert(date.toJulianDay());
        for (const QString &table : {DocumentTable::Current, DocumentTable::Archive}) {
            QSqlQuery q = m_db.run(QStringLiteral("select ID, NOM, S, SCH_DT, SENT_AT, PAID_ON, NAME_POL1 from %1 where DATE=?").arg(table)
                                       + m_db.dialect().lockRows(),
                                   {m_db.dialect().toDb(ColumnKind::Date, date)});
            while (q.next()) {
                const QString account = q.value(3).toString().trimmed();
                if (!m_accounts.contains(account) || q.value(2).isNull())
                    continue;
                const double amount = q.value(2).toDouble();
                if (!std::isfinite(amount) || std::fabs(amount) > 1e15)
                    continue;
                Candidate c;
                c.id = q.value(0).toString();
                c.number = q.value(1).toString().trimmed();
                c.archive = table == DocumentTable::Archive;
                c.sent = !q.value(4).toString().trimmed().isEmpty();
                c.paidOn = q.value(5).toDate();
                c.recipient = q.value(6).toString().trimmed();
                m_byKey[matchKey(account, c.number, date, std::llround(amount * 100))] << int(m_candidates.size());
                m_candidates << c;
            }
        }
    }

    Database &m_db;
    const QSet<QString> &m_accounts;
    QVector<Candidate> m_candidates;
    QHash<QString, QVector<int>> m_byKey;
    QSet<qint64> m_loaded;
};

// An account's sums: as its sections state them, and as its documents add up.
struct AccountSums
{
    qint64 sectionDebited = 0, sectionCredited = 0, documentDebited = 0, documentCredited = 0;
    bool sectionsComplete = true;
    bool hasSection = false;
};

// The statement's account among the document's two of one side.
QString statementAccount(const QSet<QString> &accounts, const QString &first, const QString &second)
{
    for (const QString &a : {second.trimmed(), first.trimmed()})
        if (!a.isEmpty() && accounts.contains(a))
            return a;
    return {};
}

// The day from which an order sent earlier has waited more than the banking days by `end`.
QDate unpaidBefore(const QDate &end)
{
    QDate day = end;
    for (int banking = 0;; day = day.addDays(-1)) {
        if (day.dayOfWeek() <= 5 && ++banking > PaymentBankingDays)
            return day;
    }
}

class Import
{
public:
    Import(Database &db, StatementImport &result) : m_db(db), m_result(result), m_orders(db, m_directory)
    {
        QSqlQuery q = db.run(QStringLiteral("select SCHET from S_PLAT"));
        while (q.next())
            if (const QString account = q.value(0).toString().trimmed(); !account.isEmpty())
                m_directory.insert(account);
    }

    void header(const StatementHeader &h)
    {
        m_result.encoding = h.encoding;
        m_result.from = h.from;
        m_result.to = h.to;
        for (const QString &account : h.accounts)
            declare(account);
    }

    void account(const StatementAccount &a)
    {
        ++m_sections;
        const QString account = a.account.trimmed();
        declare(account);
        if (a.from.isValid() && (!m_from.isValid() || a.from < m_from))
            m_from = a.from;
        if (a.to.isValid() && (!m_to.isValid() || a.to > m_to))
            m_to = a.to;
        AccountSums &sums = m_sums[account];
        sums.hasSection = true;
        if (a.debited && a.credited) {
            sums.sectionDebited += *a.debited;
            sums.sectionCredited += *a.credited;
        } else {
            sums.sectionsComplete = false;
        }
        const QString where = QStringLiteral("Счёт %1, секция строки %2%3").arg(account).arg(a.line).arg(period(a.from, a.to));
        if (!a.opening || !a.credited || !a.debited || !a.closing) {
            m_result.uncheckedBalances << where + QStringLiteral(": остатки и обороты указаны не все, не проверены");
            return;
        }
        const qint64 computed = *a.opening + *a.credited - *a.debited;
        if (computed != *a.closing)
            m_result.balanceProblems << where
                                            + QStringLiteral(": начальный остаток %1 + поступило %2 − списано %3 = %4, а конечный остаток %5")
                                                  .arg(money(*a.opening), money(*a.credited), money(*a.debited), money(computed),
                                                       money(*a.closing));
    }

    void document(const StatementDocument &d)
    {
        const QString debitedFrom = d.debited.isValid() ? statementAccount(m_declared, d.payerAccount, d.payerSettlementAccount) : QString();
        const QString creditedTo =
            d.credited.isValid() ? statementAccount(m_declared, d.recipientAccount, d.recipientSettlementAccount) : QString();
        if (!debitedFrom.isEmpty()) {
            m_sums[debitedFrom].documentDebited += d.amount;
            if (m_directory.contains(debitedFrom))
                debit(debitedFrom, d);
        }
        if (!creditedTo.isEmpty()) {
            m_sums[creditedTo].documentCredited += d.amount;
            if (m_directory.contains(creditedTo))
                m_result.credits.add({d.number, d.date, d.amount, d.payer, d.credited.toString(dayForm)});
        }
        if (debitedFrom.isEmpty() && creditedTo.isEmpty())
            ++m_result.otherDocuments;
    }

    void finish()
    {
        if (m_sections == 0)
            throw AppError(QStringLiteral("В файле нет ни одной секции счёта (СекцияРасчСчет): это не выписка банка. "
                                          "Выписка не загружена"));
        if (m_result.accounts.isEmpty())
            throw AppError(QStringLiteral("Счёта выписки нет в справочнике плательщиков: %1. Выписка не загружена")
                               .arg(m_result.foreignAccounts.join(QStringLiteral(", "))));
        if (!m_result.from.isValid())
            m_result.from = m_from;
        if (!m_result.to.isValid())
            m_result.to = m_to;
        markPaid();
        compareSums();
        findUnpaid();
    }

private:
    static QString period(const QDate &from, const QDate &to)
    {
        if (!from.isValid() && !to.isValid())
            return {};
        return QStringLiteral(" (%1–%2)").arg(from.toString(dayForm), to.toString(dayForm));
    }

    void declare(const QString &account)
    {
        const QString a = account.trimmed();
        if (a.isEmpty() || m_declared.contains(a))
            return;
        m_declared.insert(a);
        (m_directory.contains(a) ? m_result.accounts : m_result.foreignAccounts) << a;
    }

    void debit(const QString &account, const StatementDocument &d)
    {
        Candidate *order = m_orders.claim(account, d.number, d.date, d.amount);
        const QString day = d.debited.toString(dayForm);
        if (!order) {
            m_result.unknownDebits.add({d.number, d.date, d.amount, d.recipient, day});
            return;
        }
        if (order->paidOn.isValid()) {
            m_result.alreadyPaid.add({order->number, d.date, d.amount, order->recipient, order->paidOn.toString(dayForm)});
            return;
        }
        m_marks[{order->archive ? DocumentTable::Archive : DocumentTable::Current, d.debited}] << order->id;
        m_result.paid.add({order->number, d.date, d.amount, order->recipient, day});
    }

    // Each order once: the update names the state it expects, and the rows are held since they were read.
    void markPaid()
    {
        for (auto it = m_marks.cbegin(); it != m_marks.cend(); ++it) {
            const auto &[table, day] = it.key();
            const QString sql = QStringLiteral("update %1 set %2=? where %2 is null and ID in (%3)");
            for (const QStringList &piece : IdChunks::split(it.value())) {
                const int changed = m_db.run(sql.arg(table, DocumentColumn::PaidOn, IdChunks::marks(piece)),
                                             QVariantList{m_db.dialect().toDb(ColumnKind::Date, day)} + IdChunks::values(piece))
                                        .numRowsAffected();
                if (changed != piece.size())
                    throw AppError(QStringLiteral("Выписка не загружена: документы изменены с другого компьютера во время "
                                                  "загрузки. Загрузите её ещё раз"));
            }
        }
    }

    void compareSums()
    {
        for (const QString &account : m_result.accounts + m_result.foreignAccounts) {
            const AccountSums sums = m_sums.value(account);
            if (!sums.hasSection || !sums.sectionsComplete)
                continue;
            if (sums.sectionDebited != sums.documentDebited)
                m_result.balanceProblems << QStringLiteral("Счёт %1: списано по секциям счёта %2, а по документам %3")
                                                .arg(account, money(sums.sectionDebited), money(sums.documentDebited));
            if (sums.sectionCredited != sums.documentCredited)
                m_result.balanceProblems << QStringLiteral("Счёт %1: поступило по секциям счёта %2, а по документам %3")
                                                .arg(account, money(sums.sectionCredited), money(sums.documentCredited));
        }
    }

    // Counted by the engine, and only the first of them read: a firm that never loads statements has many.
    void findUnpaid()
    {
        if (!m_result.to.isValid())
            return;
        const QString before = unpaidBefore(m_result.to).toString(Qt::ISODate);
        const QString where = QStringLiteral("where %1 and SENT_AT<? and PAID_ON is null and trim(SCH_DT) in (%2)")
                                  .arg(BankStatus::sentCondition(), IdChunks::marks(m_result.accounts));
        const QVariantList values = QVariantList{before} + IdChunks::values(m_result.accounts);
        int count = 0;
        for (const QString &table : {DocumentTable::Current, DocumentTable::Archive}) {
            QSqlQuery q = m_db.run(QStringLiteral("select count(*) from %1 ").arg(table) + where, values);
            count += q.next() ? q.value(0).toInt() : 0;
        }
        const QString select = QStringLiteral("select NOM, DATE, S, NAME_POL1, SENT_AT from %1 ") + where;
        QSqlQuery q = m_db.run(select.arg(DocumentTable::Current) + QStringLiteral(" union all ") + select.arg(DocumentTable::Archive)
                                   + QStringLiteral(" order by 5, 2, 1 limit %1").arg(KeptEntries),
                               values + values);
        while (q.next()) {
            const QDateTime sent = BankStatus::sentAtMoment(q.value(4).toString());
            m_result.unpaid.add({q.value(0).toString().trimmed(), q.value(1).toDate(), std::llround(q.value(2).toDouble() * 100),
                                 q.value(3).toString().trimmed(),
                                 sent.isValid() ? sent.toString(QStringLiteral("dd.MM.yyyy HH:mm")) : q.value(4).toString()});
        }
        m_result.unpaid.count = count;
    }

    Database &m_db;
    StatementImport &m_result;
    QSet<QString> m_directory;
    QSet<QString> m_declared;
    Orders m_orders;
    QHash<QString, AccountSums> m_sums;
    QHash<std::pair<QString, QDate>, QStringList> m_marks;
    int m_sections = 0;
    QDate m_from, m_to;
};

QString entryLine(const StatementEntry &e, const QString &when)
{
    QString line = QStringLiteral("  № %1 от %2 на %3").arg(e.number, e.date.toString(dayForm), money(e.amount));
    if (!e.party.isEmpty())
        line += QStringLiteral(" — ") + e.party;
    if (!e.when.isEmpty())
        line += QStringLiteral(", ") + when + QLatin1Char(' ') + e.when;
    return line;
}

void listLines(QStringList &lines, const StatementList &list, int listed, const QString &when)
{
    for (int i = 0; i < list.entries.size() && i < listed; ++i)
        lines << entryLine(list.entries.at(i), when);
    if (list.count > qMin(listed, int(list.entries.size())))
        lines << QStringLiteral("  … и ещё %1").arg(list.count - qMin(listed, int(list.entries.size())));
}

} // namespace

void StatementList::add(const StatementEntry &entry)
{
    if (entries.size() < KeptEntries)
        entries << entry;
    ++count;
    total += entry.amount;
}

StatementImport ImportStatement(Database &db, const QString &path, const std::function<void(qint64, qint64)> &progress)
{
    QFile file(path);
    if (QFileInfo(path).isDir() || !file.open(QIODevice::ReadOnly))
        throw AppError(QStringLiteral("Не открывается файл выписки %1: %2")
                           .arg(path, QFileInfo(path).isDir() ? QStringLiteral("это папка") : file.errorString()));
    StatementImport result;
    // Two computers loading one statement: the second waits, then finds the orders marked.
    WriteTransaction transaction(db);
    Import import(db, result);
    StatementReader reader;
    reader.header = [&](const StatementHeader &h) { import.header(h); };
    reader.account = [&](const StatementAccount &a) { import.account(a); };
    reader.document = [&](const StatementDocument &d) { import.document(d); };
    reader.progress = progress;
    reader.read(file);
    import.finish();
    transaction.commit();
    return result;
}

QStringList StatementReport(const StatementImport &r, int listed)
{
    QStringList lines;
    QString title = QStringLiteral("Выписка");
    if (r.from.isValid() || r.to.isValid())
        title += QStringLiteral(" за %1–%2").arg(r.from.toString(dayForm), r.to.toString(dayForm));
    lines << title + QStringLiteral(" по счёту ") + r.accounts.join(QStringLiteral(", "));
    if (!r.foreignAccounts.isEmpty())
        lines << QStringLiteral("Счета не из справочника плательщиков, их документы не сверялись: ")
                     + r.foreignAccounts.join(QStringLiteral(", "));
    lines << QStringLiteral("Отмечены оплаченными: %1").arg(r.paid.count);
    listLines(lines, r.paid, listed, QStringLiteral("списано"));
    lines << QStringLiteral("Уже были отмечены оплаченными: %1").arg(r.alreadyPaid.count);
    lines << QStringLiteral("Списания, которых нет в программе: %1").arg(r.unknownDebits.count)
                 + (r.unknownDebits.count ? QStringLiteral(" на сумму ") + money(r.unknownDebits.total) : QString());
    listLines(lines, r.unknownDebits, listed, QStringLiteral("списано"));
    lines << QStringLiteral("Поступления: %1 на сумму %2").arg(r.credits.count).arg(money(r.credits.total));
    lines << QStringLiteral("Отправлены в банк более %1 банковских дней до конца выписки и не оплачены: %2")
                 .arg(PaymentBankingDays)
                 .arg(r.unpaid.count);
    listLines(lines, r.unpaid, listed, QStringLiteral("отправлен"));
    if (r.balanceProblems.isEmpty()) {
        lines << QStringLiteral("Остатки и обороты выписки сходятся");
    } else {
        lines << QStringLiteral("Остатки и обороты выписки НЕ сходятся:");
        for (const QString &problem : r.balanceProblems)
            lines << QStringLiteral("  ") + problem;
    }
    for (const QString &unchecked : r.uncheckedBalances)
        lines << unchecked;
    if (r.otherDocuments > 0)
        lines << QStringLiteral("Документов без списания и поступления по счетам выписки: %1").arg(r.otherDocuments);
    return lines;
}
