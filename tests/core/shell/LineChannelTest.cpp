// SPDX-License-Identifier: GPL-3.0-or-later
#include "TestEnvironment.h"
#include "shell/LineChannel.h"

#include <QSignalSpy>

using Writes = QList<QByteArray>;

namespace {
// Each spy entry is the argument list of one line() emission. Its first argument is the text of
// that line.
QStringList emittedLines(const QSignalSpy &spy)
{
    QStringList lines;
    for (const QList<QVariant> &arguments : spy)
        lines.append(arguments.at(0).toString());
    return lines;
}
} // namespace

class LineChannelTest : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    // writes holds the successive chunks passed to write(), and finish says whether finish() is
    // called after them.
    void lines_data()
    {
        QTest::addColumn<Writes>("writes");
        QTest::addColumn<bool>("finish");
        QTest::addColumn<QStringList>("expected");

        QTest::newRow("newline") << Writes{QByteArrayLiteral("first\nsecond\n")} << false
                                 << QStringList{QStringLiteral("first"), QStringLiteral("second")};
        // A lone carriage return ends a line, so each progress update that a pipe delivers comes
        // out as its own line.
        QTest::newRow("carriage return (progress on a pipe)")
            << Writes{QByteArrayLiteral("[download]   1.0% of 10MiB\r[download]  50.0% of 10MiB\r")} << false
            << QStringList{QStringLiteral("[download]   1.0% of 10MiB"), QStringLiteral("[download]  50.0% of 10MiB")};
        QTest::newRow("carriage return at the end of each write")
            << Writes{QByteArrayLiteral("10%\r"), QByteArrayLiteral("20%\r"), QByteArrayLiteral("30%\r")} << false
            << QStringList{QStringLiteral("10%"), QStringLiteral("20%"), QStringLiteral("30%")};
        // CR followed by LF counts as one terminator, not as a line followed by an empty line.
        QTest::newRow("CRLF is one line") << Writes{QByteArrayLiteral("a\r\nb\r\n")} << false
                                          << QStringList{QStringLiteral("a"), QStringLiteral("b")};
        // A CR at the end of one write and an LF at the start of the next must still join. So the
        // channel must remember a pending CR from one write to the next.
        QTest::newRow("CRLF split across writes")
            << Writes{QByteArrayLiteral("a\r"), QByteArrayLiteral("\nb\r"), QByteArrayLiteral("\n")} << false
            << QStringList{QStringLiteral("a"), QStringLiteral("b")};
        // An empty write between the CR and the LF must not clear that pending CR.
        QTest::newRow("CRLF split across writes with an empty write between")
            << Writes{QByteArrayLiteral("a\r"), QByteArray(), QByteArrayLiteral("\nb\n")} << false
            << QStringList{QStringLiteral("a"), QStringLiteral("b")};
        // Only the first LF after a CR is absorbed. The second LF ends an empty line.
        QTest::newRow("CRLF split, then an empty line")
            << Writes{QByteArrayLiteral("a\r"), QByteArrayLiteral("\n\n")} << false
            << QStringList{QStringLiteral("a"), QString()};
        // After a CRLF that was complete within one write, the next LF is an empty line in its own
        // right.
        QTest::newRow("CRLF, then a newline in the next write")
            << Writes{QByteArrayLiteral("a\r\n"), QByteArrayLiteral("\n")} << false
            << QStringList{QStringLiteral("a"), QString()};
        // If text follows the pending CR, it starts the next line and nothing is absorbed.
        QTest::newRow("text after a carriage return in the next write")
            << Writes{QByteArrayLiteral("a\r"), QByteArrayLiteral("b\n")} << false
            << QStringList{QStringLiteral("a"), QStringLiteral("b")};
        QTest::newRow("mixed terminators")
            << Writes{QByteArrayLiteral("a\rb\nc\r\nd\n")} << false
            << QStringList{QStringLiteral("a"), QStringLiteral("b"), QStringLiteral("c"), QStringLiteral("d")};
        QTest::newRow("line split across writes")
            << Writes{QByteArrayLiteral("hel"), QByteArrayLiteral("lo wo"), QByteArrayLiteral("rld\nnext"),
                      QByteArrayLiteral(" one\n")}
            << false << QStringList{QStringLiteral("hello world"), QStringLiteral("next one")};
        // The bytes of one character arrive in different writes. So decoding must not happen per
        // write, or the character would break apart.
        QTest::newRow("UTF-8 character split across writes")
            << Writes{QByteArrayLiteral("caf\xc3"), QByteArrayLiteral("\xa9\n")} << false
            << QStringList{QStringLiteral("caf\u00e9")};
        // The bytes of one four-byte character arrive in three writes, and a lone CR then ends the
        // line.
        QTest::newRow("four-byte UTF-8 character split in three")
            << Writes{QByteArrayLiteral("x\xf0\x9f"), QByteArrayLiteral("\x8e"), QByteArrayLiteral("\xb5y\r")}
            << false << QStringList{QStringLiteral("x\U0001F3B5y")};
        QTest::newRow("empty lines") << Writes{QByteArrayLiteral("a\n\nb\n\n")} << false
                                     << QStringList{QStringLiteral("a"), QString(), QStringLiteral("b"), QString()};
        QTest::newRow("empty lines across writes")
            << Writes{QByteArrayLiteral("\n"), QByteArrayLiteral("\n")} << false << QStringList{QString(), QString()};
        // Text with no terminator stays buffered and is not emitted until a terminator or finish()
        // arrives.
        QTest::newRow("no terminator, no finish") << Writes{QByteArrayLiteral("a\npartial")} << false
                                                  << QStringList{QStringLiteral("a")};
        // finish() emits the remainder that was built up across two writes.
        QTest::newRow("finish flushes the last line")
            << Writes{QByteArrayLiteral("a\nla"), QByteArrayLiteral("st")} << true
            << QStringList{QStringLiteral("a"), QStringLiteral("last")};
        // finish() with an empty buffer emits nothing.
        QTest::newRow("finish after a newline adds nothing") << Writes{QByteArrayLiteral("a\n")} << true
                                                             << QStringList{QStringLiteral("a")};
        // With finish(), a trailing CRLF still gives one line, whether the CR and LF arrive
        // together or split across writes. A pending CR wait is not a line of its own.
        QTest::newRow("trailing CRLF gives one line, also with finish")
            << Writes{QByteArrayLiteral("done\r\n")} << true << QStringList{QStringLiteral("done")};
        QTest::newRow("trailing split CRLF gives one line, also with finish")
            << Writes{QByteArrayLiteral("done\r"), QByteArrayLiteral("\n")} << true
            << QStringList{QStringLiteral("done")};
        // With no writes at all, finish() emits no empty line.
        QTest::newRow("nothing written") << Writes{} << true << QStringList{};
    }

    void lines()
    {
        QFETCH(Writes, writes);
        QFETCH(bool, finish);
        QFETCH(QStringList, expected);

        LineChannel channel;
        // The spy is connected before any write, and line() fires during write() itself, so every
        // emission is recorded.
        QSignalSpy spy(&channel, &LineChannel::line);
        for (const QByteArray &bytes : writes)
            channel.write(bytes);
        if (finish)
            channel.finish();
        QCOMPARE(emittedLines(spy), expected);
    }

    void linesArriveAsSoonAsTheyEnd()
    {
        LineChannel channel;
        QSignalSpy spy(&channel, &LineChannel::line);
        channel.write(QByteArrayLiteral("[download]  10.0%"));
        // Without a terminator, no line has been emitted yet.
        QCOMPARE(spy.count(), 0);
        channel.write(QByteArrayLiteral("\r"));
        // The CR emits the line at once, without waiting to see whether an LF follows.
        QCOMPARE(emittedLines(spy), QStringList{QStringLiteral("[download]  10.0%")});
        // The "\n" completing that "\r" ends no second line, the next line does.
        channel.write(QByteArrayLiteral("\n[download]  20.0%\r"));
        QCOMPARE(emittedLines(spy), (QStringList{QStringLiteral("[download]  10.0%"), QStringLiteral("[download]  20.0%")}));
        channel.finish();
        // The last write ended with a CR that was already emitted, so finish() has nothing left to
        // flush and the count stays at 2.
        QCOMPARE(spy.count(), 2);
    }
};

LUMORA_TEST_MAIN(LineChannelTest)
#include "LineChannelTest.moc"
