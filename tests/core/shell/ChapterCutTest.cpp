// SPDX-License-Identifier: GPL-3.0-or-later
#include "TestEnvironment.h"
#include "shell/ChapterCut.h"

// Registered so TimeWindow and QList<Chapter> can be used as QTest data columns.
Q_DECLARE_METATYPE(TimeWindow)
Q_DECLARE_METATYPE(QList<Chapter>)

// The chapters a cut keeps, and the file they go to ffmpeg in.
class ChapterCutTest : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    // Each row cuts the same three chapters with a window of start and optional end in seconds.
    // Kept chapters are clipped to the window and shifted so the window start becomes 0.
    void keptPart_data()
    {
        QTest::addColumn<TimeWindow>("window");
        QTest::addColumn<QList<Chapter>>("expected");
        // 0-5 One, 5-12 Two, 12-20 Three.
        QTest::newRow("whole media: as they are")
            << TimeWindow{0, std::nullopt}
            << QList<Chapter>{{0, 5, QStringLiteral("One")}, {5, 12, QStringLiteral("Two")}, {12, 20, QStringLiteral("Three")}};
        // With a start of 6, Two (5 to 12) is clipped to 6 to 12 and shifted to 0 to 6. Three (12
        // to 20) becomes 6 to 14.
        QTest::newRow("start inside the second: first dropped, second clipped, all shifted")
            << TimeWindow{6, std::nullopt}
            << QList<Chapter>{{0, 6, QStringLiteral("Two")}, {6, 14, QStringLiteral("Three")}};
        QTest::newRow("end inside the second: third dropped, second clipped")
            << TimeWindow{0, 8} << QList<Chapter>{{0, 5, QStringLiteral("One")}, {5, 8, QStringLiteral("Two")}};
        // Window 6 to 10 lies inside Two, which becomes 0 to 4.
        QTest::newRow("window inside one chapter") << TimeWindow{6, 10} << QList<Chapter>{{0, 4, QStringLiteral("Two")}};
        // One ends at 5 and Three starts at 12. Chapters that only touch the window's edge are
        // dropped, leaving Two shifted to 0 to 7.
        QTest::newRow("window on chapter borders: neighbours touching it dropped")
            << TimeWindow{5, 12} << QList<Chapter>{{0, 7, QStringLiteral("Two")}};
        // A window that starts where the last chapter ends keeps nothing.
        QTest::newRow("window past the chapters") << TimeWindow{20, 25} << QList<Chapter>{};
    }
    void keptPart()
    {
        QFETCH(TimeWindow, window);
        QFETCH(QList<Chapter>, expected);
        const QList<Chapter> chapters{
            {0, 5, QStringLiteral("One")}, {5, 12, QStringLiteral("Two")}, {12, 20, QStringLiteral("Three")}};
        QCOMPARE(ChapterCut::keptPart(chapters, window), expected);
    }

    // The chapters yt-dlp wrote after marking or removing segments: those of its last report
    // line, in the seconds of the file it wrote.
    void fromSponsorBlockReport_data()
    {
        QTest::addColumn<QString>("report");
        QTest::addColumn<QList<Chapter>>("expected");
        QTest::newRow("marked segments among the chapters")
            << QStringLiteral(R"({"duration": 10, "sponsorblock_chapters": [], "chapters": [{"start_time": 0, "end_time": 2, "title": "A"},)"
                              R"( {"start_time": 2, "end_time": 4, "title": "[SponsorBlock]: Sponsor"}, {"start_time": 4, "end_time": 10, "title": "A"}]})")
            << QList<Chapter>{{0, 2, QStringLiteral("A")}, {2, 4, QStringLiteral("[SponsorBlock]: Sponsor")}, {4, 10, QStringLiteral("A")}};
        // Two report lines are given. Only the chapters of the last line are returned.
        QTest::newRow("an earlier try's line before: the last counts")
            << QStringLiteral("{\"chapters\": [{\"start_time\": 0, \"end_time\": 9, \"title\": \"Old\"}]}\n"
                              "{\"chapters\": [{\"start_time\": 0, \"end_time\": 7, \"title\": \"New\"}]}\n")
            << QList<Chapter>{{0, 7, QStringLiteral("New")}};
        QTest::newRow("no chapters") << QStringLiteral(R"({"duration": 10, "chapters": null})") << QList<Chapter>{};
        // An empty report gives an empty list rather than an error.
        QTest::newRow("no report") << QString() << QList<Chapter>{};
    }
    void fromSponsorBlockReport()
    {
        QFETCH(QString, report);
        QFETCH(QList<Chapter>, expected);
        QCOMPARE(ChapterCut::fromSponsorBlockReport(report), expected);
    }

    void fromInfoJson_data()
    {
        QTest::addColumn<QString>("json");
        QTest::addColumn<QList<Chapter>>("expected");
        QTest::newRow("yt-dlp's list")
            << QStringLiteral(R"({"title": "x", "chapters": [{"start_time": 0.0, "end_time": 2.5, "title": "Intro"},
                                 {"start_time": 2.5, "end_time": 9, "title": "Song"}]})")
            << QList<Chapter>{{0, 2.5, QStringLiteral("Intro")}, {2.5, 9, QStringLiteral("Song")}};
        // A chapter with no title keeps its times and gets a null QString.
        QTest::newRow("untitled chapter") << QStringLiteral(R"({"chapters": [{"start_time": 1, "end_time": 2}]})")
                                          << QList<Chapter>{{1, 2, QString()}};
        QTest::newRow("none") << QStringLiteral(R"({"title": "x", "chapters": null})") << QList<Chapter>{};
        // One entry without an end time empties the whole list; the complete entries are not kept
        // either.
        QTest::newRow("a chapter without an end: none at all")
            << QStringLiteral(R"({"chapters": [{"start_time": 0, "end_time": 2}, {"start_time": 2}]})") << QList<Chapter>{};
        // Input that cannot be parsed gives an empty list rather than throwing.
        QTest::newRow("not JSON") << QStringLiteral("{broken") << QList<Chapter>{};
    }
    void fromInfoJson()
    {
        QFETCH(QString, json);
        QFETCH(QList<Chapter>, expected);
        QCOMPARE(ChapterCut::fromInfoJson(json), expected);
    }

    // Times are written in milliseconds under TIMEBASE 1/1000 and rounded, so 1.2345 s becomes
    // 1235. Each =, ;, # and backslash in a title gets a backslash in front. An empty title writes
    // no title line.
    void ffmetadataEscapesWhatFfmpegReadsSpecially()
    {
        QCOMPARE(ChapterCut::ffmetadata({{0, 1.2345, QStringLiteral("a=b;c#d\\e")}, {1.2345, 7, QString()}}),
                 QStringLiteral(";FFMETADATA1\n"
                                "[CHAPTER]\nTIMEBASE=1/1000\nSTART=0\nEND=1235\ntitle=a\\=b\\;c\\#d\\\\e\n"
                                "[CHAPTER]\nTIMEBASE=1/1000\nSTART=1235\nEND=7000\n"));
        // With no chapters, the output is only the header line.
        QCOMPARE(ChapterCut::ffmetadata({}), QStringLiteral(";FFMETADATA1\n"));
    }
};

LUMORA_TEST_MAIN(ChapterCutTest)
#include "ChapterCutTest.moc"
