// SPDX-License-Identifier: GPL-3.0-or-later
#include "LumoraProcess.h"

#include "TestEnvironment.h"

#include <QDir>
#include <QEventLoop>
#include <QFile>
#include <QList>
#include <QMultiHash>
#include <QTimer>

#include <csignal>
#include <fcntl.h>
#include <unistd.h>
#include <sys/types.h>
#include <utility>

namespace {
// no_proxy stays: the child is given its own, which sends 127.0.0.1 and localhost direct.
const char *const kProxyVariables[] = {"http_proxy",  "https_proxy", "all_proxy", "HTTP_PROXY",
                                       "HTTPS_PROXY", "ALL_PROXY",   "ftp_proxy", "FTP_PROXY"};

// Every process below `root`, children before grandchildren, read from /proc.
QList<qint64> descendantsOf(qint64 root)
{
    // Maps each parent pid to its child pids, filled from every numeric /proc entry; an entry that
    // ends before its stat file can be opened is skipped.
    QMultiHash<qint64, qint64> children;
    const QStringList entries = QDir(QStringLiteral("/proc")).entryList(QDir::Dirs | QDir::NoDotAndDotDot);
    for (const QString &entry : entries) {
        bool ok = false;
        const qint64 pid = entry.toLongLong(&ok);
        if (!ok) continue;
        QFile stat(QStringLiteral("/proc/") + entry + QStringLiteral("/stat"));
        if (!stat.open(QIODevice::ReadOnly)) continue;
        const QByteArray text = stat.readAll();
        // The command name sits in parentheses and may itself hold spaces or ')', so the last ')'
        // is where the fixed fields begin.
        const qsizetype close = text.lastIndexOf(')');
        if (close < 0) continue;
        // The text after ") " starts with the state and then the parent pid: for "123 (a b) S 45
        // …" the fields are "S", "45", so pid 123 is filed under parent 45.
        const QList<QByteArray> fields = text.mid(close + 2).split(' ');
        if (fields.size() >= 2) children.insert(fields.at(1).toLongLong(), pid);
    }
    QList<qint64> found;
    QList<qint64> pending{root};
    // A breadth-first walk, so all direct children are listed before any grandchild.
    while (!pending.isEmpty()) {
        const qint64 parent = pending.takeFirst();
        const QList<qint64> direct = children.values(parent);
        found += direct;
        pending += direct;
    }
    return found;
}

// Waits with the event loop running, so the in-process servers go on answering.
bool waitForExit(QProcess &process, int timeoutMs)
{
    if (process.state() == QProcess::NotRunning) return true;
    QEventLoop loop;
    QTimer deadline;
    deadline.setSingleShot(true);
    QObject::connect(&process, &QProcess::finished, &loop, &QEventLoop::quit);
    QObject::connect(&process, &QProcess::errorOccurred, &loop, &QEventLoop::quit);
    QObject::connect(&deadline, &QTimer::timeout, &loop, &QEventLoop::quit);
    deadline.start(timeoutMs);
    // The loop can also be quit by errorOccurred while the process still runs, so it is entered
    // again until the process ends or the deadline passes.
    while (process.state() != QProcess::NotRunning && deadline.isActive())
        loop.exec();
    return process.state() == QProcess::NotRunning;
}
} // namespace

QString LumoraOutcome::describe() const
{
    return QStringLiteral("finished %1, exit status %2, code %3\nstdout:\n%4\nstderr:\n%5")
        .arg(finished)
        .arg(int(exitStatus))
        .arg(exitCode)
        .arg(QString::fromUtf8(out), QString::fromUtf8(err));
}

bool LumoraOutcome::exitedWith(int code) const
{
    // A crash, or a run that did not finish, never matches a code, not even -1.
    return finished && exitStatus == QProcess::NormalExit && exitCode == code;
}

// False for a crash or an unfinished run, so a failure here means the program chose a nonzero exit
// code.
bool LumoraOutcome::failed() const
{
    return finished && exitStatus == QProcess::NormalExit && exitCode != 0;
}

QStringList LumoraOutcome::outLines() const
{
    // SkipEmptyParts drops blank lines and the empty piece after a final newline: "a\n\nb\n" gives
    // "a" and "b".
    return QString::fromUtf8(out).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
}

void unsetProxyVariables()
{
    for (const char *name : kProxyVariables)
        qunsetenv(name);
}

QList<qint64> descendantProcesses(qint64 pid)
{
    return descendantsOf(pid);
}

bool isProcessRunning(qint64 pid)
{
    QFile stat(QStringLiteral("/proc/%1/stat").arg(pid));
    if (!stat.open(QIODevice::ReadOnly))
        return false;
    const QByteArray text = stat.readAll();
    const qsizetype close = text.lastIndexOf(')');
    // The state letter is the first character after ") "; "Z" means a zombie. A pid with no /proc
    // entry also gives false.
    return close >= 0 && text.mid(close + 2, 1) != "Z";
}

