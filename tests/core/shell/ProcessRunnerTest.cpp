// SPDX-License-Identifier: GPL-3.0-or-later
#include "TestEnvironment.h"
#include "shell/CommandLine.h"
#include "shell/LineChannel.h"
#include "shell/ProcessRunner.h"

#include <QCoro/QCoroTask>
#include <QDir>
#include <QElapsedTimer>
#include <QRegularExpression>
#include <QFile>
#include <QFileInfo>
#include <QSignalSpy>
#include <QTimer>

#include <cerrno>
#include <csignal>
#include <memory>
#include <optional>
#include <sys/types.h>

namespace {
// How one run() ended.
struct Outcome
{
    // Set for every failure; shellError and killed then tell which kind of failure it was.
    bool failed = false;
    bool shellError = false; // the failure was a ShellError
    bool killed = false;
    // The exception's what() text; it stays empty when something other than a std::exception was
    // thrown.
    QString text;
};

// Never lets an exception escape: a task that throws would leave its waiter hanging.
QCoro::Task<void> collect(ProcessRunner *runner, QString commandLine, std::shared_ptr<std::optional<Outcome>> into)
{
    // The result is built locally and stored only once the run is over, so a waiter never sees a
    // half-filled outcome.
    Outcome outcome;
    try {
        // The task returned by run() is kept in a variable and then awaited; any ShellError comes
        // out of the co_await.
        auto running = runner->run(commandLine);
        co_await running;
    } catch (const ShellError &error) {
        outcome.failed = true;
        outcome.shellError = true;
        outcome.killed = error.killed();
        outcome.text = QString::fromUtf8(error.what());
    } catch (const std::exception &error) {
        outcome.failed = true;
        outcome.text = QString::fromUtf8(error.what());
    } catch (...) {
        outcome.failed = true;
    }
    *into = outcome;
}

// Runs the command line and waits for its end, at most timeoutMs (an empty result: it never ended).
std::optional<Outcome> runAndWait(ProcessRunner &runner, const QString &commandLine, int timeoutMs = 20000)
{
    // Shared ownership keeps the result slot alive for as long as either the waiter or the
    // coroutine still holds it.
    auto outcome = std::make_shared<std::optional<Outcome>>();
    {
        // The task lives only inside this block; qWaitFor spins the event loop, which moves the
        // process along and resumes the coroutine, until the result is stored or the time runs
        // out.
        auto task = collect(&runner, commandLine, outcome);
        (void)QTest::qWaitFor([&] { return outcome->has_value(); }, timeoutMs);
    }
    // An empty optional after the timeout means the run never finished; callers check this first
    // with "the run did not end".
    return *outcome;
}

// Writes a /bin/sh script into the folder and makes it readable, writable and executable for the
// owner only; Truncate lets a later test reuse a name, and qFatal stops the whole test binary if
// the file cannot be written.
QString writeScript(const QString &folder, const QString &name, const QString &body)
{
    const QString path = folder + QLatin1Char('/') + name;
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        qFatal("Cannot write a test script");
    file.write(QByteArrayLiteral("#!/bin/sh\n") + body.toUtf8());
    file.close();
    QFile::setPermissions(path, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    return path;
}

// Collects the first argument of every emission, which for both line and errorLine is the text of
// the line.
QStringList emittedLines(const QSignalSpy &spy)
{
    QStringList lines;
    for (const QList<QVariant> &arguments : spy)
        lines.append(arguments.at(0).toString());
    return lines;
}

// Gone: no such process, or one that has ended and only waits to be collected by its parent
// (init in a container may never collect the orphans it inherits).
bool processGone(pid_t pid)
{
    // Signal 0 only checks whether the process exists; ESRCH means no such process, while any
    // other failure falls through to the /proc check.
    if (::kill(pid, 0) == -1 && errno == ESRCH)
        return true;
    // A process whose stat entry cannot be opened counts as gone.
    QFile stat(QStringLiteral("/proc/%1/stat").arg(pid));
    if (!stat.open(QIODevice::ReadOnly))
        return true;
    const QByteArray text = stat.readAll();
    // The stat line reads "pid (name) state ...", and the name may itself hold spaces or
    // parentheses, so the state is found two characters after the last ')'; "Z" marks a zombie.
    const qsizetype close = text.lastIndexOf(')');
    return close > 0 && text.mid(close + 2, 1) == QByteArrayLiteral("Z");
}

// Returns 0 when the file is missing, and toLongLong also gives 0 for text that is not a number,
// which is why callers require a pid above 0.
pid_t readPid(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return 0;
    return pid_t(file.readAll().trimmed().toLongLong());
}

// Stands for a file path that argumentsArriveUnchanged puts in at run time; the file showing up
// means some part of the arguments was executed by a shell.
const QString marker = QStringLiteral("@MARKER@");
} // namespace

class ProcessRunnerTest : public QObject
{
    Q_OBJECT
private:
    // Rebuilt by init() before each test function, inside a freshly made test folder.
    QString m_folder;
    QString m_argsScript; // prints the number of its arguments, then each one as <argument>

private Q_SLOTS:
    // Qt Test calls init() before every test function, so each one starts with a fresh args.sh.
    void init()
    {
        // A space in the folder name: the program path itself must survive as one word.
        m_folder = makeTestFolder(QStringLiteral("runner")) + QStringLiteral("/tool folder");
        QDir().mkpath(m_folder);
        m_argsScript = writeScript(m_folder, QStringLiteral("args.sh"),
                                   QStringLiteral("printf 'count=%s\\n' \"$#\"\n"
                                                  "for a in \"$@\"; do printf '<%s>\\n' \"$a\"; done\n"));
    }

