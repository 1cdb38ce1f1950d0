// SPDX-License-Identifier: GPL-3.0-or-later
#include "FakeTools.h"
#include "TestEnvironment.h"
#include "data/LibraryStore.h"
#include "services/DownloadManager.h"
#include "services/RateLimitRetry.h"
#include "util/ErrorLog.h"

#include <QCoro/QCoroTask>
#include <QDir>

// A download that the site rate-limits is run again by itself after a pause that grows with
// each failure in a row; the stand-in yt-dlp fails with yt-dlp's real HTTP 429 line.
class RateLimitRetryTest : public QObject
{
    Q_OBJECT

    struct Scheduled
    {
        // The pause the code under test asked for before fire should run, in milliseconds.
        qint64 delayMs;
        // The callback that would run when the pause is over. The test calls it by hand to act as
        // the timer coming due.
        std::function<void()> fire;
    };

private Q_SLOTS:
    // Covers three steps. The first 429 failure schedules 60 s. Firing that timer reruns the
    // download, which fails again and schedules 120 s. Once the download succeeds, no retry is
    // left waiting.
    void pausesGrowUntilTheDownloadWorks()
    {
        const QString base = makeTestFolder(QStringLiteral("case"));
        setErrorLogDirectory(base);
        auto store = LibraryStore::open(base + QStringLiteral("/library"));
        FakeTools tools(base + QStringLiteral("/tools"));
        tools.useMeta("{\"title\": \"Clip\", \"duration\": 10}");
        const QString downloads = base + QStringLiteral("/Downloads");
        QDir().mkpath(downloads);
        DownloadManager manager(*store, [&tools] { return tools.paths(); }, [downloads] { return downloads; },
                                base + QStringLiteral("/library/running"));
        // Sets the environment so each tool run prints the HTTP 429 line and exits with 1. Every
        // run of the download therefore ends as failed until these variables are unset.
        qputenv("FAKE_ERRLINES", tools.writeFile(QStringLiteral("429.txt"),
                                                 "ERROR: [youtube] abcdefghijk: Unable to download API page: HTTP Error "
                                                 "429: Too Many Requests (caused by <HTTPError 429: Too Many Requests>)\n")
                                     .toUtf8());
        qputenv("FAKE_EXIT", "1");

        // With a fixed clock, retryAt is exactly now plus the pause and can be compared directly.
        const QDateTime now(QDate(2026, 12, 17), QTime(3, 0), Qt::UTC);
        QList<Scheduled> timers;
        // This resume callback is what a due timer runs. Here it forwards straight to the manager
        // and returns its result.
        RateLimitRetry retry(*store, [&manager](qint64 id) { return manager.resume(id); });
        retry.setClock([now] { return now; });
        // Timers are only recorded, never started. Nothing retries on its own; a retry happens
        // only when the test calls fire.
        retry.setTimer([&timers](qint64 delayMs, std::function<void()> fire) { timers.append({delayMs, fire}); });
        // RateLimitRetry hears of each ended download through this connection. Without it, no
        // failure would ever schedule a retry.
        connect(&manager, &DownloadManager::ended, &retry, &RateLimitRetry::onEnded);

        YdlFile file(QStringLiteral("mp4"), {}, 0, 0, {}, QStringLiteral("1-1-2025"),
                     QStringLiteral("https://www.youtube.com/watch?v=abcdefghijk"), QStringLiteral("720"));
        store->addFile(file, {RootFolderId::all, RootFolderId::download});
        manager.start(file, {});
        QTRY_COMPARE(timers.size(), 1);
        QCOMPARE(store->getFile(file.id)->status, valueOf(DownloadStatus::failed));
        // First failure in a row: 60 s, the same as pauseSeconds(1).
        QCOMPARE(timers.at(0).delayMs, 60 * 1000);
        QCOMPARE(retry.retryAt(file.id), now.addSecs(60));

        timers.at(0).fire();
        // Firing the timer clears the waiting entry before the rerun has had time to fail again.
        QVERIFY(!retry.retryAt(file.id)); // running again: nothing waits
        QTRY_COMPARE(timers.size(), 2);
        QCOMPARE(timers.at(1).delayMs, 2 * 60 * 1000);
        QCOMPARE(retry.retryAt(file.id), now.addSecs(120));

        // The site lets it through again.
        qunsetenv("FAKE_ERRLINES");
        qunsetenv("FAKE_EXIT");
        // With the variables unset, this rerun succeeds.
        timers.at(1).fire();
        QTRY_COMPARE(store->getFile(file.id)->status, valueOf(DownloadStatus::successful));
        QTRY_VERIFY(!manager.isRunning(file.id));
        // A success adds no timer and leaves nothing scheduled for the file.
        QCOMPARE(timers.size(), 2);
        QVERIFY(!retry.retryAt(file.id));
        // Waits for the manager to finish stopping before the store, tools and folder it uses go
        // out of scope.
        auto ending = manager.shutdown();
        QCoro::waitFor(ending);
    }

