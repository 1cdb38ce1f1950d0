// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QByteArray>
#include <QList>
#include <QProcess>
#include <QProcessEnvironment>
#include <QString>
#include <QStringList>

#include <memory>
#include <vector>

#include "TestPaths.h"

// The `lumora` program as a user runs it: a child process with a home of its own, that
// reaches nothing beyond this machine. The servers such tests talk to live in the test
// process, so every wait below keeps the event loop running.

inline QString lumoraProgram()
{
    return TestPaths::binaryDir() + QStringLiteral("/src/cli/lumora");
}

// What one run of the program left behind.
struct LumoraOutcome
{
    bool finished = false; // false: did not start, or was killed at the deadline
    QProcess::ExitStatus exitStatus = QProcess::CrashExit;
    int exitCode = -1;
    QByteArray out;
    QByteArray err;

    // Everything above, for a failure message.
    QString describe() const;
    bool exitedWith(int code) const;
    // Ended by itself with a status other than 0.
    bool failed() const;
    // The non-empty lines of standard output.
    QStringList outLines() const;
};

// Removes the proxy variables from this process, so nothing the test does itself goes out
// through a proxy either (call it in initTestCase).
void unsetProxyVariables();

// Every process below `pid` (children, grandchildren, …), read from /proc.
QList<qint64> descendantProcesses(qint64 pid);
// The process exists and has not ended (a zombie waiting for its parent counts as ended).
bool isProcessRunning(qint64 pid);

// SIGKILL to the process and to every process it started (the tools run in their own
// process groups and would otherwise go on as orphans); waits for the process to end.
void killProcessTree(QProcess &process);

// Starts `lumora` in a fresh home: HOME, XDG_DATA_HOME, XDG_CONFIG_HOME and XDG_DOCUMENTS_DIR
// in a test folder, no proxy variables, 127.0.0.1 and localhost reached directly.
class LumoraRunner final
{
public:
    LumoraRunner(QString program, int defaultTimeoutMs);
    Q_DISABLE_COPY_MOVE(LumoraRunner)
    ~LumoraRunner();

    QString program() const { return m_program; }

    // A new home for the next test (call it in init); false when its folders cannot be made.
    bool makeHome();
    QString home() const { return m_home; }
    // Sets a variable of the environment the next runs get (after makeHome, which resets it).
    void setEnvironment(const QString &name, const QString &value) { m_environment.insert(name, value); }
    QString dataHome() const { return m_dataHome; }

    // Started and not waited for; the runner keeps the process until killAll().
    // Standard input reads `standardInputFile` (none: nothing).
    QProcess &start(const QStringList &arguments, const QString &standardInputFile = {});
    // Started and waited for; after the timeout it is killed with everything it started.
    LumoraOutcome run(const QStringList &arguments);
    LumoraOutcome run(const QStringList &arguments, int timeoutMs);
    // The same with standard output a pipe whose reader has gone, as in `lumora … | head -1`
    // once head has ended: every write to it fails (SIGPIPE, EPIPE).
    LumoraOutcome runWithOutputClosed(const QStringList &arguments);

    // Kills what is still running (call it in cleanup).
    void killAll();

private:
    QProcess &prepare(const QStringList &arguments, const QString &standardInputFile);
    LumoraOutcome waitForOutcome(QProcess &process, int timeoutMs);

    QString m_program;
    int m_defaultTimeoutMs;
    QString m_home;
    QString m_dataHome;
    QProcessEnvironment m_environment;
    std::vector<std::unique_ptr<QProcess>> m_processes;
};
