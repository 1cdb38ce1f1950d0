// SPDX-License-Identifier: GPL-3.0-or-later
// lumora's completions for bash, zsh and fish offer what lumora itself accepts: its commands,
// each command's options and the values of its choices, read from the help of this build and
// asked of the shells themselves.
#include "TestPaths.h"
#include "TestEnvironment.h"

#include <QProcess>
#include <QRegularExpression>
#include <QtTest>

namespace {
// Compares the completion scripts with the build's lumora --help. commands(), optionsOf() and
// valuesOf() parse that help into what should be offered. bashOffers() and fishOffers() run the
// real shells with the script loaded and return what they offer. zshHas() only searches the zsh
// script's text, beside a syntax check with zsh -n. Both sides are sorted and deduplicated, so
// comparisons ignore order.
const QString kLumora = TestPaths::binaryDir() + QStringLiteral("/src/cli/lumora");
const QString kCompletions = TestPaths::sourceDir() + QStringLiteral("/../resources/completions/");

// Only stdout is read and stderr is dropped, so a shell error shows up as missing offers rather
// than as text.
QString output(const QString &program, const QStringList &arguments)
{
    QProcess process;
    process.start(program, arguments);
    if (!process.waitForFinished(60000))
        process.kill();
    return QString::fromUtf8(process.readAllStandardOutput());
}

// Removes duplicates, then sorts.
QStringList sorted(QStringList list)
{
    list.removeDuplicates();
    list.sort();
    return list;
}

// Splits the command line on spaces and appends --help. For example, "tools update" runs lumora
// tools update --help, and an empty line gives the top-level help.
QString help(const QString &commandLine)
{
    return output(kLumora, commandLine.split(QLatin1Char(' '), Qt::SkipEmptyParts) << QStringLiteral("--help"));
}

QStringList commands()
{
    QStringList names;
    // The same two-space indented command pattern that the manual page test uses.
    const QRegularExpression line(QStringLiteral("^  ([a-z]+) "), QRegularExpression::MultilineOption);
    for (auto match = line.globalMatch(help({})); match.hasNext();)
        names.append(match.next().captured(1));
    return sorted(names);
}

// The long options a command's help names (Qt's own --help-all aside).
QStringList optionsOf(const QString &commandLine)
{
    QStringList options;
    // The lookbehind keeps a "--" that follows a letter, digit, underscore or hyphen from counting
    // as an option start, as in "a--b".
    const QRegularExpression option(QStringLiteral("(?<![\\w-])--[a-z][a-z-]*"));
    for (auto match = option.globalMatch(help(commandLine)); match.hasNext();)
        options.append(match.next().captured());
    options.removeAll(QStringLiteral("--help-all"));
    return sorted(options);
}

// The choices a help line gives an option, in its order: "--video <format>   Video container: mp4|webm|…".
QStringList valuesOf(const QString &commandLine, const QString &option)
{
    // Qt wraps a long description (inside a word too): read it as one line again.
    static const QRegularExpression wrap(QStringLiteral("\\n {20,}"));
    // The newline and its indent are removed with no space put back, because Qt may break inside a
    // word. For example, "mp4|we" followed by a newline, 20 spaces and "bm" becomes "mp4|webm".
    const QString help = ::help(commandLine).replace(wrap, QString());
    // Captures the first word after the description's colon, such as "mp4|webm|mkv", and splits it
    // on pipes. With no match, the result is a single empty string, which fails any row that needs
    // three or more choices.
    const QRegularExpression line(QRegularExpression::escape(option) + QStringLiteral(" <\\w+>\\s+[^:\\n]*: ?(\\S+)"));
    return line.match(help).captured(1).split(QLatin1Char('|'));
}

// What bash offers for the words typed so far; the last one is being completed.
QStringList bashOffers(const QStringList &words)
{
    // The script loads the system bash_completion and then the completion file, passed as $0. It
    // fills COMP_WORDS from the arguments, makes the last word the current one, and calls _lumora
    // with the command, the current word and the previous word, as bash does. It then prints one
    // reply per line.
    const QString script = QStringLiteral(
        "source /usr/share/bash-completion/bash_completion; source \"$0\"\n"
        "COMP_WORDS=(\"$@\"); COMP_CWORD=$(($# - 1)); COMP_LINE=\"$*\"; COMP_POINT=${#COMP_LINE}\n"
        "_lumora lumora \"${COMP_WORDS[-1]}\" \"${COMP_WORDS[-2]}\"\n"
        "printf '%s\\n' \"${COMPREPLY[@]}\"\n");
    // With bash -c, the argument after the script becomes $0, and the typed words become $1
    // onward.
    return sorted(output(QStringLiteral("bash"), QStringList{QStringLiteral("-c"), script, kCompletions + QStringLiteral("lumora.bash")} + words)
                      .split(QLatin1Char('\n'), Qt::SkipEmptyParts));
}

QStringList fishOffers(const QStringList &words)
{
    // fish gets the whole typed line as one string, so a trailing empty word becomes a trailing
    // space and asks for the next word.
    const QString script = QStringLiteral("source $argv[1]; complete --do-complete $argv[2]");
    QStringList offers;
    for (const QString &line : output(QStringLiteral("fish"), {QStringLiteral("--no-config"), QStringLiteral("-c"), script,
                                                               kCompletions + QStringLiteral("lumora.fish"), words.join(QLatin1Char(' '))})
                                   .split(QLatin1Char('\n'), Qt::SkipEmptyParts))
        offers.append(line.section(QLatin1Char('\t'), 0, 0));
    return sorted(offers);
}

// Whether zsh's completion holds a match of `pattern`.
bool zshHas(const QString &pattern)
{
    // An unreadable script counts as holding no match.
    QFile file(kCompletions + QStringLiteral("_lumora"));
    return file.open(QIODevice::ReadOnly) &&
           QRegularExpression(pattern).match(QString::fromUtf8(file.readAll())).hasMatch();
}

// An option on its own, not a part of a longer one.
QString wholeOption(const QString &option)
{
    // For example, "--audio" does not match inside "--audio-format".
    return QStringLiteral("(?<![\\w-])") + QRegularExpression::escape(option) + QStringLiteral("(?![\\w-])");
}

// Options every command line accepts besides its own.
const QStringList kEverywhere{QStringLiteral("--help"), QStringLiteral("--verbose")};

// True when each offered word is either accepted by the command or allowed everywhere; an empty
// offer list is true.
bool within(const QStringList &offered, const QStringList &accepted)
{
    for (const QString &word : offered)
        if (!accepted.contains(word) && !kEverywhere.contains(word))
            return false;
    return true;
}
} // namespace

