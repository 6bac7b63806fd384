#include "support/ProgramRun.h"

#include <QProcess>

namespace ProgramRun {

void start(QProcess &process, const QString &binary, const QString &folder, const QStringList &args)
{
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.remove(QStringLiteral("DISPLAY"));
    env.remove(QStringLiteral("WAYLAND_DISPLAY"));
    process.setProcessEnvironment(env);
    process.setWorkingDirectory(folder);
    process.setProcessChannelMode(QProcess::MergedChannels);
    process.start(binary, args);
}

int finish(QProcess &process, QString *output)
{
    if (!process.waitForFinished(300000)) {
        process.kill();
        process.waitForFinished();
    }
    if (output)
        *output = QString::fromUtf8(process.readAll());
    return process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
}

int run(const QString &binary, const QString &folder, const QStringList &args, QString *output, const QByteArray &input)
{
    QProcess process;
    start(process, binary, folder, args);
    process.waitForStarted();
    process.write(input);
    process.closeWriteChannel();
    return finish(process, output);
}

} // namespace ProgramRun
