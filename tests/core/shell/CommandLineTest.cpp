// SPDX-License-Identifier: GPL-3.0-or-later
#include "TestEnvironment.h"
#include "shell/CommandLine.h"

namespace {
// A short name keeps the round-trip checks readable.
QString q(const QString &value)
{
    return CommandLine::quote(value);
}
} // namespace

class CommandLineTest : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    // Double quotes group text and join with whatever touches them. Inside quotes, only
    // backslash-quote and backslash-backslash are escapes. Outside quotes, spaces, tabs and
    // newlines separate words. Shell characters are never expanded and pass through as text.
    void split_data()
    {
        QTest::addColumn<QString>("line");
        QTest::addColumn<QStringList>("words");

        QTest::newRow("plain words")
            << QStringLiteral("yt-dlp --version")
            << QStringList{QStringLiteral("yt-dlp"), QStringLiteral("--version")};
        QTest::newRow("several spaces and tabs")
            << QStringLiteral("  ffmpeg \t -i\t\tin.mp4    out.mp3 \t ")
            << QStringList{QStringLiteral("ffmpeg"), QStringLiteral("-i"), QStringLiteral("in.mp4"),
                           QStringLiteral("out.mp3")};
        QTest::newRow("newline separates words")
            << QStringLiteral("a\nb\r\nc")
            << QStringList{QStringLiteral("a"), QStringLiteral("b"), QStringLiteral("c")};
        QTest::newRow("double quoted words with spaces")
            << QStringLiteral("prog \"my video.mp4\" \"  two  spaces \" end")
            << QStringList{QStringLiteral("prog"), QStringLiteral("my video.mp4"), QStringLiteral("  two  spaces "),
                           QStringLiteral("end")};
        // ab, the quoted c d and e have no whitespace between them, so they form the single word
        // abc de.
        QTest::newRow("quoted and unquoted pieces join")
            << QStringLiteral("ab\"c d\"e x")
            << QStringList{QStringLiteral("abc de"), QStringLiteral("x")};
        QTest::newRow("option with quoted value joins")
            << QStringLiteral("--output=\"/tmp/my dir/%(title)s.%(ext)s\"")
            << QStringList{QStringLiteral("--output=/tmp/my dir/%(title)s.%(ext)s")};
        QTest::newRow("two quoted pieces join")
            << QStringLiteral("\"a b\"\"c d\"")
            << QStringList{QStringLiteral("a bc d")};
        // A pair of quotes makes a word even with nothing inside, unlike bare whitespace, which
        // makes none.
        QTest::newRow("empty quotes give an empty word")
            << QStringLiteral("a \"\" b")
            << QStringList{QStringLiteral("a"), QString(), QStringLiteral("b")};
        QTest::newRow("only empty quotes") << QStringLiteral("\"\"") << QStringList{QString()};
        QTest::newRow("empty quotes at the end")
            << QStringLiteral("a \"\"") << QStringList{QStringLiteral("a"), QString()};
        QTest::newRow("escaped quote and backslash inside quotes")
            << QStringLiteral("\"say \\\"hi\\\" \\\\ end\"")
            << QStringList{QStringLiteral("say \"hi\" \\ end")};
        // The doubled backslash becomes one backslash, so the next quote closes the word, giving
        // dir followed by a backslash, then next.
        QTest::newRow("escaped backslash before closing quote")
            << QStringLiteral("\"dir\\\\\" next")
            << QStringList{QStringLiteral("dir\\"), QStringLiteral("next")};
        // A backslash before any other character inside quotes is kept together with that
        // character.
        QTest::newRow("other backslashes inside quotes kept")
            << QStringLiteral("\"C:\\path\\new \\t\\$x\"")
            << QStringList{QStringLiteral("C:\\path\\new \\t\\$x")};
        // Outside quotes a backslash is an ordinary character. c followed by backslash-space
        // therefore ends at the space and gives two words, not an escaped space.
        QTest::newRow("backslashes outside quotes kept")
            << QStringLiteral("a\\b \\\\server\\share c\\ d trail\\")
            << QStringList{QStringLiteral("a\\b"), QStringLiteral("\\\\server\\share"), QStringLiteral("c\\"),
                           QStringLiteral("d"), QStringLiteral("trail\\")};
        // Nothing is run or expanded. Unquoted $(touch x) splits at its space like any other text,
        // and the quoted form stays one word.
        QTest::newRow("command substitution kept")
            << QStringLiteral("echo $(touch x) \"$(rm -rf y)\"")
            << QStringList{QStringLiteral("echo"), QStringLiteral("$(touch"), QStringLiteral("x)"),
                           QStringLiteral("$(rm -rf y)")};
        QTest::newRow("backticks kept")
            << QStringLiteral("echo `id` \"`whoami`\"")
            << QStringList{QStringLiteral("echo"), QStringLiteral("`id`"), QStringLiteral("`whoami`")};
        // Separators and pipes are words only when whitespace surrounds them; otherwise they stay
        // inside the word they touch.
        QTest::newRow("separators and pipes kept")
            << QStringLiteral("a;b c | d && e & f;")
            << QStringList{QStringLiteral("a;b"), QStringLiteral("c"), QStringLiteral("|"), QStringLiteral("d"),
                           QStringLiteral("&&"), QStringLiteral("e"), QStringLiteral("&"), QStringLiteral("f;")};
        QTest::newRow("wildcards home and variables kept")
            << QStringLiteral("* ~/Videos $HOME ${PATH} ?.mp4 [ab]")
            << QStringList{QStringLiteral("*"), QStringLiteral("~/Videos"), QStringLiteral("$HOME"),
                           QStringLiteral("${PATH}"), QStringLiteral("?.mp4"), QStringLiteral("[ab]")};
        QTest::newRow("percent templates kept")
            << QStringLiteral("-o %(title)s.%(ext)s %HOME% 100%")
            << QStringList{QStringLiteral("-o"), QStringLiteral("%(title)s.%(ext)s"), QStringLiteral("%HOME%"),
                           QStringLiteral("100%")};
        // Only double quotes group words, so each single quote stays part of its piece.
        QTest::newRow("single quotes are ordinary characters")
            << QStringLiteral("'a b'") << QStringList{QStringLiteral("'a"), QStringLiteral("b'")};
        QTest::newRow("non-ASCII")
            << QStringLiteral("caf\u00e9 \"\u65e5\u672c \u00fc\"")
            << QStringList{QStringLiteral("caf\u00e9"), QStringLiteral("\u65e5\u672c \u00fc")};
        QTest::newRow("empty line") << QString() << QStringList{};
        // A line of only whitespace gives no words, not one empty word.
        QTest::newRow("blank line") << QStringLiteral(" \t  \n ") << QStringList{};
    }

    void split()
    {
        QFETCH(QString, line);
        QFETCH(QStringList, words);
        QCOMPARE(CommandLine::split(line), words);
    }

    // Every row leaves a double quote open when the line ends, which split reports by throwing
    // CommandLineError.
    void unterminatedQuoteThrows_data()
    {
        QTest::addColumn<QString>("line");
        QTest::newRow("lone quote") << QStringLiteral("\"");
        QTest::newRow("open word") << QStringLiteral("prog \"abc");
        QTest::newRow("quote after text") << QStringLiteral("prog abc\"def");
        // The final backslash-quote is an escaped quote, so the quote that opened abc is never
        // closed.
        QTest::newRow("escaped quote does not close") << QStringLiteral("prog \"abc\\\"");
        // The first pair closes. The third quote opens a word that never closes.
        QTest::newRow("third quote") << QStringLiteral("\"a\" \"b");
    }

    void unterminatedQuoteThrows()
    {
        QFETCH(QString, line);
        QVERIFY_THROWS_EXCEPTION(CommandLineError, CommandLine::split(line));
    }

    // Values that split would change if they were written unquoted: spaces, quotes, backslashes,
    // shell characters, leading dashes, control whitespace and empty strings.
    void quoteRoundTrip_data()
    {
        QTest::addColumn<QString>("a");
        QTest::addColumn<QString>("b");

        QTest::newRow("spaces") << QStringLiteral("my video") << QStringLiteral("  out dir /file.mp4 ");
        QTest::newRow("quotes") << QStringLiteral("say \"hi\"") << QStringLiteral("\"");
        // Backslashes mixed with quotes check that quote escapes exactly what split treats as
        // escapes and nothing else.
        QTest::newRow("backslashes") << QStringLiteral("C:\\dir\\sub") << QStringLiteral("\\\\server\\\"x\\\"");
        // A value ending in a backslash must not escape the closing quote that quote adds.
        QTest::newRow("trailing backslash") << QStringLiteral("folder\\") << QStringLiteral("\\");
        QTest::newRow("command substitution") << QStringLiteral("$(touch x)") << QStringLiteral("\"$(rm -rf ~)\"");
        QTest::newRow("backticks") << QStringLiteral("`id`") << QStringLiteral("a `touch y` b");
        QTest::newRow("separators") << QStringLiteral("a; rm x") << QStringLiteral("| && & ;");
        QTest::newRow("leading dash") << QStringLiteral("-rf") << QStringLiteral("--output=-");
        QTest::newRow("newline and tab") << QStringLiteral("line1\nline2") << QStringLiteral("\tx\r\n");
        QTest::newRow("non-ASCII") << QStringLiteral("caf\u00e9 \u65e5\u672c") << QStringLiteral("\u00fc\u00df");
        // A null string and an empty literal are both empty. Quote must still give something that
        // splits to exactly one empty word.
        QTest::newRow("empty") << QString() << QStringLiteral("");
        QTest::newRow("templates and wildcards") << QStringLiteral("%(title)s.%(ext)s") << QStringLiteral("* ~ $HOME");
    }

    // For each pair of values: quote then split returns the value unchanged, whether alone, among
    // plain words, or joined with another quoted value.
    void quoteRoundTrip()
    {
        QFETCH(QString, a);
        QFETCH(QString, b);
        QCOMPARE(CommandLine::split(q(a)), QStringList{a});
        QCOMPARE(CommandLine::split(q(b)), QStringList{b});
        const QString line = QStringLiteral("prog ") + q(a) + QStringLiteral(" -o ") + q(b);
        const QStringList expected{QStringLiteral("prog"), a, QStringLiteral("-o"), b};
        QCOMPARE(CommandLine::split(line), expected);
        // Two quoted values written next to each other join into one word.
        QCOMPARE(CommandLine::split(q(a) + q(b)), QStringList{a + b});
    }
};

LUMORA_TEST_MAIN(CommandLineTest)
#include "CommandLineTest.moc"