    // Each row gives the text after the program on the command line and the exact argument list
    // the program must receive.
    void argumentsArriveUnchanged_data()
    {
        QTest::addColumn<QString>("arguments"); // the command line after the program
        QTest::addColumn<QStringList>("expected");

        QTest::newRow("spaces") << QStringLiteral("\"my video.mp4\" plain \"  padded  \"")
                                << QStringList{QStringLiteral("my video.mp4"), QStringLiteral("plain"),
                                               QStringLiteral("  padded  ")};
        QTest::newRow("quotes and backslashes")
            << QStringLiteral("\"say \\\"hi\\\"\" \"back\\\\slash\" \"C:\\dir\\\\\" x\\y")
            << QStringList{QStringLiteral("say \"hi\""), QStringLiteral("back\\slash"), QStringLiteral("C:\\dir\\"),
                           QStringLiteral("x\\y")};
        // Nothing is substituted: quoted, the text arrives whole; unquoted, it is only split at
        // the space.
        QTest::newRow("command substitution")
            << QStringLiteral("\"$(touch @MARKER@)\" $(touch @MARKER@)")
            << QStringList{QStringLiteral("$(touch @MARKER@)"), QStringLiteral("$(touch"), QStringLiteral("@MARKER@)")};
        QTest::newRow("backticks") << QStringLiteral("\"`touch @MARKER@`\" `touch @MARKER@`")
                                   << QStringList{QStringLiteral("`touch @MARKER@`"), QStringLiteral("`touch"),
                                                  QStringLiteral("@MARKER@`")};
        // Shell separators such as ';', '|', '&&' and '&' arrive as ordinary text, and no second
        // command is run.
        QTest::newRow("separators")
            << QStringLiteral("\"a; touch @MARKER@\" a;touch @MARKER@ \"x | touch @MARKER@\" && touch @MARKER@ &")
            << QStringList{QStringLiteral("a; touch @MARKER@"), QStringLiteral("a;touch"), QStringLiteral("@MARKER@"),
                           QStringLiteral("x | touch @MARKER@"), QStringLiteral("&&"), QStringLiteral("touch"),
                           QStringLiteral("@MARKER@"), QStringLiteral("&")};
        QTest::newRow("leading dash") << QStringLiteral("-n \"-e\" --output=x - --")
                                      << QStringList{QStringLiteral("-n"), QStringLiteral("-e"),
                                                     QStringLiteral("--output=x"), QStringLiteral("-"),
                                                     QStringLiteral("--")};
        // No globbing, tilde, variable expansion or percent-template handling takes place; each
        // word arrives as written.
        QTest::newRow("wildcards, home, variables, templates")
            << QStringLiteral("* ~ $HOME \"$PATH\" %(title)s.%(ext)s")
            << QStringList{QStringLiteral("*"), QStringLiteral("~"), QStringLiteral("$HOME"), QStringLiteral("$PATH"),
                           QStringLiteral("%(title)s.%(ext)s")};
        // A pair of empty quotes gives an empty argument instead of disappearing, and non-ASCII
        // text arrives intact.
        QTest::newRow("empty and non-ASCII") << QStringLiteral("\"\" \"caf\u00e9 \u65e5\u672c\"")
                                             << QStringList{QString(), QStringLiteral("caf\u00e9 \u65e5\u672c")};

        // Values that quote() must round-trip: embedded quotes, a trailing backslash, substitution
        // syntax, a separator, a leading dash, a newline and the empty string.
        const QStringList nasty{QStringLiteral("a \"b\" c"), QStringLiteral("trailing\\"),
                                QStringLiteral("$(touch @MARKER@)"), QStringLiteral("`touch @MARKER@`"),
                                QStringLiteral("x; touch @MARKER@"), QStringLiteral("-rf"),
                                QStringLiteral("line1\nline2"), QString()};
        QStringList quoted;
        for (const QString &value : nasty)
            quoted.append(CommandLine::quote(value));
        QTest::newRow("values made with quote()") << quoted.join(QLatin1Char(' ')) << nasty;
    }

