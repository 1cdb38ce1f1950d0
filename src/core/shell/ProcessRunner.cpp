// SPDX-License-Identifier: GPL-3.0-or-later
#include "shell/ProcessRunner.h"

#include "platform/ChildProcess.h"
#include "shell/CommandLine.h"
#include "shell/LineChannel.h"

#include <QCoro/QCoroProcess>
#include <QCoro/QCoroSignal>
#include <QFileInfo>
#include <QSet>
#include <QTimer>
#include <csignal>
#include <memory>

namespace {
constexpr int kKeptErrorLines = 12;
// How long a stopped tool may take to end on SIGTERM before it and what it started are killed
// outright: a tool that ignores the request must not hold its download (and its slot) forever.
constexpr int kTerminationGraceMs = 3000;

// Every live runner, so that an ending program can stop all the tools it started.
QSet<ProcessRunner *> &liveRunners()
{
    static QSet<ProcessRunner *> runners;
    return runners;
}

QString describeExit(const QString &program, QProcess &process, const QStringList &errorTail)
{
    QString text;
    if (process.exitStatus() == QProcess::CrashExit)
        text = program + QStringLiteral(" crashed");
    else
        text = program + QStringLiteral(" exited with status %1").arg(process.exitCode());
    if (!errorTail.isEmpty())
        text += QStringLiteral(": ") + errorTail.join(QLatin1Char('\n'));
    return text;
}
} // namespace

ProcessRunner::ProcessRunner(QString workingDirectory, LineChannel *output, QObject *parent)
    : QObject(parent), m_workingDirectory(std::move(workingDirectory)), m_output(output)
{
    liveRunners().insert(this);
}

ProcessRunner::~ProcessRunner()
{
    liveRunners().remove(this);
    kill();
}

void ProcessRunner::killAll()
{
    const auto runners = liveRunners();
    for (ProcessRunner *runner : runners)
        runner->kill();
}

QCoro::Task<void> ProcessRunner::run(QString commandLine)
{
    if (m_killed)
        throw ShellError(QString::fromLatin1(killedText), true);
    QStringList words;
    try {
        words = CommandLine::split(commandLine);
    } catch (const CommandLineError &error) {
        throw ShellError(QString::fromUtf8(error.what()));
    }
    if (words.isEmpty())
        throw ShellError(QStringLiteral("Empty command line"));
    const QString program = QFileInfo(words.first()).fileName();

    QPointer<ProcessRunner> self(this);
    auto process = std::make_unique<QProcess>();
    process->setProgram(words.first());
    process->setArguments(words.mid(1));
    process->setWorkingDirectory(m_workingDirectory);
    // Tools never get to ask questions (ffmpeg's "Overwrite? [y/N]").
    process->setStandardInputFile(QProcess::nullDevice());
    // Its own process group, so that kill() also reaches what the tool started itself; it ends
    // with this program and inherits none of its descriptors.
    process->setChildProcessModifier([parent = ChildProcess::currentProcessId()] { ChildProcess::prepare(parent); });

    auto errorTail = std::make_shared<QStringList>();
    auto errorLines = std::make_shared<LineChannel>(LineChannel::Endings::newlineOnly);
    QObject::connect(errorLines.get(), &LineChannel::line, this, [this, errorTail](const QString &line) {
        if (line.trimmed().isEmpty())
            return;
        errorTail->append(line);
        if (errorTail->size() > kKeptErrorLines)
            errorTail->removeFirst();
        Q_EMIT errorLine(line);
    });
    QObject::connect(process.get(), &QProcess::readyReadStandardOutput, this, [this, p = process.get()] {
        const QByteArray bytes = p->readAllStandardOutput();
        if (m_output)
            m_output->write(bytes);
    });
    QObject::connect(process.get(), &QProcess::readyReadStandardError, this,
                     [errorLines, p = process.get()] { errorLines->write(p->readAllStandardError()); });

    m_process = process.get();
    process->start();
    // A program that cannot start never emits started(): wait for the state to settle instead.
    while (process->state() == QProcess::Starting) {
        auto stateChange = qCoro(process.get(), &QProcess::stateChanged);
        co_await stateChange;
    }
    if (process->state() == QProcess::NotRunning && process->error() == QProcess::FailedToStart) {
        if (self)
            m_process = nullptr;
        throw ShellError(QStringLiteral("Cannot start %1: %2").arg(words.first(), process->errorString()));
    }
    auto awaitable = qCoro(process.get());
    if (process->state() != QProcess::NotRunning)
        co_await awaitable.waitForFinished(-1);
    // The runner may have been destroyed while the child ran.
    if (!self)
        throw ShellError(QString::fromLatin1(killedText), true);
    m_process = nullptr;
    const QByteArray rest = process->readAllStandardOutput();
    if (m_output) {
        m_output->write(rest);
        m_output->finish();
    }
    errorLines->write(process->readAllStandardError());
    errorLines->finish();

    if (m_killed)
        throw ShellError(program + QStringLiteral(": ") + QString::fromLatin1(killedText), true);
    if (process->exitStatus() != QProcess::NormalExit || process->exitCode() != 0)
        throw ShellError(describeExit(program, *process, *errorTail));
}

void ProcessRunner::kill()
{
    m_killed = true;
    if (m_process && m_process->state() != QProcess::NotRunning) {
        const qint64 pid = m_process->processId();
        if (pid > 0) {
            ::kill(-pid_t(pid), SIGTERM);
            // Tied to the process object: no timer outlives it, and so no signal reaches a
            // group whose id was given to another process since.
            QTimer::singleShot(kTerminationGraceMs, m_process, [process = m_process, pid] {
                if (process->state() != QProcess::NotRunning)
                    ::kill(-pid_t(pid), SIGKILL);
            });
        } else {
            m_process->terminate();
        }
    }
}
