// SPDX-License-Identifier: GPL-3.0-or-later
#include "shell/MediaCheck.h"
#include "shell/RemovedSegments.h"

#include <QTest>

Q_DECLARE_METATYPE(TimeWindow)

// What yt-dlp cut out of a media (its report after SponsorBlock removal), the window moved onto
// the shorter media, and the product check against that shorter length.
namespace {
using Span = RemovedSegments::Span;

// yt-dlp's report line: the duration after its cut and the segments it found.
QString report(double duration, const QString &chapters)
{
    // Each call yields one newline-terminated JSON object, so joining two calls makes a two-line
    // report; an empty chapters string gives an empty array.
    return QStringLiteral("{\"duration\": %1, \"sponsorblock_chapters\": [%2]}\n").arg(duration).arg(chapters);
}

// One segment object in the report's shape: its category, and its start and end in seconds.
QString chapter(const char *category, double start, double end)
{
    return QStringLiteral("{\"start_time\": %1, \"end_time\": %2, \"category\": \"%3\", \"type\": \"skip\"}")
        .arg(start)
        .arg(end)
        .arg(QLatin1String(category));
}

// The categories treated as cut; a chapter of any other category, such as "intro" below, is
// reported but not subtracted.
const QStringList kRemoved{QStringLiteral("sponsor"), QStringLiteral("selfpromo")};
} // namespace

class RemovedSegmentsTest : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void fromReport_data()
    {
        QTest::addColumn<QString>("reportText");
        QTest::addColumn<qint64>("mediaLength");
        QTest::addColumn<QList<Span>>("expected");

        const QString two = chapter("sponsor", 2, 4) + QLatin1Char(',') + chapter("selfpromo", 6, 7);
        // The 10 s media loses 2–4 and 6–7, 3 s in all. The report's duration 7 equals 10 − 3, so
        // both spans are taken.
        QTest::newRow("two segments cut") << report(7, two) << qint64(10) << QList<Span>{{2, 4}, {6, 7}};
        // Only the sponsor chapter is in kRemoved: 10 − 2 = 8 matches the reported duration, and
        // the intro span 0–1 stays out.
        QTest::newRow("a marked category is not cut")
            << report(8, chapter("sponsor", 2, 4) + QLatin1Char(',') + chapter("intro", 0, 1)) << qint64(10)
            << QList<Span>{{2, 4}};
        // 2–5 and 4–6 join into 2–6, which removes 4 s, and 10 − 4 = 6 is the reported duration.
        QTest::newRow("overlapping segments count once")
            << report(6, chapter("sponsor", 2, 5) + QLatin1Char(',') + chapter("selfpromo", 4, 6)) << qint64(10)
            << QList<Span>{{2, 6}};
        // The first line claims a cut of 0–7 down to 3 s; the expected spans come from the second
        // line alone.
        QTest::newRow("the last line counts") << (report(3, chapter("sponsor", 0, 7)) + report(7, two)) << qint64(10)
                                              << QList<Span>{{2, 4}, {6, 7}};
        // The report still lists both chapters, but a duration equal to the media length yields no
        // spans.
        QTest::newRow("duration unchanged: yt-dlp did not cut") << report(10, two) << qint64(10) << QList<Span>{};
        QTest::newRow("no segments found") << report(10, QString()) << qint64(10) << QList<Span>{};
        // An empty report, a non-JSON line and a null chapters field each give no spans rather
        // than an error.
        QTest::newRow("no report") << QString() << qint64(10) << QList<Span>{};
        QTest::newRow("not JSON") << QStringLiteral("NA\n") << qint64(10) << QList<Span>{};
        QTest::newRow("no segments field (not YouTube)")
            << QStringLiteral("{\"duration\": 10, \"sponsorblock_chapters\": null}") << qint64(10) << QList<Span>{};
    }

    void fromReport()
    {
        QFETCH(QString, reportText);
        QFETCH(qint64, mediaLength);
        QFETCH(QList<Span>, expected);
        // mediaLength is the uncut length that the report's duration is compared with.
        QCOMPARE(RemovedSegments::fromReport(reportText, kRemoved, mediaLength).spans(), expected);
    }

    void window_data()
    {
        QTest::addColumn<TimeWindow>("window");
        QTest::addColumn<TimeWindow>("mapped");
        QTest::addColumn<qint64>("length");

        // Removed: 2–4 and 6–7 of a 10 s media, which becomes 7 s long.
        QTest::newRow("the whole media") << TimeWindow{0, 10} << TimeWindow{0, 7} << qint64(7);
        // Start 1 lies before both cuts and stays. End 8 lies after both, so it moves back by 2 +
        // 1 = 3 to 5, giving a length of 4.
        QTest::newRow("a window around both") << TimeWindow{1, 8} << TimeWindow{1, 5} << qint64(4);
        QTest::newRow("a window after both") << TimeWindow{8, 10} << TimeWindow{5, 7} << qint64(2);
        // A start inside 2–4 moves to where that cut begins, 2; end 9 moves back 3 s to 6.
        QTest::newRow("a start inside a segment") << TimeWindow{3, 9} << TimeWindow{2, 6} << qint64(4);
        // With no end, the mapped window has no end either, and length() is empty, read here as
        // -1.
        QTest::newRow("unknown end") << TimeWindow{5, std::nullopt} << TimeWindow{3, std::nullopt} << qint64(-1);
    }

    void window()
    {
        QFETCH(TimeWindow, window);
        QFETCH(TimeWindow, mapped);
        QFETCH(qint64, length);
        // The spans are given out of order, yet the expected results are those of 2–4 followed by
        // 6–7.
        const RemovedSegments removed({{6, 7}, {2, 4}});
        QCOMPARE(removed.map(window), mapped);
        QCOMPARE(removed.map(window).length().value_or(-1), length);
        // shortened subtracts the 3 removed seconds from 10; a zero length stays 0 instead of
        // going below it.
        QCOMPARE(removed.shortened(10), qint64(7));
        QCOMPARE(removed.shortened(0), qint64(0));
    }

    void windowWhollyRemovedIsInvalid()
    {
        const RemovedSegments removed({{2, 6}});
        // 3–5 lies entirely inside the cut 2–6, so nothing of the window is left on the shorter
        // media.
        QVERIFY(!removed.map(TimeWindow{3, 5}).isValid());
    }

    // The product check measures the cut media against the shorter length: the 7 s file yt-dlp
    // left passes, an uncut 10 s one does not.
    void productCheckAllowsForTheCut()
    {
        const RemovedSegments removed = RemovedSegments::fromReport(
            report(7, chapter("sponsor", 2, 4) + QLatin1Char(',') + chapter("selfpromo", 6, 7)), kRemoved, 10);
        // The whole 10 s window maps to 7 s, the length the check should expect.
        const std::optional<qint64> expected = removed.map(TimeWindow{0, 10}).length();
        QCOMPARE(expected, std::optional<qint64>(7));
        // A measured 7.02 s against the expected 7 s gives no problem, so a small overshoot is
        // allowed.
        QCOMPARE(MediaCheck::problem(true, 1000, true, 7.02, expected), std::nullopt);
        // The uncut 10 s result fails against 7, and the next line shows the cut 7.02 s result
        // failing against the unadjusted 10.
        QVERIFY(MediaCheck::problem(true, 1000, true, 10.0, expected).has_value());
        QVERIFY(MediaCheck::problem(true, 1000, true, 7.02, qint64(10)).has_value());
    }
};

QTEST_GUILESS_MAIN(RemovedSegmentsTest)
#include "RemovedSegmentsTest.moc"