    void argumentsArriveUnchanged()
    {
        QFETCH(QString, arguments);
        QFETCH(QStringList, expected);
        // In a folder without spaces, so that an unquoted mention stays one word.
        const QString markerPath = makeTestFolder(QStringLiteral("marker")) + QStringLiteral("/executed");
        // The placeholder is replaced in both the input and the expected list, so the two still
        // match.
        arguments.replace(marker, markerPath);
        expected.replaceInStrings(marker, markerPath);

        LineChannel output;
        QSignalSpy lines(&output, &LineChannel::line);
        ProcessRunner runner(m_folder, &output);
        // The script path is quoted because m_folder contains a space.
        const auto outcome = runAndWait(runner, CommandLine::quote(m_argsScript) + QLatin1Char(' ') + arguments);
        QVERIFY2(outcome, "the run did not end");
        QVERIFY2(!outcome->failed, qPrintable(outcome->text));

        QStringList printed;
        for (const QString &argument : expected)
            printed.append(QLatin1Char('<') + argument + QLatin1Char('>'));
        const QString expectedText = QStringLiteral("count=%1\n").arg(expected.size()) + printed.join(QLatin1Char('\n'));
        // Splitting the whole expected text at '\n' makes an argument holding a newline, such as
        // "line1\nline2", count as two lines, matching how the output arrives line by line.
        const QStringList expectedLines = expectedText.split(QLatin1Char('\n'));
        QCOMPARE(emittedLines(lines), expectedLines);
        QVERIFY2(!QFileInfo::exists(markerPath), "a part of the command line was executed");
    }

    void runsInTheWorkingFolderWithoutInput()
    {
        const QString work = makeTestFolder(QStringLiteral("work"));
        // pwd -P prints the physical working folder and readlink on /proc/$$/fd/0 prints where
        // standard input points.
        const QString script = writeScript(m_folder, QStringLiteral("where.sh"),
                                           QStringLiteral("pwd -P\nreadlink /proc/$$/fd/0\n"));
        LineChannel output;
        QSignalSpy lines(&output, &LineChannel::line);
        ProcessRunner runner(work, &output);
        const auto outcome = runAndWait(runner, CommandLine::quote(script));
        QVERIFY2(outcome, "the run did not end");
        QVERIFY2(!outcome->failed, qPrintable(outcome->text));
        // The canonical path resolves any symbolic links in the test folder, so it compares equal
        // to the output of pwd -P.
        QCOMPARE(emittedLines(lines),
                 (QStringList{QFileInfo(work).canonicalFilePath(), QStringLiteral("/dev/null")}));
    }

    void programReadingInputGetsEndOfFile()
    {
        LineChannel output;
        QSignalSpy lines(&output, &LineChannel::line);
        ProcessRunner runner(m_folder, &output);
        // If cat got a terminal or an open pipe it would wait: the guard stops it, and the run fails.
        QTimer guard;
        guard.setSingleShot(true);
        connect(&guard, &QTimer::timeout, &runner, &ProcessRunner::kill);
        guard.start(10000);
        // cat with no arguments reads standard input; given end-of-file at once it exits with
        // status 0 and prints nothing, while a kill by the guard would make the run fail.
        const auto outcome = runAndWait(runner, QStringLiteral("cat"));
        QVERIFY2(outcome, "the run did not end");
        QVERIFY2(!outcome->failed, qPrintable(outcome->text));
        QCOMPARE(lines.count(), 0);
    }

