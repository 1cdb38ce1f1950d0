// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QCoro/QCoroTask>
#include <QObject>
#include <QPointer>
#include <QProcess>
#include <QString>
#include <QStringList>
#include <stdexcept>

class LineChannel;

// A command of the process runner failed: a non-zero exit, a crash, a program that would not
// start, or a stop by kill() (the text then contains "Killed by framework").
class ShellError : public std::runtime_error
{
public:
    explicit ShellError(const QString &message, bool killed = false)
        : std::runtime_error(message.toStdString()), m_killed(killed)
    {
    }
    bool killed() const { return m_killed; }

private:
    bool m_killed;
};

// Runs one download's tool commands, one at a time: splits the command line into words,
// starts the program with them directly (never through a shell) in the working folder,
// feeds standard output to a line channel and keeps the end of standard error for the
// error text. kill() stops the running child and fails the pending command; a killed
// runner refuses further commands, so a stopped download cannot go on to its next step.
class ProcessRunner final : public QObject
{
    Q_OBJECT
public:
    static constexpr auto killedText = "Killed by framework";

    ProcessRunner(QString workingDirectory, LineChannel *output, QObject *parent = nullptr);
    ~ProcessRunner() override;

    // Completes when the program exits with status 0; throws ShellError otherwise.
    QCoro::Task<void> run(QString commandLine);
    // SIGTERM to the running child and everything it started (SIGKILL a few seconds later if
    // they are still there); the pending run fails.
    void kill();
    // Stops the children of every runner (the program is told to end).
    static void killAll();
    bool isKilled() const { return m_killed; }

Q_SIGNALS:
    // Every non-blank line the child writes to standard error (yt-dlp reports its errors there).
    void errorLine(const QString &line);

private:
    QString m_workingDirectory;
    QPointer<LineChannel> m_output;
    QProcess *m_process = nullptr;
    bool m_killed = false;
};
