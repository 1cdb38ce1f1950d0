// SPDX-License-Identifier: GPL-3.0-or-later
#include "TestEnvironment.h"
#include "util/FormatError.h"
#include "util/TimeUtils.h"

class TimeUtilsTest : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    // Parts are read from the right as seconds, minutes and hours, so one to three colon-separated
    // integers work: 01:02:03 is 3600 + 120 + 3 = 3723, and "90" and "01:30" both give 90.
    void timeToSeconds_data()
    {
        QTest::addColumn<QString>("time");
        QTest::addColumn<qint64>("seconds");
        QTest::newRow("hours, minutes, seconds") << QStringLiteral("01:02:03") << qint64(3723);
        QTest::newRow("seconds only") << QStringLiteral("90") << qint64(90);
        QTest::newRow("minutes and seconds") << QStringLiteral("01:30") << qint64(90);
        QTest::newRow("zero") << QStringLiteral("00:00:00") << qint64(0);
        // Hours are not capped at 23: 100 hours is 100 × 3600 = 360000.
        QTest::newRow("three-digit hours") << QStringLiteral("100:00:00") << qint64(360000);
        // Each part is parsed as a signed integer, so +1:-1:00 gives 3600 − 60 + 0 = 3540.
        QTest::newRow("signed parts") << QStringLiteral("+1:-1:00") << qint64(3540);
    }
    void timeToSeconds()
    {
        QFETCH(QString, time);
        QFETCH(qint64, seconds);
        QCOMPARE(::timeToSeconds(time), seconds);
    }

    // More than three parts throws FormatError, and its message repeats the rejected input.
    void timeToSecondsRejectsFourParts()
    {
        try {
            ::timeToSeconds(QStringLiteral("01:02:03:04"));
            // Reached only when timeToSeconds returns instead of throwing.
            QFAIL("four parts must fail");
        } catch (const FormatError &error) {
            QCOMPARE(QString::fromUtf8(error.what()), QStringLiteral("Invalid time format: 01:02:03:04"));
        }
    }

    // Every part must be a whole integer: letters, a decimal point, an empty part between colons
    // and empty text all throw.
    void timeToSecondsRejectsNonIntegerParts_data()
    {
        QTest::addColumn<QString>("time");
        QTest::newRow("letters") << QStringLiteral("01:aa:03");
        QTest::newRow("fraction") << QStringLiteral("1.5");
        QTest::newRow("empty part") << QStringLiteral("01::03");
        QTest::newRow("empty text") << QString();
    }
    void timeToSecondsRejectsNonIntegerParts()
    {
        QFETCH(QString, time);
        QVERIFY_THROWS_EXCEPTION(FormatError, ::timeToSeconds(time));
    }

    // Every part is padded to two digits, and hours widen when needed (360000 / 3600 = 100); for
    // −1 the hours truncate to 0 and the remainder is 3599, which is 59 minutes and 59 seconds.
    void secondsToHMS_data()
    {
        QTest::addColumn<qint64>("seconds");
        QTest::addColumn<QString>("text");
        QTest::newRow("3723") << qint64(3723) << QStringLiteral("01:02:03");
        QTest::newRow("zero") << qint64(0) << QStringLiteral("00:00:00");
        QTest::newRow("one hundred hours") << qint64(360000) << QStringLiteral("100:00:00");
        // 10 × 3600 + 59 × 60 + 10 = 39550 seconds, which turns back into 10:59:10.
        QTest::newRow("two-digit parts") << qint64(10 * 3600 + 59 * 60 + 10) << QStringLiteral("10:59:10");
        // Hours truncate towards zero, the remainder stays non-negative.
        QTest::newRow("negative") << qint64(-1) << QStringLiteral("00:59:59");
    }
    void secondsToHMS()
    {
        QFETCH(qint64, seconds);
        QFETCH(QString, text);
        QCOMPARE(::secondsToHMS(seconds), text);
    }

    // Every part is padded to two digits, and the hour part is dropped only when it is zero;
    // minutes stay even when zero, as in 00:07.
    void shortenTimeFormat_data()
    {
        QTest::addColumn<QString>("time");
        QTest::addColumn<QString>("shortened");
        QTest::newRow("seconds only") << QStringLiteral("00:00:07") << QStringLiteral("00:07");
        QTest::newRow("minutes") << QStringLiteral("00:03:05") << QStringLiteral("03:05");
        QTest::newRow("hours kept") << QStringLiteral("01:02:03") << QStringLiteral("01:02:03");
        QTest::newRow("parts padded") << QStringLiteral("1:2:3") << QStringLiteral("01:02:03");
        QTest::newRow("long hours") << QStringLiteral("100:00:00") << QStringLiteral("100:00:00");
    }
    void shortenTimeFormat()
    {
        QFETCH(QString, time);
        QFETCH(QString, shortened);
        QCOMPARE(::shortenTimeFormat(time), shortened);
    }

    // Exactly three numeric parts are required, unlike timeToSeconds, which accepts two.
    void shortenTimeFormatNeedsThreeParts()
    {
        QVERIFY_THROWS_EXCEPTION(FormatError, ::shortenTimeFormat(QStringLiteral("03:05")));
        QVERIFY_THROWS_EXCEPTION(FormatError, ::shortenTimeFormat(QStringLiteral("00:xx:05")));
    }

    // Only the date is kept, as day-month-year without leading zeros; the time, any fraction of a
    // second and either a space or T between date and time are accepted.
    void formatDateString_data()
    {
        QTest::addColumn<QString>("dateTime");
        QTest::addColumn<QString>("date");
        QTest::newRow("with microseconds") << QStringLiteral("2024-03-05 14:07:09.123456") << QStringLiteral("5-3-2024");
        QTest::newRow("without fraction") << QStringLiteral("2023-12-31 23:59:59") << QStringLiteral("31-12-2023");
        QTest::newRow("with T") << QStringLiteral("2024-11-20T00:00:00.000") << QStringLiteral("20-11-2024");
    }
    void formatDateString()
    {
        QFETCH(QString, dateTime);
        QFETCH(QString, date);
        QCOMPARE(::formatDateString(dateTime), date);
    }

    // The year must come first, the date and time must both exist on the calendar and clock, and
    // nothing may follow the time.
    void formatDateStringRejectsMalformedText_data()
    {
        QTest::addColumn<QString>("dateTime");
        QTest::newRow("empty") << QString();
        QTest::newRow("day first") << QStringLiteral("05-03-2024 14:07:09");
        QTest::newRow("impossible day") << QStringLiteral("2024-02-30 10:00:00");
        // Hour 24 is rejected, so hours run from 0 to 23 here, unlike the durations above.
        QTest::newRow("impossible hour") << QStringLiteral("2024-03-05 24:00:00");
        QTest::newRow("trailing text") << QStringLiteral("2024-03-05 14:07:09 x");
    }
    void formatDateStringRejectsMalformedText()
    {
        QFETCH(QString, dateTime);
        QVERIFY_THROWS_EXCEPTION(FormatError, ::formatDateString(dateTime));
    }

    // This is the same day-month-year form that appears in the error log file names, such as
    // log_error_5-3-2024.txt.
    void dateTextHasNoLeadingZeros()
    {
        QCOMPARE(::dateText(QDate(2024, 3, 5)), QStringLiteral("5-3-2024"));
        QCOMPARE(::dateText(QDate(2023, 11, 25)), QStringLiteral("25-11-2023"));
    }

    // Only a strictly earlier start is true: equal times give false, and hours past 23 are
    // accepted.
    void isStartTimeBeforeEndTime_data()
    {
        QTest::addColumn<QString>("start");
        QTest::addColumn<QString>("end");
        QTest::addColumn<bool>("before");
        QTest::newRow("earlier") << QStringLiteral("00:00:05") << QStringLiteral("00:00:10") << true;
        QTest::newRow("equal") << QStringLiteral("00:01:00") << QStringLiteral("00:01:00") << false;
        QTest::newRow("later") << QStringLiteral("01:00:00") << QStringLiteral("00:59:59") << false;
        QTest::newRow("across an hour") << QStringLiteral("00:59:59") << QStringLiteral("01:00:00") << true;
        QTest::newRow("hours past a day") << QStringLiteral("23:59:59") << QStringLiteral("30:00:00") << true;
    }
    void isStartTimeBeforeEndTime()
    {
        QFETCH(QString, start);
        QFETCH(QString, end);
        QFETCH(bool, before);
        QCOMPARE(::isStartTimeBeforeEndTime(start, end), before);
    }

    // Both times must be in full two-digit hh:mm:ss form, so 0:0:5 throws, and a malformed end
    // throws as well.
    void isStartTimeBeforeEndTimeRejectsMalformedText()
    {
        QVERIFY_THROWS_EXCEPTION(FormatError,
                                 ::isStartTimeBeforeEndTime(QStringLiteral("0:0:5"), QStringLiteral("00:00:10")));
        QVERIFY_THROWS_EXCEPTION(FormatError,
                                 ::isStartTimeBeforeEndTime(QStringLiteral("00:00:05"), QStringLiteral("ab:cd:ef")));
    }
};

LUMORA_TEST_MAIN(TimeUtilsTest)
#include "TimeUtilsTest.moc"