    void outputLinesReachTheChannel()
    {
        // Progress lines end with a bare '\r', one line ends with "\r\n", the octal escapes are
        // the UTF-8 bytes of 'é', and the last line has no newline; printf turns '%%' into '%'.
        const QString script = writeScript(
            m_folder, QStringLiteral("progress.sh"),
            QStringLiteral("printf 'first\\n[download]  10.0%%\\r[download]  55.5%%\\r\\nsecond\\r\\ncaf\\303\\251\\n'\n"
                           "printf 'no newline at the end'\n"));
        LineChannel output;
        QSignalSpy lines(&output, &LineChannel::line);
        ProcessRunner runner(m_folder, &output);
        QSignalSpy errorLines(&runner, &ProcessRunner::errorLine);
        const auto outcome = runAndWait(runner, CommandLine::quote(script));
        QVERIFY2(outcome, "the run did not end");
        QVERIFY2(!outcome->failed, qPrintable(outcome->text));
        // A bare '\r' ends a line, "\r\n" counts as a single break with no empty line, the bytes
        // decode as UTF-8, and text left at exit is still emitted.
        QCOMPARE(emittedLines(lines),
                 (QStringList{QStringLiteral("first"), QStringLiteral("[download]  10.0%"),
                              QStringLiteral("[download]  55.5%"), QStringLiteral("second"), QStringLiteral("caf\u00e9"),
                              QStringLiteral("no newline at the end")}));
        // Standard output never reaches errorLine.
        QCOMPARE(errorLines.count(), 0);
    }

    void errorLinesOfASuccessfulRun()
    {
        // Standard error lines go to errorLine and not to the channel, and a zero exit status
        // still counts as success.
        const QString script = writeScript(
            m_folder, QStringLiteral("warn.sh"),
            QStringLiteral("echo out\necho 'WARNING: first' >&2\necho 'WARNING: second' >&2\nexit 0\n"));
        LineChannel output;
        QSignalSpy lines(&output, &LineChannel::line);
        ProcessRunner runner(m_folder, &output);
        QSignalSpy errorLines(&runner, &ProcessRunner::errorLine);
        const auto outcome = runAndWait(runner, CommandLine::quote(script));
        QVERIFY2(outcome, "the run did not end");
        QVERIFY2(!outcome->failed, qPrintable(outcome->text));
        QCOMPARE(emittedLines(errorLines),
                 (QStringList{QStringLiteral("WARNING: first"), QStringLiteral("WARNING: second")}));
        QCOMPARE(emittedLines(lines), QStringList{QStringLiteral("out")});
    }

    void nonZeroExitFails()
    {
        // The script writes one line to standard output and 31 lines to standard error, then exits
        // with status 3.
        const QString script = writeScript(
            m_folder, QStringLiteral("failing-tool"),
            QStringLiteral("echo 'some output'\n"
                           "i=1; while [ $i -le 30 ]; do echo \"noise $i\" >&2; i=$((i+1)); done\n"
                           "echo 'ERROR: Unsupported URL: https://example.com/x' >&2\n"
                           "exit 3\n"));
        LineChannel output;
        ProcessRunner runner(m_folder, &output);
        QSignalSpy errorLines(&runner, &ProcessRunner::errorLine);
        const auto outcome = runAndWait(runner, CommandLine::quote(script) + QStringLiteral(" --flag"));
        QVERIFY2(outcome, "the run did not end");
        QVERIFY(outcome->failed);
        QVERIFY2(outcome->shellError, qPrintable(outcome->text));
        QVERIFY(!outcome->killed);
        QVERIFY2(outcome->text.contains(QStringLiteral("failing-tool")), qPrintable(outcome->text));
        // The word boundaries require a standalone 3, so the "3" inside "30" from the noise lines
        // does not satisfy this check.
        QVERIFY2(outcome->text.contains(QRegularExpression(QStringLiteral("\\b3\\b"))), qPrintable(outcome->text));
        QVERIFY2(outcome->text.contains(QStringLiteral("ERROR: Unsupported URL: https://example.com/x")),
                 qPrintable(outcome->text));
        // The failure text carries standard error, including the last noise line.
        QVERIFY2(outcome->text.contains(QStringLiteral("noise 30")), qPrintable(outcome->text));
        QVERIFY(!outcome->text.contains(QLatin1String(ProcessRunner::killedText)));

        // Every line of standard error was handed out, in order.
        QStringList expected;
        for (int i = 1; i <= 30; ++i)
            expected.append(QStringLiteral("noise %1").arg(i));
        expected.append(QStringLiteral("ERROR: Unsupported URL: https://example.com/x"));
        QCOMPARE(emittedLines(errorLines), expected);

        // A failed (not killed) runner goes on running commands.
        const auto next = runAndWait(runner, QStringLiteral("true"));
        QVERIFY2(next, "the run did not end");
        QVERIFY2(!next->failed, qPrintable(next->text));
    }

