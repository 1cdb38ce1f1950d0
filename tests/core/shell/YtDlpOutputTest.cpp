// SPDX-License-Identifier: GPL-3.0-or-later
#include "TestEnvironment.h"
#include "shell/LineChannel.h"
#include "shell/YtDlpOutput.h"

// Reading yt-dlp's lines into progress and errors.
class YtDlpOutputTest : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    // Each row gives an output line and the percent read from it, or -1 if it is not a progress
    // line.
    void progress_data()
    {
        QTest::addColumn<QString>("line");
        QTest::addColumn<double>("percent"); // -1: no progress line
        // More than one space between the tag and the number is accepted.
        QTest::newRow("two spaces") << QStringLiteral("[download]  45.3% of 10.00MiB at 1.00MiB/s ETA 00:05") << 45.3;
        QTest::newRow("done") << QStringLiteral("[download] 100.0% of 10.00MiB in 00:00:10") << 100.0;
        // A percent without a fractional part is not read as progress.
        QTest::newRow("no fraction") << QStringLiteral("[download] 100% of 10.00MiB") << -1.0;
        // The download tag must open the line; text before it means the line is not progress.
        QTest::newRow("not at the start") << QStringLiteral("x [download]  50.0%") << -1.0;
        // A percent inside a destination path is not progress, even though the tag opens the line.
        QTest::newRow("destination") << QStringLiteral("[download] Destination: /x/50.0% off.mp4") << -1.0;
        QTest::newRow("other tool") << QStringLiteral("[Merger] Merging formats into \"input.mp4\"") << -1.0;
    }
    void progress()
    {
        QFETCH(QString, line);
        QFETCH(double, percent);
        // The value is compared exactly; the expected doubles come from the same decimal text, so
        // they match.
        const std::optional<double> read = YtDlpOutput::progressPercent(line);
        QCOMPARE(read.has_value(), percent >= 0);
        if (read)
            QCOMPARE(*read, percent);
    }

    // Each row gives a new percent, the percent already stored, and whether the new one is to be
    // written.
    void progressSteps_data()
    {
        QTest::addColumn<double>("percent");
        QTest::addColumn<double>("stored");
        QTest::addColumn<bool>("written");
        // 45.3 - 40 = 5.3 is too small a step to store.
        QTest::newRow("step too small") << 45.3 << 40.0 << false;
        QTest::newRow("step large enough") << 45.3 << 35.0 << true;
        // 45 - 35 is exactly 10 and is not written, so a step must be more than 10.
        QTest::newRow("exactly ten") << 45.0 << 35.0 << false;
        // 100 is always written, so a finished download is stored even after a small step.
        QTest::newRow("done, whatever was stored") << 100.0 << 95.0 << true;
        // A percent below the stored one is not written, so a resumed download does not make
        // stored progress go back.
        QTest::newRow("a resumed download below its stored percent") << 20.0 << 95.0 << false;
    }
    void progressSteps()
    {
        QFETCH(double, percent);
        QFETCH(double, stored);
        QFETCH(bool, written);
        QCOMPARE(YtDlpOutput::isProgressStep(percent, stored), written);
    }

    // Each row gives a line, whether it is an error, and the message expected from it.
    void errors_data()
    {
        QTest::addColumn<QString>("line");
        QTest::addColumn<bool>("isError");
        QTest::addColumn<QString>("message");
        QTest::newRow("error line") << QStringLiteral("ERROR: unable to download video data: HTTP Error 403")
                                    << true << QStringLiteral("unable to download video data: HTTP Error 403");
        // The error tag only counts at the very start of the line, not inside a file name.
        QTest::newRow("title with the word") << QStringLiteral("[download] Destination: error-handling ERROR.mp4")
                                             << false << QString();
        QTest::newRow("warning") << QStringLiteral("WARNING: an error-like warning") << false << QString();
        // The tag is matched in upper case only.
        QTest::newRow("lower case") << QStringLiteral("error: something") << false << QString();
    }
    void errors()
    {
        QFETCH(QString, line);
        QFETCH(bool, isError);
        QFETCH(QString, message);
        QCOMPARE(YtDlpOutput::isErrorLine(line), isError);
        if (isError)
            QCOMPARE(YtDlpOutput::errorMessage(line), message);
    }

    void jsRuntimeVerdict_data()
    {
        // Lines of yt-dlp 2026.08.19's verbose header, given one runtime with --js-runtimes.
        QTest::addColumn<QString>("line");
        // "said" is the text after "JS runtimes: ", kept whole with any note in parentheses.
        QTest::addColumn<int>("verdict"); // -1: no verdict, 0: refused, 1: accepted
        QTest::addColumn<QString>("said");
        // A runtime named with its version and no note is accepted.
        QTest::newRow("supported") << QStringLiteral("[debug] JS runtimes: node-22.11.0") << 1 << QStringLiteral("node-22.11.0");
        // A note in parentheses after the runtime, or "none", means refused; the note stays part
        // of what was said.
        QTest::newRow("unsupported") << QStringLiteral("[debug] JS runtimes: node-20.20.2 (unsupported)") << 0
                                     << QStringLiteral("node-20.20.2 (unsupported)");
        QTest::newRow("does not run") << QStringLiteral("[debug] JS runtimes: none") << 0 << QStringLiteral("none");
        QTest::newRow("disabled") << QStringLiteral("[debug] JS runtimes: none (disabled)") << 0
                                  << QStringLiteral("none (disabled)");
        QTest::newRow("unknown") << QStringLiteral("[debug] JS runtimes: deno (unknown)") << 0
                                 << QStringLiteral("deno (unknown)");
        // A header with no JS runtimes line gives no verdict.
        QTest::newRow("an older header") << QStringLiteral("[debug] exe versions: ffmpeg 5.1.9-0 (setts), ffprobe 5.1.9-0")
                                         << -1 << QString();
    }
    void jsRuntimeVerdict()
    {
        QFETCH(QString, line);
        QFETCH(int, verdict);
        QFETCH(QString, said);
        // The line under test sits between other header lines, so the verdict has to be found in a
        // list of lines.
        const QStringList lines{QStringLiteral("[debug] yt-dlp version stable@2026.08.19 from yt-dlp/yt-dlp [594bd50c2]"),
                                line, QStringLiteral("[debug] Proxy map: {}")};
        const std::optional<YtDlpOutput::JsRuntimeVerdict> read = YtDlpOutput::jsRuntimeVerdict(lines);
        QCOMPARE(read.has_value(), verdict >= 0);
        if (!read)
            return;
        QCOMPARE(read->accepted, verdict == 1);
        QCOMPARE(read->said, said);
    }

    // What a failed run said, as shown and kept: yt-dlp's error first.
    void errorComesFirst_data()
    {
        // Each row gives the text kept for a failed run and how it should read after errorFirst.
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("shown");
        const QString error = QStringLiteral("[generic] Unable to download webpage: HTTP Error 404: Not Found");
        // When the error already comes first, the text is left unchanged.
        QTest::newRow("already first") << error + QStringLiteral("\nWARNING: [youtube] x: n challenge solving failed")
                                       << error + QStringLiteral("\nWARNING: [youtube] x: n challenge solving failed");
        // The "exited with status" prefix and the "ERROR: " tag are dropped, the error moves to
        // the front, and the warning follows with the leading spaces removed from its continuation
        // line.
        QTest::newRow("after yt-dlp's age warning")
            << QStringLiteral("/usr/bin/yt-dlp exited with status 1: WARNING: Your yt-dlp version (2023.03.04) is "
                              "older than 90 days!\n         It is strongly recommended to always use the latest "
                              "version.\nERROR: ") + error
            << error + QStringLiteral("\nWARNING: Your yt-dlp version (2023.03.04) is older than 90 days!\nIt is "
                                      "strongly recommended to always use the latest version.");
        // Without an error line, the text is returned as it was, prefix included.
        QTest::newRow("no error line") << QStringLiteral("ffmpeg exited with status 1: Invalid data found")
                                       << QStringLiteral("ffmpeg exited with status 1: Invalid data found");
    }
    void errorComesFirst()
    {
        QFETCH(QString, text);
        QFETCH(QString, shown);
        QCOMPARE(YtDlpOutput::errorFirst(text), shown);
    }

    // utils/_utils.py ExtractorError: the extractor, then the id, then the message.
    void sourceIsLeftOut_data()
    {
        // Each row gives a message and what remains once the bracketed extractor and, if present,
        // the id before the first colon are removed.
        QTest::addColumn<QString>("message");
        QTest::addColumn<QString>("bare");
        // A single word with no spaces before the colon is taken as the id and removed too.
        QTest::newRow("extractor and id") << QStringLiteral("[generic] age-restricted-videos: Unable to download webpage")
                                          << QStringLiteral("Unable to download webpage");
        // Here the text before the colon has spaces, so it stays as part of the message.
        QTest::newRow("extractor only") << QStringLiteral("[generic] Unable to download webpage: HTTP Error 404")
                                        << QStringLiteral("Unable to download webpage: HTTP Error 404");
        // An extractor name may itself contain a colon inside the brackets.
        QTest::newRow("tab extractor") << QStringLiteral("[youtube:tab] UCx: The channel/playlist does not exist")
                                       << QStringLiteral("The channel/playlist does not exist");
        // A message without a bracketed extractor is left whole.
        QTest::newRow("none") << QStringLiteral("unable to download video data: HTTP Error 403: Forbidden")
                              << QStringLiteral("unable to download video data: HTTP Error 403: Forbidden");
    }
    void sourceIsLeftOut()
    {
        QFETCH(QString, message);
        QFETCH(QString, bare);
        QCOMPARE(YtDlpOutput::withoutSource(message), bare);
    }

    void errorChannelKeepsMessagesWhole()
    {
        // yt-dlp starts some messages with a carriage return; on standard error only a line
        // break ends a line.
        LineChannel channel(LineChannel::Endings::newlineOnly);
        QStringList lines;
        connect(&channel, &LineChannel::line, this, [&lines](const QString &line) { lines.append(line); });
        // The carriage return inside the first message is dropped rather than ending the line, and
        // the \r of "\r\n" does not stay on "second".
        channel.write("ERROR: \r[download] Got error: [Errno 28] No space left on device\nsecond\r\n");
        // "part" has no line break yet, so it is held and joined with " two" from the next write.
        channel.write("part");
        channel.write(" two\n");
        QCOMPARE(lines, (QStringList{QStringLiteral("ERROR: [download] Got error: [Errno 28] No space left on device"),
                                     QStringLiteral("second"), QStringLiteral("part two")}));
        // Only the leading "ERROR: " is taken off; the bracketed tag after it stays part of the
        // message.
        QCOMPARE(YtDlpOutput::errorMessage(lines.first()),
                 QStringLiteral("[download] Got error: [Errno 28] No space left on device"));
    }
};

LUMORA_TEST_MAIN(YtDlpOutputTest)
#include "YtDlpOutputTest.moc"
