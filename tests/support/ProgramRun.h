#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

class QProcess;

// The program's command-line modes run as a user runs them: in a working folder, without
// a display, its standard error and output together.
namespace ProgramRun {

// Starts the program; the caller waits for it.
void start(QProcess &process, const QString &binary, const QString &folder, const QStringList &args);
// Runs it to the end with `input` on its standard input; the exit code, -1 when it crashed or hung.
int run(const QString &binary, const QString &folder, const QStringList &args, QString *output = nullptr,
        const QByteArray &input = {});
// What a finished process wrote, and its exit code as run() gives it.
int finish(QProcess &process, QString *output);

} // namespace ProgramRun