    void crashFails()
    {
        // The script sends itself SIGSEGV; sleep 5 would only run if that signal did not end it.
        const QString script = writeScript(m_folder, QStringLiteral("crashing-tool"),
                                           QStringLiteral("echo 'about to crash' >&2\nkill -SEGV $$\nsleep 5\n"));
        LineChannel output;
        ProcessRunner runner(m_folder, &output);
        const auto outcome = runAndWait(runner, CommandLine::quote(script));
        QVERIFY2(outcome, "the run did not end");
        QVERIFY(outcome->failed);
        QVERIFY2(outcome->shellError, qPrintable(outcome->text));
        QVERIFY(!outcome->killed);
        QVERIFY2(outcome->text.contains(QStringLiteral("crashing-tool")), qPrintable(outcome->text));
        // The failure text must name the program, describe a crash and include what the program
        // wrote to standard error before crashing.
        QVERIFY2(outcome->text.contains(QStringLiteral("crash"), Qt::CaseInsensitive), qPrintable(outcome->text));
        QVERIFY2(outcome->text.contains(QStringLiteral("about to crash")), qPrintable(outcome->text));
    }

    void missingProgramFails_data()
    {
        QTest::addColumn<QString>("program");
        // Both an absolute path to nothing and a bare name missing from PATH must fail as a
        // ShellError that names the program.
        QTest::newRow("absolute path") << QStringLiteral("/nonexistent-folder/lumora-no-such-tool");
        QTest::newRow("name not on PATH") << QStringLiteral("lumora-no-such-tool");
    }

    void missingProgramFails()
    {
        QFETCH(QString, program);
        LineChannel output;
        ProcessRunner runner(m_folder, &output);
        const auto outcome = runAndWait(runner, program + QStringLiteral(" --version"), 10000);
        QVERIFY2(outcome, "the run did not end");
        QVERIFY(outcome->failed);
        QVERIFY2(outcome->shellError, qPrintable(outcome->text));
        QVERIFY(!outcome->killed);
        QVERIFY2(outcome->text.contains(QStringLiteral("lumora-no-such-tool")), qPrintable(outcome->text));
    }

    void killStopsTheChildAndWhatItStarted_data()
    {
        QTest::addColumn<QString>("prelude");
        QTest::newRow("tool ends on SIGTERM") << QString();
        // Ignored by the tool and so by the child it starts: both are killed outright a little later.
        QTest::newRow("tool ignores SIGTERM") << QStringLiteral("trap '' TERM\n");
    }

    void killStopsTheChildAndWhatItStarted()
    {
        QFETCH(QString, prelude);
        // The script writes its own pid to the second argument's file and its background sleep's
        // pid to the first, so both can be checked after the kill.
        const QString pidFile = m_folder + QStringLiteral("/child.pid");
        const QString shellPidFile = m_folder + QStringLiteral("/shell.pid");
        const QString script = writeScript(m_folder, QStringLiteral("long-tool"),
                                           prelude + QStringLiteral("echo $$ > \"$2\"\n"
                                                          "sleep 30 &\n"
                                                          "echo $! > \"$1\"\n"
                                                          "echo started\n"
                                                          "wait\n"
                                                          "echo finished\n"));
        LineChannel output;
        QSignalSpy lines(&output, &LineChannel::line);
        ProcessRunner runner(m_folder, &output);
        // The kill waits for "started", which the script prints only after both pid files are
        // written.
        connect(&output, &LineChannel::line, &runner, [&runner](const QString &line) {
            if (line == QStringLiteral("started"))
                runner.kill();
        });
        QElapsedTimer clock;
        clock.start();
        // The 40 s limit is longer than the 30 s sleep, so a kill that had no effect shows up in
        // the elapsed-time check rather than as a timeout.
        const auto outcome = runAndWait(runner, CommandLine::quote(script) + QLatin1Char(' ') +
                                                    CommandLine::quote(pidFile) + QLatin1Char(' ') +
                                                    CommandLine::quote(shellPidFile),
                                        40000);
        QVERIFY2(outcome, "the run did not end");
        // Well before the child's sleep of 30 seconds would have ended.
        QVERIFY2(clock.elapsed() < 20000, qPrintable(QString::number(clock.elapsed())));
        QVERIFY(outcome->failed);
        QVERIFY2(outcome->shellError, qPrintable(outcome->text));
        QVERIFY(outcome->killed);
        QVERIFY2(outcome->text.contains(QLatin1String(ProcessRunner::killedText)), qPrintable(outcome->text));
        // isKilled() stays true after the run has ended.
        QVERIFY(runner.isKilled());
        // "finished" would only be printed if wait returned and the shell was still alive to carry
        // on.
        QVERIFY(!emittedLines(lines).contains(QStringLiteral("finished")));

        const pid_t child = readPid(pidFile);
        const pid_t shell = readPid(shellPidFile);
        QVERIFY(child > 0);
        QVERIFY(shell > 0);
        // Within 5 s, both the backgrounded sleep and the script's shell must be gone or left as
        // zombies.
        QTRY_VERIFY_WITH_TIMEOUT(processGone(child), 5000);
        QTRY_VERIFY_WITH_TIMEOUT(processGone(shell), 5000);
    }