void killProcessTree(QProcess &process)
{
    if (process.state() == QProcess::NotRunning) return;
    // Collected before the kill, because once the parent dies its children are reparented and no
    // longer found under its pid.
    const QList<qint64> below = descendantsOf(process.processId());
    process.kill();
    process.waitForFinished(10000);
    // A pid that has already ended makes kill fail, and that result is not checked.
    for (qint64 pid : below)
        ::kill(pid_t(pid), SIGKILL);
}

LumoraRunner::LumoraRunner(QString program, int defaultTimeoutMs)
    : m_program(std::move(program)), m_defaultTimeoutMs(defaultTimeoutMs)
{
}

LumoraRunner::~LumoraRunner()
{
    // Any process still running when the runner goes is killed with its descendants.
    killAll();
}

bool LumoraRunner::makeHome()
{
    // Each call makes a new test folder, so every test gets an empty home.
    m_home = makeTestFolder(QStringLiteral("cli")) + QStringLiteral("/home");
    m_dataHome = m_home + QStringLiteral("/.local/share");
    const QString config = m_home + QStringLiteral("/.config");
    const QString documents = m_home + QStringLiteral("/Documents");
    for (const QString &folder : {m_dataHome, config, documents}) {
        if (!QDir().mkpath(folder)) return false;
    }
    keepToolUpdatesLocal(m_dataHome + QStringLiteral("/Lumora"));
    // Rebuilt from the system environment on each call, so values set earlier with setEnvironment
    // are dropped.
    m_environment = QProcessEnvironment::systemEnvironment();
    for (const char *name : kProxyVariables)
        m_environment.remove(QString::fromLatin1(name));
    m_environment.insert(QStringLiteral("HOME"), m_home);
    m_environment.insert(QStringLiteral("XDG_DATA_HOME"), m_dataHome);
    m_environment.insert(QStringLiteral("XDG_CONFIG_HOME"), config);
    m_environment.insert(QStringLiteral("XDG_DOCUMENTS_DIR"), documents);
    m_environment.insert(QStringLiteral("no_proxy"), QStringLiteral("127.0.0.1,localhost"));
    return true;
}

QProcess &LumoraRunner::prepare(const QStringList &arguments, const QString &standardInputFile)
{
    auto process = std::make_unique<QProcess>();
    process->setProgram(m_program);
    process->setArguments(arguments);
    process->setProcessEnvironment(m_environment);
    process->setWorkingDirectory(m_home);
    // An empty name gives the null device, so a read from standard input sees end of input at
    // once.
    process->setStandardInputFile(standardInputFile.isEmpty() ? QProcess::nullDevice() : standardInputFile);
    // The vector owns the QProcess; the returned reference stays valid as the vector grows,
    // because only the unique_ptr moves, until killAll clears it.
    m_processes.push_back(std::move(process));
    return *m_processes.back();
}

QProcess &LumoraRunner::start(const QStringList &arguments, const QString &standardInputFile)
{
    QProcess &process = prepare(arguments, standardInputFile);
    process.start();
    return process;
}

LumoraOutcome LumoraRunner::run(const QStringList &arguments)
{
    return run(arguments, m_defaultTimeoutMs);
}

LumoraOutcome LumoraRunner::run(const QStringList &arguments, int timeoutMs)
{
    return waitForOutcome(start(arguments), timeoutMs);
}

LumoraOutcome LumoraRunner::runWithOutputClosed(const QStringList &arguments)
{
    int ends[2] = {-1, -1};
    // On failure the outcome is the default one: finished false, exit code -1.
    if (::pipe2(ends, O_CLOEXEC) != 0)
        return {};
    ::close(ends[0]);
    const int writeEnd = ends[1];
    QProcess &process = prepare(arguments, {});
    // After the process's own channels are set up, before the program starts.
    process.setChildProcessModifier([writeEnd] { ::dup2(writeEnd, STDOUT_FILENO); });
    process.start();
    ::close(writeEnd);
    return waitForOutcome(process, m_defaultTimeoutMs);
}

LumoraOutcome LumoraRunner::waitForOutcome(QProcess &process, int timeoutMs)
{
    LumoraOutcome outcome;
    // Starting needs nothing from this process: a blocking wait is harmless here.
    if (!process.waitForStarted(30000)) return outcome;
    outcome.finished = waitForExit(process, timeoutMs);
    // After a timeout the status and code are read from the killed process, and finished stays
    // false.
    if (!outcome.finished) killProcessTree(process);
    outcome.exitStatus = process.exitStatus();
    outcome.exitCode = process.exitCode();
    outcome.out = process.readAllStandardOutput();
    outcome.err = process.readAllStandardError();
    return outcome;
}

void LumoraRunner::killAll()
{
    for (const auto &process : m_processes)
        killProcessTree(*process);
    // Destroys every QProcess, so references handed out by start are no longer valid.
    m_processes.clear();
}