class ShellCompletionTest : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    // Fewer than seven commands would mean the help was not parsed, so every check built on
    // commands() would be hollow.
    void initTestCase() { QVERIFY2(commands().size() >= 7, qPrintable(help({}))); }

    void zshReadsItsCompletion()
    {
        QProcess zsh;
        zsh.setProcessChannelMode(QProcess::MergedChannels);
        // -n parses the script without running it, so only syntax errors fail.
        zsh.start(QStringLiteral("zsh"), {QStringLiteral("-n"), kCompletions + QStringLiteral("_lumora")});
        QVERIFY(zsh.waitForFinished(30000));
        QVERIFY2(zsh.exitCode() == 0, zsh.readAll().constData());
    }

    void commandsAreOffered()
    {
        // A trailing empty word asks for what may follow "lumora" itself.
        QCOMPARE(bashOffers({QStringLiteral("lumora"), QString()}), commands());
        QCOMPARE(fishOffers({QStringLiteral("lumora"), QString()}), commands());
        for (const QString &command : commands())
            QVERIFY2(zshHas(QStringLiteral("['\"]") + command + QLatin1Char(':')), qPrintable(command));
        // After "tools", exactly its three subcommands plus --help.
        QCOMPARE(bashOffers({QStringLiteral("lumora"), QStringLiteral("tools"), QString()}),
                 (QStringList{QStringLiteral("--help"), QStringLiteral("check"), QStringLiteral("rollback"),
                              QStringLiteral("update")}));
    }

    void optionsAreOffered_data()
    {
        QTest::addColumn<QString>("commandLine");
        // tools is left out because its options belong to its subcommands, which get rows of their
        // own below.
        for (const QString &command : commands())
            if (command != QLatin1String("tools"))
                QTest::newRow(qPrintable(command)) << command;
        QTest::newRow("tools check") << QStringLiteral("tools check");
        QTest::newRow("tools update") << QStringLiteral("tools update");
    }

    // Each option the command accepts is offered, and nothing it does not accept.
    void optionsAreOffered()
    {
        QFETCH(QString, commandLine);
        const QStringList accepted = optionsOf(commandLine);
        QStringList typed = QStringList{QStringLiteral("lumora")} + commandLine.split(QLatin1Char(' '));
        // Completing "--" asks for the long options.
        typed.append(QStringLiteral("--"));
        const QStringList bash = bashOffers(typed);
        const QStringList fish = fishOffers(typed);
        for (const QString &option : accepted) {
            QVERIFY2(bash.contains(option), qPrintable(option + QStringLiteral(" not in ") + bash.join(QLatin1Char(' '))));
            QVERIFY2(fish.contains(option), qPrintable(option + QStringLiteral(" not in ") + fish.join(QLatin1Char(' '))));
            QVERIFY2(zshHas(wholeOption(option)), qPrintable(option));
        }
        // Extra offers fail too, apart from --help and --verbose. The zsh script is checked only
        // for what it must hold, not for extras.
        QVERIFY2(within(bash, accepted), qPrintable(bash.join(QLatin1Char(' '))));
        QVERIFY2(within(fish, accepted), qPrintable(fish.join(QLatin1Char(' '))));
    }

    void choicesAreOffered_data()
    {
        QTest::addColumn<QString>("commandLine");
        QTest::addColumn<QString>("option");
        QTest::addColumn<int>("choices"); // at least
        for (const char *option : {"--video", "--audio", "--size", "--bitrate"})
            QTest::newRow(option) << QStringLiteral("download") << QString::fromLatin1(option) << 3;
        QTest::newRow("--sponsorblock") << QStringLiteral("download") << QStringLiteral("--sponsorblock") << 3;
        QTest::newRow("tools update --channel") << QStringLiteral("tools update") << QStringLiteral("--channel") << 2;
    }

    void choicesAreOffered()
    {
        QFETCH(QString, commandLine);
        QFETCH(QString, option);
        QFETCH(int, choices);
        const QStringList values = valuesOf(commandLine, option);
        // The help dump in the message shows what valuesOf() parsed when too few choices were
        // found.
        QVERIFY2(values.size() >= choices, qPrintable(help(commandLine)));
        // After the option, an empty word asks for its values.
        const QStringList typed = QStringList{QStringLiteral("lumora")} + commandLine.split(QLatin1Char(' ')) +
                                  QStringList{option, QString()};
        QCOMPARE(bashOffers(typed), sorted(values));
        QCOMPARE(fishOffers(typed), sorted(values));
        // The zsh script must hold the values in help order, separated by spaces and wrapped in
        // parentheses, for example "(mp4 webm mkv)".
        QVERIFY2(zshHas(QRegularExpression::escape(QLatin1Char('(') + values.join(QLatin1Char(' ')) + QLatin1Char(')'))),
                 qPrintable(values.join(QLatin1Char(' '))));
    }
};

LUMORA_TEST_MAIN(ShellCompletionTest)
#include "ShellCompletionTest.moc"
