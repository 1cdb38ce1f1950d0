// SPDX-License-Identifier: GPL-3.0-or-later
// SubRip files cut with their media: the cues inside the window kept, clipped and moved.
#include "TestEnvironment.h"
#include "shell/SrtCut.h"

namespace {
// Lines end in CRLF, a block without a timing line sits between cues 3 and 4, and cue 4 lies past
// the hour. Together these let the rows check dropping, clipping and hour handling.
const QString kSample = QStringLiteral("\xef\xbb\xbf"
                                       "1\r\n00:00:00,500 --> 00:00:02,000\r\nHello from the start\r\n\r\n"
                                       "2\r\n00:00:02,500 --> 00:00:04,000\r\nAcross the start\r\ntwo lines\r\n\r\n"
                                       "3\r\n00:00:05,000 --> 00:00:06,000\r\nInside\r\n\r\n"
                                       "not a cue\r\n\r\n"
                                       "4\r\n01:00:06,000 --> 01:00:08,250\r\nAcross the end\r\n");
}

// Lets the end column hold no value, which the rows use for a window that runs to the end of the
// media.
Q_DECLARE_METATYPE(std::optional<qint64>)

class SrtCutTest : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    // Start and end are whole seconds on the source timeline. The output uses LF endings, a blank
    // line after each cue and numbers counted from 1.
    void cut_data()
    {
        QTest::addColumn<qint64>("start");
        QTest::addColumn<std::optional<qint64>>("end");
        QTest::addColumn<QString>("expected");
        QTest::newRow("whole media: numbered again, malformed block left out")
            << qint64(0) << std::optional<qint64>()
            << QStringLiteral("1\n00:00:00,500 --> 00:00:02,000\nHello from the start\n\n"
                              "2\n00:00:02,500 --> 00:00:04,000\nAcross the start\ntwo lines\n\n"
                              "3\n00:00:05,000 --> 00:00:06,000\nInside\n\n"
                              "4\n01:00:06,000 --> 01:00:08,250\nAcross the end\n\n");
        // Cue 1 (0.5–2.0 s) ends before 3 s and is dropped. Cue 2 (2.5–4.0) is clipped to 3.0–4.0
        // and then shifted back 3 s to 0–1. Cue 4 at 3606–3608.25 becomes 3603–3605.25.
        QTest::newRow("from 3 s: shifted, the cue over the edge clipped")
            << qint64(3) << std::optional<qint64>()
            << QStringLiteral("1\n00:00:00,000 --> 00:00:01,000\nAcross the start\ntwo lines\n\n"
                              "2\n00:00:02,000 --> 00:00:03,000\nInside\n\n"
                              "3\n01:00:03,000 --> 01:00:05,250\nAcross the end\n\n");
        // The end is measured on the source: cue 4 is clipped at 3607 s, which reads 01:00:04,000
        // after the 3 s shift.
        QTest::newRow("from 3 s to 1 h 7 s")
            << qint64(3) << std::optional<qint64>(3607)
            << QStringLiteral("1\n00:00:00,000 --> 00:00:01,000\nAcross the start\ntwo lines\n\n"
                              "2\n00:00:02,000 --> 00:00:03,000\nInside\n\n"
                              "3\n01:00:03,000 --> 01:00:04,000\nAcross the end\n\n");
        // No cue overlaps 10–20 s, so the result is an empty string with no number or blank line.
        QTest::newRow("a window without cues") << qint64(10) << std::optional<qint64>(20) << QString();
    }
    void cut()
    {
        QFETCH(qint64, start);
        QFETCH(std::optional<qint64>, end);
        QFETCH(QString, expected);
        QCOMPARE(SrtCut::cut(kSample, start, end), expected);
    }
};

LUMORA_TEST_MAIN(SrtCutTest)
#include "SrtCutTest.moc"
