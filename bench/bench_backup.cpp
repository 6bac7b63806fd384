// A backup of 100,000 documents (a third of them archived) to one SQLite file and its restore
// into the same database, by the code of the backup and restore commands: the time, the
// processor time, the file's size and the peak memory of each.
// Usage: bench_backup sqlite|postgresql [documents]
#include "BenchSupport.h"
#include "support/TempDatabase.h"

#include "setup/DemoData.h"
#include "store/Backup.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QTemporaryDir>

namespace {

QTextStream &out = Bench::out();

struct Run
{
    qint64 ms = 0;
    double cpu = 0;
    long peak = 0;
    long before = 0;
};

template <typename F> Run measure(F &&work)
{
    Bench::resetPeak();
    Run run;
    run.before = Bench::peakMb();
    QElapsedTimer timer;
    timer.start();
    const double cpu = Bench::cpuSeconds();
    work();
    run.ms = timer.elapsed();
    run.cpu = Bench::cpuSeconds() - cpu;
    run.peak = Bench::peakMb();
    return run;
}

QString figures(const Run &run)
{
    return QStringLiteral("%1 ms (%2 s of processor time), peak memory %3 MB (%4 MB before)")
        .arg(run.ms)
        .arg(QString::number(run.cpu, 'f', 2))
        .arg(run.peak)
        .arg(run.before);
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    const int count = Bench::numberArgument(args, 2, 100000);

    TempDatabase::Options options;
    options.engine = Bench::engineArgument(args);
    options.documents = 0;
    TempDatabase data(options);
    if (!data.isValid()) {
        out << "bench_backup: " << data.reason() << "\n";
        return 1;
    }
    DemoData::Options demo;
    demo.documents = count;
    demo.years = 5;
    DemoData::add(data.db(), demo);

    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("backup.db"));
    BackupSummary written;
    const Run backup = measure([&] { written = WriteBackup(data.db(), file); });
    RestoreSummary restored;
    const Run restore = measure([&] { restored = RestoreBackup(data.db(), file, false); });

    const QString engine = Bench::engineName(options.engine);
    out << "bench_backup " << engine << ": " << written.info.documents() << " documents ("
        << written.info.rows.value(QStringLiteral("PL_A")) << " archived), file " << QFileInfo(file).size() / (1024 * 1024)
        << " MiB\n";
    out << "bench_backup " << engine << ": backup " << figures(backup) << "\n";
    out << "bench_backup " << engine << ": restore " << figures(restore) << ", " << restored.info.documents()
        << " documents back\n";
    return restored.info.documents() == written.info.documents() ? 0 : 1;
}