    void killedRunnerRefusesFurtherRuns()
    {
        const QString touched = m_folder + QStringLiteral("/touched");
        const QString script = writeScript(m_folder, QStringLiteral("slow-tool"),
                                           QStringLiteral("echo started\nsleep 30\n"));
        const QString toucher = writeScript(m_folder, QStringLiteral("touch-tool"),
                                            QStringLiteral("touch \"$1\"\n"));
        LineChannel output;
        ProcessRunner runner(m_folder, &output);
        // The kill fires from the event loop 300 ms later, while runAndWait is already waiting.
        QTimer::singleShot(300, &runner, &ProcessRunner::kill);
        const auto first = runAndWait(runner, CommandLine::quote(script), 40000);
        QVERIFY2(first, "the run did not end");
        QVERIFY(first->killed);

        // A runner that has been killed must refuse this run as killed, without starting the
        // command.
        const auto next = runAndWait(runner, CommandLine::quote(toucher) + QLatin1Char(' ') + CommandLine::quote(touched));
        QVERIFY2(next, "the run did not end");
        QVERIFY(next->failed);
        QVERIFY2(next->shellError, qPrintable(next->text));
        QVERIFY(next->killed);
        QVERIFY2(next->text.contains(QLatin1String(ProcessRunner::killedText)), qPrintable(next->text));
        // The pause gives a touch that was wrongly started time to create the file before its
        // absence is checked.
        QTest::qWait(200);
        QVERIFY2(!QFileInfo::exists(touched), "a killed runner started another command");
    }

    // kill() while the child is still being started.
    void killRightAfterStart()
    {
        const QString script = writeScript(m_folder, QStringLiteral("sleepy-tool"), QStringLiteral("sleep 30\n"));
        LineChannel output;
        ProcessRunner runner(m_folder, &output);
        auto outcome = std::make_shared<std::optional<Outcome>>();
        QElapsedTimer clock;
        clock.start();
        {
            auto task = collect(&runner, CommandLine::quote(script), outcome);
            // kill() is called before the event loop has run at all, while the child is still
            // being started.
            runner.kill();
            (void)QTest::qWaitFor([&] { return outcome->has_value(); }, 40000);
        }
        QVERIFY2(outcome->has_value(), "the run did not end");
        // Ending well under 20 s shows that the sleep 30 child did not run on to its end.
        QVERIFY2(clock.elapsed() < 20000, qPrintable(QString::number(clock.elapsed())));
        QVERIFY((*outcome)->killed);
        QVERIFY2((*outcome)->text.contains(QLatin1String(ProcessRunner::killedText)), qPrintable((*outcome)->text));
    }

    void killBeforeTheFirstRunRefusesIt()
    {
        const QString touched = m_folder + QStringLiteral("/touched-early");
        const QString toucher = writeScript(m_folder, QStringLiteral("touch-tool"),
                                            QStringLiteral("touch \"$1\"\n"));
        LineChannel output;
        ProcessRunner runner(m_folder, &output);
        // A kill before any run marks the runner as killed, so even the first command must be
        // refused.
        runner.kill();
        const auto outcome = runAndWait(runner, CommandLine::quote(toucher) + QLatin1Char(' ') + CommandLine::quote(touched));
        QVERIFY2(outcome, "the run did not end");
        QVERIFY(outcome->killed);
        QVERIFY2(outcome->text.contains(QLatin1String(ProcessRunner::killedText)), qPrintable(outcome->text));
        QTest::qWait(200);
        // The file must be missing, which shows that the refused command was never started.
        QVERIFY(!QFileInfo::exists(touched));
    }
};

LUMORA_TEST_MAIN(ProcessRunnerTest)
#include "ProcessRunnerTest.moc"
