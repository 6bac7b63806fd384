// The bank's statement against a register of 100,000 orders sent over 200 days, 500 a day, those before
// the last 20 days paid: a statement of those days with 10,000 debits and 1,000 credits, read, matched
// and marked by import-statement's own code; its time, processor time and peak memory beside the
// engine's shell reading the same rows. Then the same statement again (nothing left to mark), and a
// statement of 100,000 documents, for the memory a long file takes.
// Usage: bench_statement sqlite|postgresql [orders]
#include "BenchSupport.h"

#include "bank/StatementImport.h"
#include "store/AppError.h"
#include "store/Database.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QSqlError>
#include <QSqlQuery>
#include <QStringEncoder>

namespace {

QTextStream &out = Bench::out();
const QString ours = QStringLiteral("40702810200000000001");
constexpr int PerDay = 500;
const QDate lastDay(2026, 6, 30);

QDate dayOf(int order, int orders)
{
    return lastDay.addDays(-((orders - 1 - order) / PerDay));
}

// Orders 0..count-1, numbered from 1, PerDay a day up to lastDay, all sent the evening of their day;
// those before `unpaidFrom` paid the next day by earlier statements.
void addOrders(Database &db, int count, int unpaidFrom)
{
    QStringList names;
    QStringList marks;
    const QStringList columns = {"ID", "NOM", "DATE", "S", "SCH_DT", "NAME_POL1", "PRIZN_DK", "SENT_AT", "LOGIN", "PAID_ON"};
    for (const QString &c : columns) {
        names << c;
        marks << QStringLiteral("?");
    }
    db.transaction();
    QSqlQuery q(db.connection());
    q.prepare(QStringLiteral("insert into PL (%1) values (%2)").arg(names.join(QLatin1Char(',')), marks.join(QLatin1Char(','))));
    for (int i = 0; i < count; ++i) {
        const QDate day = dayOf(i, count);
        const QVariantList values = {QStringLiteral("B%1").arg(i, 14, 10, QLatin1Char('0')), QString::number(i % 999999 + 1),
                                     db.dialect().toDb(ColumnKind::Date, day), 100.0 + (i % 9000) + (i % 100) / 100.0, ours,
                                     QStringLiteral("ООО \"Получатель %1\"").arg(i % 300), QStringLiteral("3"),
                                     day.toString(Qt::ISODate) + QStringLiteral(" 18:00:00"), QStringLiteral("1"),
                                     i < unpaidFrom ? db.dialect().toDb(ColumnKind::Date, day.addDays(1)) : QVariant()};
        for (int v = 0; v < values.size(); ++v)
            q.bindValue(v, values.at(v));
        if (!q.exec())
            throw AppError(Database::errorText(q.lastError()));
    }
    db.commit();
}

QString money(int order)
{
    const qint64 kopecks = qint64(10000) + (order % 9000) * 100 + order % 100;
    return QStringLiteral("%1.%2").arg(kopecks / 100).arg(kopecks % 100, 2, 10, QLatin1Char('0'));
}

// A statement written line by line: debits of the given orders, then `credits` payments in.
void writeStatement(const QString &path, int orders, int firstDebit, int debits, int credits)
{
    const QDate from = dayOf(firstDebit, orders);
    QFile file(path);
    file.open(QIODevice::WriteOnly);
    QStringEncoder encoder("windows-1251");
    const auto put = [&](const QString &line) { file.write(encoder.encode(line + QStringLiteral("\r\n"))); };
    const QString day = QStringLiteral("dd.MM.yyyy");
    for (const QString &line :
         {QStringLiteral("1CClientBankExchange"), QStringLiteral("ВерсияФормата=1.03"), QStringLiteral("Кодировка=Windows"),
          QStringLiteral("ДатаНачала=") + from.toString(day), QStringLiteral("ДатаКонца=") + lastDay.toString(day),
          QStringLiteral("РасчСчет=") + ours, QStringLiteral("СекцияРасчСчет"), QStringLiteral("РасчСчет=") + ours,
          QStringLiteral("ДатаНачала=") + from.toString(day), QStringLiteral("ДатаКонца=") + lastDay.toString(day),
          QStringLiteral("КонецРасчСчет")})
        put(line);
    for (int i = firstDebit; i < firstDebit + debits; ++i) {
        const QDate date = dayOf(i, orders);
        for (const QString &line :
             {QStringLiteral("СекцияДокумент=Платежное поручение"), QStringLiteral("Номер=%1").arg(i % 999999 + 1),
              QStringLiteral("Дата=") + date.toString(day), QStringLiteral("Сумма=") + money(i),
              QStringLiteral("ПлательщикСчет=") + ours, QStringLiteral("Плательщик=ООО \"Ромашка\""),
              QStringLiteral("ПолучательСчет=40702810000000000002"), QStringLiteral("Получатель=ООО \"Получатель %1\"").arg(i % 300),
              QStringLiteral("ДатаСписано=") + date.addDays(1).toString(day), QStringLiteral("НазначениеПлатежа=Оплата по счёту %1").arg(i),
              QStringLiteral("КонецДокумента")})
            put(line);
    }
    for (int i = 0; i < credits; ++i)
        for (const QString &line :
             {QStringLiteral("СекцияДокумент=Платежное поручение"), QStringLiteral("Номер=%1").arg(i + 1),
              QStringLiteral("Дата=") + lastDay.toString(day), QStringLiteral("Сумма=1000.00"),
              QStringLiteral("ПлательщикСчет=40702810900000000777"), QStringLiteral("ПолучательСчет=") + ours,
              QStringLiteral("ДатаПоступило=") + lastDay.toString(day), QStringLiteral("КонецДокумента")})
            put(line);
    put(QStringLiteral("КонецФайла"));
}

// The engine's own shell reading the rows the import reads: every order of the statement's days.
double shellMs(const DataLink &link, const QString &folder, const QDate &from)
{
    const QString sql = QStringLiteral("select ID, NOM, S, SCH_DT, SENT_AT, PAID_ON, NAME_POL1 from PL where DATE>='%1' and DATE<='%2'")
                            .arg(from.toString(Qt::ISODate), lastDay.toString(Qt::ISODate));
    QProcess shell;
    shell.setStandardOutputFile(QProcess::nullDevice());
    QElapsedTimer timer;
    timer.start();
    if (link.engine == Engine::PostgreSQL) {
        const QStringList server = link.dataSource.split(QLatin1Char(':'));
        shell.start(QStringLiteral("psql"), {"-X", "-q", "-At", "-h", server.value(0), "-p", server.value(1), "-U", link.userId,
                                             "-d", link.initialCatalog, "-c", sql});
    } else {
        shell.start(QStringLiteral("sqlite3"), {QDir(folder).filePath(link.dataSource), sql});
    }
    return shell.waitForFinished(600000) && shell.exitCode() == 0 ? Bench::ms(timer) : -1;
}

struct Run
{
    StatementImport result;
    double ms = 0;
    double cpu = 0;
    long peak = 0;
};

Run timedImport(Database &db, const QString &path)
{
    Bench::resetPeak();
    Run run;
    const double cpuBefore = Bench::cpuSeconds();
    QElapsedTimer timer;
    timer.start();
    run.result = ImportStatement(db, path);
    run.ms = Bench::ms(timer);
    run.cpu = Bench::cpuSeconds() - cpuBefore;
    run.peak = Bench::peakMb();
    return run;
}

QString figures(const Run &run)
{
    return QStringLiteral("%1 ms (%2 s of processor time), peak memory %3 MB")
        .arg(run.ms, 0, 'f', 0)
        .arg(run.cpu, 0, 'f', 2)
        .arg(run.peak);
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    const int orders = Bench::numberArgument(args, 2, 100000);
    const int debits = qMin(orders, 10000);
    const int credits = 1000;

    TempDatabase::Options options;
    options.engine = Bench::engineArgument(args);
    options.documents = 0;
    const QString engine = Bench::engineName(options.engine);
    TempDatabase data(options);
    if (!data.isValid()) {
        out << "bench_statement: " << data.reason() << "\n";
        return 1;
    }
    try {
        Database &db = data.db();
        db.run(QStringLiteral("insert into S_PLAT (ID,SCHET,BIK,NAME1) values ('B1',?,'044525225','ООО \"Ромашка\"')"), {ours});
        addOrders(db, orders, orders - debits);
        db.execute(QStringLiteral("analyze"));
        const QString path = QDir(data.folder()).filePath(QStringLiteral("kl_to_1c.txt"));
        writeStatement(path, orders, orders - debits, debits, credits);
        const double shell = shellMs(data.link(), data.folder(), dayOf(orders - debits, orders));
        const long before = Bench::peakMb();

        const Run first = timedImport(db, path);
        const Run again = timedImport(db, path);
        int status = first.result.paid.count == debits && first.result.credits.count == credits && again.result.paid.count == 0
                             && again.result.alreadyPaid.count == debits
                         ? 0
                         : 1;
        out << "bench_statement " << engine << ": " << debits << " debits and " << credits << " credits ("
            << QFileInfo(path).size() / 1024 << " KiB) against " << orders << " orders\n"
            << "  matched and marked (" << first.result.paid.count << " paid): " << figures(first) << "\n"
            << "  the same statement again (" << again.result.alreadyPaid.count << " found paid): " << figures(again) << "\n"
            << "  the engine's shell reading the same " << debits << " rows: " << QString::number(shell, 'f', 0) << " ms\n"
            << "  memory before the imports: " << before << " MB\n";

        // A hundred thousand documents: every order of the register in one statement.
        const QString whole = QDir(data.folder()).filePath(QStringLiteral("whole.txt"));
        writeStatement(whole, orders, 0, orders, 0);
        const Run all = timedImport(db, whole);
        out << "  a statement of " << orders << " documents (" << QFileInfo(whole).size() / (1024 * 1024) << " MiB, "
            << all.result.paid.count << " marked, " << all.result.alreadyPaid.count << " found paid): " << figures(all) << "\n";
        if (all.result.paid.count + all.result.alreadyPaid.count != orders)
            status = 1;
        if (status != 0)
            out << "FAULT: the statement did not mark what it should\n";
        return status;
    } catch (const AppError &error) {
        out << "bench_statement: " << error.message() << "\n";
        return 1;
    }
}
