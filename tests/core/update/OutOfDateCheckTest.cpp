// SPDX-License-Identifier: GPL-3.0-or-later
#include "TestEnvironment.h"
#include "update/OutOfDateCheck.h"

// The tool check asked for by out-of-date failures: at most once an hour, whichever process
// (here: which of two instances on one resource folder) asks.
class OutOfDateCheckTest : public QObject
{
    Q_OBJECT

    const QString outOfDate = QStringLiteral(
        "[youtube] abcdefghijk: Unable to extract yt initial data; please report this issue on  "
        "https://github.com/yt-dlp/yt-dlp/issues?q= , filling out the appropriate issue template. Confirm you are on "
        "the latest version using  yt-dlp -U");

private Q_SLOTS:
    // Two OutOfDateCheck objects use one resource folder and one clock the test controls, so the
    // hour is shared through the folder rather than kept per object. The first failure runs the
    // check. At 59 minutes neither instance runs it, whichever one asks. At exactly 60 minutes the
    // other instance runs it, so a full hour is enough.
    void checksAtMostOnceAnHourAcrossInstances()
    {
        const QString resources = makeTestFolder(QStringLiteral("resources"));
        const QDateTime start(QDate(2026, 12, 17), QTime(3, 0), Qt::UTC);
        QDateTime now = start;
        int windowChecks = 0;
        int commandChecks = 0;
        // Each callback counts its own calls and returns true, which tells onFailure that the
        // check ran.
        OutOfDateCheck window(resources, [&windowChecks] { ++windowChecks; return true; });
        OutOfDateCheck command(resources, [&commandChecks] { ++commandChecks; return true; });
        window.setClock([&now] { return now; });
        command.setClock([&now] { return now; });

        QVERIFY(window.onFailure(outOfDate));
        // lastCheck reports the clock's time at the moment the check ran.
        QCOMPARE(window.lastCheck(), start);
        now = start.addSecs(59 * 60);
        QVERIFY(!command.onFailure(outOfDate));
        QVERIFY(!window.onFailure(outOfDate));
        now = start.addSecs(60 * 60);
        QVERIFY(command.onFailure(outOfDate));
        // Each instance ran exactly one check: the window at the start and the command at the
        // hour.
        QCOMPARE(windowChecks, 1);
        QCOMPARE(commandChecks, 1);
        // The window reads the time that the command's check recorded, which shows the record is
        // shared between instances.
        QCOMPARE(window.lastCheck(), now);
    }

    // With automatic updates off no check runs, and none is remembered: turning them on lets
    // the next failure check at once.
    void aCheckThatDidNotRunIsNotRemembered()
    {
        const QString resources = makeTestFolder(QStringLiteral("resources"));
        const QDateTime start(QDate(2026, 12, 17), QTime(3, 0), Qt::UTC);
        QDateTime now = start;
        bool updatesOn = false;
        int checks = 0;
        // The callback returns false while updates are off. That is how the test tells onFailure
        // the check did not run.
        OutOfDateCheck check(resources, [&] {
            if (!updatesOn)
                return false;
            ++checks;
            return true;
        });
        check.setClock([&now] { return now; });

        // A false result from the callback comes back from onFailure, and neither the in-memory
        // time nor the file in the resource folder is written.
        QVERIFY(!check.onFailure(outOfDate));
        QVERIFY(!check.lastCheck().isValid());
        QVERIFY(!QFile::exists(resources + QLatin1Char('/') + OutOfDateCheck::fileName()));
        // Five minutes is well inside the hour, so this failure can only run a check because the
        // first one left no record.
        now = start.addSecs(5 * 60);
        updatesOn = true;
        QVERIFY(check.onFailure(outOfDate));
        QCOMPARE(checks, 1);
        QCOMPARE(check.lastCheck(), now);
    }

    // Each row pairs an error text with whether it must lead to a check. Of these texts, only the
    // missing-runtime one asks for a check; rate limits and a full disk do not.
    void otherFailuresAskForNoCheck_data()
    {
        QTest::addColumn<QString>("error");
        QTest::addColumn<bool>("checks");
        QTest::newRow("no runtime") << QStringLiteral(
            "Requested format is not available\nWARNING: [youtube] No supported JavaScript runtime could be found.")
                                    << true;
        QTest::newRow("rate limit") << QStringLiteral("[youtube] x: Unable to download API page: HTTP Error 429: Too "
                                                      "Many Requests")
                                    << false;
        QTest::newRow("disk full") << QStringLiteral("unable to write data: [Errno 28] No space left on device")
                                   << false;
    }
    void otherFailuresAskForNoCheck()
    {
        QFETCH(QString, error);
        QFETCH(bool, checks);
        int count = 0;
        OutOfDateCheck check(makeTestFolder(QStringLiteral("resources")), [&count] { ++count; return true; });
        // onFailure's result must match the expected answer, and the counter shows the callback
        // ran once for a check and never otherwise.
        QCOMPARE(check.onFailure(error), checks);
        QCOMPARE(count, checks ? 1 : 0);
    }
};

LUMORA_TEST_MAIN(OutOfDateCheckTest)
#include "OutOfDateCheckTest.moc"