    // Retried by hand while a retry waits: the waiting one is dropped, and the next rate limit
    // waits the doubled pause, as the row says.
    void aRetryByHandReplacesTheWaitingOne()
    {
        const QString base = makeTestFolder(QStringLiteral("case"));
        setErrorLogDirectory(base);
        auto store = LibraryStore::open(base + QStringLiteral("/library"));
        FakeTools tools(base + QStringLiteral("/tools"));
        tools.useMeta("{\"title\": \"Clip\", \"duration\": 10}");
        const QString downloads = base + QStringLiteral("/Downloads");
        QDir().mkpath(downloads);
        DownloadManager manager(*store, [&tools] { return tools.paths(); }, [downloads] { return downloads; },
                                base + QStringLiteral("/library/running"));
        qputenv("FAKE_ERRLINES", tools.writeFile(QStringLiteral("429.txt"),
                                                 "ERROR: [youtube] abcdefghijk: Unable to download API page: HTTP Error "
                                                 "429: Too Many Requests (caused by <HTTPError 429: Too Many Requests>)\n")
                                     .toUtf8());
        qputenv("FAKE_EXIT", "1");

        const QDateTime now(QDate(2026, 12, 17), QTime(3, 0), Qt::UTC);
        QList<Scheduled> timers;
        // Counts only the resumes made through the retry's callback. The resume by hand below
        // calls the manager directly and is not counted.
        int resumedByItself = 0;
        RateLimitRetry retry(*store, [&manager, &resumedByItself](qint64 id) {
            ++resumedByItself;
            return manager.resume(id);
        });
        retry.setClock([now] { return now; });
        retry.setTimer([&timers](qint64 delayMs, std::function<void()> fire) { timers.append({delayMs, fire}); });
        connect(&manager, &DownloadManager::ended, &retry, &RateLimitRetry::onEnded);

        YdlFile file(QStringLiteral("mp4"), {}, 0, 0, {}, QStringLiteral("1-1-2025"),
                     QStringLiteral("https://www.youtube.com/watch?v=abcdefghijk"), QStringLiteral("720"));
        store->addFile(file, {RootFolderId::all, RootFolderId::download});
        manager.start(file, {});
        QTRY_COMPARE(timers.size(), 1);
        QCOMPARE(retry.retryAt(file.id), now.addSecs(60));

        // R on the row, as ExplorerRowActions does it.
        retry.cancel(file.id);
        QVERIFY(!retry.retryAt(file.id));
        // The run by hand fails with 429 too. As the second failure in a row, it schedules 120 s.
        QVERIFY(manager.resume(file.id));
        QTRY_COMPARE(timers.size(), 2);
        QTRY_VERIFY(!manager.isRunning(file.id));
        QCOMPARE(timers.at(1).delayMs, 2 * 60 * 1000);
        QCOMPARE(retry.retryAt(file.id), now.addSecs(120));

        // The first timer comes due: it no longer runs anything.
        timers.at(0).fire();
        // The cancelled timer's callback ran but did not reach the resume lambda.
        QCOMPARE(resumedByItself, 0);
        QVERIFY(!manager.isRunning(file.id));
        QCOMPARE(retry.retryAt(file.id), now.addSecs(120));

        timers.at(1).fire();
        QCOMPARE(resumedByItself, 1);
        QTRY_COMPARE(timers.size(), 3);
        // Third failure in a row: the pause doubles again to 240 s.
        QCOMPARE(timers.at(2).delayMs, 4 * 60 * 1000);
        QTRY_VERIFY(!manager.isRunning(file.id));
        qunsetenv("FAKE_ERRLINES");
        qunsetenv("FAKE_EXIT");
        auto ending = manager.shutdown();
        QCoro::waitFor(ending);
    }

    // The rows follow 60 times 2 to the power of failures minus one, in seconds, capped at 3600.
    // The fifth failure gives 60 times 16, which is 960. The seventh would give 3840 and is cut to
    // 3600.
    void pauseDoublesUpToAnHour_data()
    {
        QTest::addColumn<int>("failures");
        QTest::addColumn<qint64>("seconds");
        QTest::newRow("first") << 1 << qint64(60);
        QTest::newRow("second") << 2 << qint64(120);
        QTest::newRow("fifth") << 5 << qint64(960);
        QTest::newRow("seventh: capped") << 7 << qint64(3600);
        QTest::newRow("many") << 40 << qint64(3600);
    }
    void pauseDoublesUpToAnHour()
    {
        QFETCH(int, failures);
        QFETCH(qint64, seconds);
        QCOMPARE(RateLimitRetry::pauseSeconds(failures), seconds);
    }
};

LUMORA_TEST_MAIN(RateLimitRetryTest)
#include "RateLimitRetryTest.moc"
