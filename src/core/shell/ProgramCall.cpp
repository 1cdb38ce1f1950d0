// SPDX-License-Identifier: GPL-3.0-or-later
#include "shell/ProgramCall.h"

#include "shell/CommandLine.h"
#include "shell/LineChannel.h"
#include "shell/ProcessRunner.h"

#include <QDir>
#include <QFileInfo>
#include <QTimer>

// Quotes the program and each argument, runs the resulting command line on a ProcessRunner of its
// own under a single-shot deadline, and completes with the standard output lines joined by
// newlines.
QCoro::Task<QString> callProgram(QString program, QStringList arguments, std::chrono::milliseconds timeout,
                                 QString workingDirectory, QStringList *errorLines)
{
    // The process runner takes a command line; every word is quoted, so each argument
    // reaches the program exactly as given.
    QString commandLine = CommandLine::quote(program);
    for (const QString &argument : std::as_const(arguments))
        commandLine += QLatin1Char(' ') + CommandLine::quote(argument);

    // The channel, the collected lines and the runner live in this coroutine's frame, so the
    // by-reference captures stay valid across the co_await below.
    LineChannel output;
    QStringList lines;
    QObject::connect(&output, &LineChannel::line, &output, [&lines](const QString &line) { lines.append(line); });
    // An empty working directory falls back to the system's temporary folder.
    ProcessRunner runner(workingDirectory.isEmpty() ? QDir::tempPath() : workingDirectory, &output);
    if (errorLines)
        QObject::connect(&runner, &ProcessRunner::errorLine, &runner,
                         [errorLines](const QString &line) { errorLines->append(line); });
    bool timedOut = false;
    QTimer deadline;
    deadline.setSingleShot(true);
    // On the deadline the runner is killed, which makes the pending run throw ShellError; timedOut
    // tells that stop apart from any other failure.
    QObject::connect(&deadline, &QTimer::timeout, &runner, [&runner, &timedOut] {
        timedOut = true;
        runner.kill();
    });
    deadline.start(timeout);
    try {
        co_await runner.run(commandLine);
    } catch (const ShellError &error) {
        // For example, a 2500 ms timeout on /usr/bin/ffprobe gives "ffprobe did not finish within
        // 2.5 seconds".
        if (timedOut)
            throw ShellError(QStringLiteral("%1 did not finish within %2 seconds")
                                 .arg(QFileInfo(program).fileName())
                                 .arg(timeout.count() / 1000.0));
        // Any other failure propagates unchanged.
        throw;
    }
    co_return lines.join(QLatin1Char('\n'));
}
