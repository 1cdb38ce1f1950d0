// SPDX-License-Identifier: GPL-3.0-or-later
#include "TestEnvironment.h"
#include "shell/TimeWindow.h"

// Which part of the media a download keeps, from the options and the media's length.
class TimeWindowTest : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    // Each row gives the two use flags, the two time texts and the media length in seconds, then
    // the window expected from them; a media length of 0 stands for a media of unknown length. A
    // true flag means the window runs from the media's own start or to its own end.
    void window_data()
    {
        QTest::addColumn<bool>("useStart");
        QTest::addColumn<QString>("start");
        QTest::addColumn<bool>("useEnd");
        QTest::addColumn<QString>("end");
        QTest::addColumn<qint64>("media");
        QTest::addColumn<qint64>("expectedStart");
        QTest::addColumn<qint64>("expectedEnd"); // -1: to the end of a media of unknown length
        QTest::addColumn<bool>("valid");
        const QString zero = QStringLiteral("00:00:00");
        // With both flags true, the time texts are not used, so the window covers the media from 0
        // to its full 600 seconds.
        QTest::newRow("whole") << true << zero << true << zero << qint64(600) << qint64(0) << qint64(600) << true;
        // The times are read as hours:minutes:seconds: 00:01:30 gives 90 and 00:02:00 gives 120, a
        // 30-second window.
        QTest::newRow("part") << false << QStringLiteral("00:01:30") << false << QStringLiteral("00:02:00")
                              << qint64(600) << qint64(90) << qint64(120) << true;
        // An end of 3600 seconds lies past the 600-second media, so it is held to 600.
        QTest::newRow("end past the media") << true << zero << false << QStringLiteral("01:00:00") << qint64(600)
                                            << qint64(0) << qint64(600) << true;
        // An end time of zero does not make the window empty; it stands for the media's end.
        QTest::newRow("end of zero is the end") << false << QStringLiteral("00:00:10") << false << zero
                                                << qint64(600) << qint64(10) << qint64(600) << true;
        // A start of 600 equals the media's length, so the window from 600 to 600 is empty and is
        // not valid.
        QTest::newRow("start at the end") << false << QStringLiteral("00:10:00") << true << zero << qint64(600)
                                          << qint64(600) << qint64(600) << false;
        // Reversed times are kept as read, 6 and 3, and are not swapped; the window is only marked
        // invalid.
        QTest::newRow("reversed") << false << QStringLiteral("00:00:06") << false << QStringLiteral("00:00:03")
                                  << qint64(600) << qint64(6) << qint64(3) << false;
        // With an unknown length and no end time, the window has no end at all.
        QTest::newRow("unknown length, whole") << true << zero << true << zero << qint64(0) << qint64(0)
                                               << qint64(-1) << true;
        // With an unknown length, an explicit end of 20 seconds is kept as it is, since there is
        // no length to hold it to.
        QTest::newRow("unknown length, end") << true << zero << false << QStringLiteral("00:00:20") << qint64(0)
                                             << qint64(0) << qint64(20) << true;
        QTest::newRow("unused times are never read")
            << true << QStringLiteral("garbage") << true << QStringLiteral("99999999999999999999:00:00")
            << qint64(600) << qint64(0) << qint64(600) << true;
        // A start that cannot be read as three parts falls back to 0 and does not make the window
        // invalid.
        QTest::newRow("unreadable start counts as the start")
            << false << QStringLiteral("1:2") << false << QStringLiteral("00:00:20") << qint64(600) << qint64(0)
            << qint64(20) << true;
        // An hour too large for a 64-bit count is treated like an end past the media, so it
        // becomes the media's 600 seconds.
        QTest::newRow("a 20-digit hour counts as the end")
            << false << QStringLiteral("00:00:05") << false << QStringLiteral("99999999999999999999:00:00")
            << qint64(600) << qint64(5) << qint64(600) << true;
    }
    void window()
    {
        QFETCH(bool, useStart);
        QFETCH(QString, start);
        QFETCH(bool, useEnd);
        QFETCH(QString, end);
        QFETCH(qint64, media);
        QFETCH(qint64, expectedStart);
        QFETCH(qint64, expectedEnd);
        QFETCH(bool, valid);
        // Only the four time fields are set; all other download options keep their defaults.
        const SettingDownloadMapper options =
            SettingDownloadMapper{}.set({.endTime = end, .startTime = start, .useEndTime = useEnd, .useStartTime = useStart});
        const TimeWindow window = TimeWindow::of(options, media);
        QCOMPARE(window.start, expectedStart);
        // The -1 marker in the data means that no end is expected.
        QCOMPARE(window.end, expectedEnd < 0 ? std::nullopt : std::optional<qint64>(expectedEnd));
        QCOMPARE(window.isValid(), valid);
        // The length is checked only when the window is valid and its end is known; for the "part"
        // row it is 120 - 90 = 30.
        if (valid && expectedEnd >= 0)
            QCOMPARE(window.length(), std::optional<qint64>(expectedEnd - expectedStart));
        // Cutting the end is expected only when there is an end and either the length is unknown
        // or the end comes before it: "part" cuts (120 < 600), "whole" does not (600 is not below
        // 600), and "unknown length, end" cuts.
        QCOMPARE(window.cutsEnd(media), window.end && (media == 0 || *window.end < media));
    }
};

LUMORA_TEST_MAIN(TimeWindowTest)
#include "TimeWindowTest.moc"
