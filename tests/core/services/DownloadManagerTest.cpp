// SPDX-License-Identifier: GPL-3.0-or-later
#include "FakeTools.h"
#include "TestEnvironment.h"
#include "data/LibraryStore.h"
#include "data/sqlite/SqliteConnection.h"
#include "services/DownloadManager.h"
#include "services/LastUsedOptions.h"
#include "shell/WorkFolder.h"
#include "util/ErrorLog.h"

#include <QCoro/QCoroSignal>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QSignalSpy>
#include <stdexcept>

// The owner of running downloads against the stand-in tools: the queue, pause, resume, remove,
// ownership between processes (two managers on one library stand for two processes: their
// locks exclude each other like those of two programs) and the orderly end.
namespace {
// Asks for audio only, as m4a at 192k. The tests use it to check that the stored options, the
// command and the file extension follow it.
SettingDownloadMapper audioOptions()
{
    return SettingDownloadMapper{}.set(
        {.aBitrate = AudioBitrate::a192k, .aFormat = AudioFormat::m4a, .dlAudio = true, .dlVideo = false});
}

// Sets a time window and leaves both use flags false. With 00:00:02 to 00:00:06, a test below
// expects a stored duration of 4 seconds.
SettingDownloadMapper windowOptions(const QString &start, const QString &end)
{
    return SettingDownloadMapper{}.set({.endTime = end, .startTime = start, .useEndTime = false, .useStartTime = false});
}
} // namespace

// init gives each test a fresh folder, store, fake tools and manager. cleanup opens every gate
// before shutdown so that no download stays blocked on the fake tool.
class DownloadManagerTest : public QObject
{
    Q_OBJECT

    QString m_base;
    // Library store under m_base. The manager keeps working on it, so the manager is reset before
    // the store.
    std::unique_ptr<LibraryStore> m_store;
    // Fake command-line tools. Their gates hold a download at a known point until a test opens
    // them.
    std::unique_ptr<FakeTools> m_tools;
    // Read each time the manager asks for the folder. Changing it mid-test, as the pause test
    // does, moves where new downloads go.
    QString m_downloadDir;
    QString m_folderProblem; // the download folder cannot be used, for this reason
    // Built by makeManager on *m_store. Reset before m_store in cleanup and before the store is
    // reopened.
    std::unique_ptr<DownloadManager> m_manager;

    // Both callables read the fixture's fields when called, not when built. The folder callable
    // throws with m_folderProblem as the message when that is set, and otherwise creates
    // m_downloadDir first. Every manager built here gets the same lock folder, so two managers
    // contend for the same locks.
    std::unique_ptr<DownloadManager> makeManager(LibraryStore &store)
    {
        return std::make_unique<DownloadManager>(
            store, [this] { return m_tools->paths(); },
            [this] {
                if (!m_folderProblem.isEmpty())
                    throw std::runtime_error(m_folderProblem.toStdString());
                QDir().mkpath(m_downloadDir);
                return m_downloadDir;
            },
            lockFolder());
    }

    // Holds one lock file per running download, named "<id>.lock". Tests build that path
    // themselves to hold or block a lock.
    QString lockFolder() const { return m_base + QStringLiteral("/library/running"); }

    // Adds a record under the all and download root folders. The returned file's id is what the
    // tests then use as the download id.
    YdlFile addRecord(const QString &format = QStringLiteral("mp4"))
    {
        YdlFile file(format, {}, 0, 0, {}, QStringLiteral("1-1-2025"), QStringLiteral("https://example.org/v"),
                     QStringLiteral("720"));
        m_store->addFile(file, {RootFolderId::all, RootFolderId::download});
        return file;
    }

    // Adds a record and starts it at once with the given options, then returns its id for later
    // checks.
    qint64 startNew(const SettingDownloadMapper &options = {}, const QString &format = QStringLiteral("mp4"))
    {
        const YdlFile file = addRecord(format);
        m_manager->start(file, options);
        return file.id;
    }

    // QTest::qFail records the failure but does not leave the test. Returning an empty YdlFile
    // keeps the caller's following checks away from an empty optional.
    YdlFile stored(qint64 id)
    {
        const std::optional<YdlFile> file = m_store->getFile(id);
        if (!file)
            QTest::qFail(qPrintable(QStringLiteral("record %1 is gone").arg(id)), __FILE__, __LINE__);
        return file.value_or(YdlFile{});
    }

    // Uses m_manager unless another manager is given. It runs the event loop until the manager
    // reports that the download ended.
    void waitForEnd(qint64 id, DownloadManager *manager = nullptr)
    {
        auto task = (manager ? manager : m_manager.get())->waitForEnd(id);
        QCoro::waitFor(task);
    }

private Q_SLOTS:
    // m_folderProblem is cleared here because one data-driven test sets it, and it must not carry
    // into the next case.
    void init()
    {
        m_base = makeTestFolder(QStringLiteral("case"));
        setErrorLogDirectory(m_base);
        m_store = LibraryStore::open(m_base + QStringLiteral("/library"));
        m_downloadDir = m_base + QStringLiteral("/Downloads");
        m_tools = std::make_unique<FakeTools>(m_base + QStringLiteral("/tools"));
        m_tools->useMeta("{\"title\": \"Clip\", \"duration\": 10}");
        m_folderProblem.clear();
        m_manager = makeManager(*m_store);
    }

    // Gates are opened before shutdown so a gated fake tool cannot keep shutdown from finishing.
    // The manager is then freed before the store it works on.
    void cleanup()
    {
        m_tools->openAllGates();
        auto ending = m_manager->shutdown();
        QCoro::waitFor(ending);
        m_manager.reset();
        m_store.reset();
    }

    // Starts five downloads with gates closed and expects three running at once. The other two
    // wait, yet isRunning already counts them and their records read fetching.
    void queueRunsThreeAtOnceInOrder()
    {
        m_tools->useGate();
        QList<int> counts;
        connect(m_manager.get(), &DownloadManager::runningCountChanged, this, [&counts](int n) { counts.append(n); });
        QList<qint64> ids;
        for (int i = 0; i < 5; ++i)
            ids.append(startNew());
        QTRY_VERIFY(m_tools->isWaiting(ids[0]) && m_tools->isWaiting(ids[1]) && m_tools->isWaiting(ids[2]));
        QCOMPARE(m_manager->runningCount(), 3);
        QCOMPARE(m_manager->waitingCount(), 2);
        QVERIFY(m_manager->isRunning(ids[4]));
        QCOMPARE(stored(ids[4]).status, valueOf(DownloadStatus::fetching));

        // Freeing the second download lets the fourth start but not the fifth. That shows the
        // queue keeps starting order.
        m_tools->openGate(ids[1]);
        QTRY_VERIFY(m_tools->isWaiting(ids[3]));
        QVERIFY(!m_tools->isWaiting(ids[4]));
        QCOMPARE(stored(ids[1]).status, valueOf(DownloadStatus::successful));
        m_tools->openAllGates();
        for (qint64 id : ids)
            waitForEnd(id);
        for (qint64 id : ids)
            QCOMPARE(stored(id).status, valueOf(DownloadStatus::successful));
        // runningCountChanged ends at 0 and never exceeds 3. That is the limit seen by listeners
        // as well.
        QCOMPARE(counts.last(), 0);
        QCOMPARE(*std::max_element(counts.cbegin(), counts.cend()), 3);
        QCOMPARE(m_manager->runningCount(), 0);
    }

    // The first download is running before new last-used options are saved. It must keep its own:
    // no "-ss" in its cut command and the full 10 seconds from the metadata.
    void eachDownloadKeepsTheOptionsItWasStartedWith()
    {
        m_tools->useGate();
        const qint64 whole = startNew();
        QTRY_VERIFY(m_tools->isWaiting(whole));
        // Meanwhile another download is started with a window and other last-used options.
        LastUsedOptions::save(*m_store, windowOptions(QStringLiteral("00:00:02"), QStringLiteral("00:00:06")));
        const qint64 part = startNew(windowOptions(QStringLiteral("00:00:02"), QStringLiteral("00:00:06")));
        const qint64 audio = startNew(audioOptions(), QStringLiteral("m4a"));
        m_tools->openAllGates();
        for (qint64 id : {whole, part, audio})
            waitForEnd(id);
        QCOMPARE(stored(whole).status, valueOf(DownloadStatus::successful));
        QCOMPARE(stored(whole).duration, 10);
        QVERIFY2(!stored(whole).commnadFormatAndCut.contains(QStringLiteral("-ss")), qPrintable(stored(whole).commnadFormatAndCut));
        // The 2 to 6 second window yields 6 − 2 = 4 seconds.
        QCOMPARE(stored(part).duration, 4);
        // The audio download keeps the options it was started with on its record. Its yt-dlp
        // command and file extension follow them.
        QCOMPARE(stored(audio).downloadOptions(), std::optional<SettingDownloadMapper>(audioOptions()));
        QVERIFY(stored(audio).commandDownload.contains(QStringLiteral("-x --audio-format \"m4a\" --audio-quality \"192k\"")));
        QVERIFY(stored(audio).path.endsWith(QStringLiteral(".m4a")));
    }

    // A .part file is left in the work folder to check that pausing keeps partial data. After a
    // simulated restart with changed last-used options and folder, resume must use the record's
    // options and original folder.
    void pauseAndResumeFinishTheJobTheRecordDescribes()
    {
        m_tools->useGate();
        const QString firstFolder = m_downloadDir;
        const qint64 id = startNew(audioOptions(), QStringLiteral("m4a"));
        QTRY_VERIFY(m_tools->isWaiting(id));
        const QString workFolder = stored(id).workFolder;
        // The work folder is tied to the record id and created inside the folder that was current
        // at start.
        QVERIFY(WorkFolder::isWorkFolderOf(workFolder, id));
        QCOMPARE(QFileInfo(workFolder).absolutePath(), firstFolder);
        QFile partial(workFolder + QStringLiteral("/input.m4a.part"));
        QVERIFY(partial.open(QIODevice::WriteOnly));
        partial.close();

        // Pausing ends the running task, so waitForEnd returns. The record reads paused and the
        // .part file stays.
        QVERIFY(m_manager->pause(id));
        waitForEnd(id);
        QCOMPARE(stored(id).status, valueOf(DownloadStatus::paused));
        QVERIFY(QFile::exists(workFolder + QStringLiteral("/input.m4a.part")));
        QVERIFY(!m_manager->pause(id)); // not running any more

        // The user changes the format and the download folder; a restart comes in between.
        LastUsedOptions::save(*m_store, SettingDownloadMapper{}.set({.vFormat = VideoFormat::webm}));
        m_downloadDir = m_base + QStringLiteral("/Elsewhere");
        // The manager goes first because it works on the store that is about to be replaced. A new
        // manager on the reopened store stands for a restart.
        m_manager.reset();
        m_store = LibraryStore::open(m_base + QStringLiteral("/library"));
        m_manager = makeManager(*m_store);

        m_tools->openAllGates();
        QVERIFY(m_manager->resume(id));
        QVERIFY(!m_manager->resume(id)); // running already
        waitForEnd(id);
        const YdlFile done = stored(id);
        QCOMPARE(done.status, valueOf(DownloadStatus::successful));
        QCOMPARE(done.workFolder, workFolder);
        QCOMPARE(QFileInfo(done.path).absolutePath(), firstFolder);
        QVERIFY(done.path.endsWith(QStringLiteral(".m4a")));
        // Once the download succeeds, the work folder is deleted, and the file lands in the first
        // folder as .m4a.
        QVERIFY(!QFileInfo::exists(workFolder));
    }

    void resumeRefusesWhatIsNotPausedOrFailed()
    {
        const qint64 id = startNew();
        waitForEnd(id);
        QCOMPARE(stored(id).status, valueOf(DownloadStatus::successful));
        // A successful download cannot be resumed, and neither can an unknown id.
        QVERIFY(!m_manager->resume(id));
        QVERIFY(!m_manager->resume(9999));
    }

    // Deleting the finished file by hand makes the record resumable. Resume downloads again to the
    // same path.
    void retryOfAFinishedDownloadWhoseFileIsGoneDownloadsItAgain()
    {
        const qint64 id = startNew();
        waitForEnd(id);
        const QString path = stored(id).path;
        QVERIFY(QFile::remove(path));

        QVERIFY(m_manager->resume(id));
        waitForEnd(id);
        const YdlFile again = stored(id);
        QCOMPARE(again.status, valueOf(DownloadStatus::successful));
        QCOMPARE(again.path, path);
        QVERIFY(QFileInfo(path).isFile());
        QCOMPARE(m_tools->ytDlpCallCount(), 4); // metadata and media, twice
    }

    void storeFailingOnTheFailurePathStillLetsTheDownloadGo_data()
    {
        // One row fails before the tool runs because the folder callable throws. The other lets
        // the fake tool exit with status 1.
        QTest::addColumn<bool>("folderUnusable");
        QTest::newRow("download folder unusable") << true;
        QTest::newRow("yt-dlp fails") << false;
    }

    void storeFailingOnTheFailurePathStillLetsTheDownloadGo()
    {
        QFETCH(bool, folderUnusable);
        if (folderUnusable)
            m_folderProblem = QStringLiteral("The download folder cannot be written");
        else
            qputenv("FAKE_EXIT", "1");
        // Marking a download failed fails in the store, as on a full disk.
        SqliteConnection(m_store->databasePath())
            .exec("CREATE TRIGGER diskFull BEFORE UPDATE OF status ON YdlFile WHEN NEW.status = 4 "
                  "BEGIN SELECT RAISE(ABORT, 'database or disk is full'); END");

        // `ended` must still be emitted once with the id even though the store refuses to mark the
        // record failed.
        QSignalSpy ended(m_manager.get(), &DownloadManager::ended);
        const qint64 id = startNew();
        QTRY_COMPARE_WITH_TIMEOUT(ended.count(), 1, 20000);
        QCOMPARE(ended.at(0).at(0).toLongLong(), id);
        QVERIFY(!m_manager->isRunning(id));
        QCOMPARE(m_manager->runningCount(), 0);
        // Its lock is let go (another program could take it up), and an exit does not wait.
        auto other = makeManager(*m_store);
        // A second manager on the same lock folder sees no other owner, so the lock was released.
        QVERIFY(!other->isOwnedElsewhere(id));
        auto ending = m_manager->shutdown();
        // Nothing is left running, so shutdown's task is complete right away.
        QVERIFY(ending.isReady());
    }

    void downloadOfAKilledProgramBecomesResumableHere()
    {
        // A record left at 40 % and marked downloading, as if another program were running it.
        YdlFile left = addRecord();
        left.copyWith({.percentDownloaded = 40.0, .status = valueOf(DownloadStatus::downloading)});
        m_store->updateFile(left);
        // Another program runs it; killed, it lets go of its lock and leaves the lock file.
        const QString lockFile = lockFolder() + QLatin1Char('/') + QString::number(left.id) + QStringLiteral(".lock");
        QVERIFY(QDir().mkpath(lockFolder()));
        QProcess other;
        // The shell opens the lock file on descriptor 9, takes flock on it, prints "locked" and
        // sleeps. Waiting for output therefore means the lock is held.
        other.start(QStringLiteral("sh"), {QStringLiteral("-c"),
                                           QStringLiteral("exec 9>\"$0\" && flock 9 && echo locked && exec sleep 60"),
                                           lockFile});
        QVERIFY(other.waitForReadyRead(10000));

        // Starts watching for locks that are let go. While the other process holds the lock, the
        // record must stay untouched for three check intervals.
        m_manager->watchAbandoned();
        QVERIFY(m_manager->isOwnedElsewhere(left.id));
        QSignalSpy changes(m_store.get(), &LibraryStore::filesChanged);
        QTest::qWait(3 * DownloadManager::releaseCheckIntervalMs);
        QCOMPARE(changes.count(), 0); // nothing is written while it runs there
        QCOMPARE(stored(left.id).status, valueOf(DownloadStatus::downloading));

        other.kill();
        QVERIFY(other.waitForFinished(10000));
        // Killing the holder frees the lock but leaves the file. The manager must go by the lock,
        // and then mark the record paused with its 40 % kept.
        QVERIFY(QFile::exists(lockFile));
        QTRY_COMPARE(stored(left.id).status, valueOf(DownloadStatus::paused));
        QCOMPARE(stored(left.id).percentDownloaded, 40.0);
        QVERIFY(!m_manager->isOwnedElsewhere(left.id));
        QVERIFY(m_manager->resume(left.id));
        waitForEnd(left.id);
        QCOMPARE(stored(left.id).status, valueOf(DownloadStatus::successful));
    }

    // With gates closed the fourth download waits in the queue. Pausing it marks the record paused
    // and drops it from the queue.
    void pausingAWaitingDownloadKeepsItFromStarting()
    {
        m_tools->useGate();
        QList<qint64> ids;
        for (int i = 0; i < 4; ++i)
            ids.append(startNew());
        QTRY_VERIFY(m_tools->isWaiting(ids[2]));
        QVERIFY(m_manager->pause(ids[3]));
        QCOMPARE(stored(ids[3]).status, valueOf(DownloadStatus::paused));
        QVERIFY(!m_manager->isRunning(ids[3]));
        m_tools->openAllGates();
        for (int i = 0; i < 3; ++i)
            waitForEnd(ids[i]);
        QCOMPARE(stored(ids[3]).status, valueOf(DownloadStatus::paused));
        // Three downloads times two yt-dlp calls gives 6, so the paused one never ran.
        QCOMPARE(m_tools->ytDlpCallCount(), 6); // info and media for the first three only
    }

    // With FAKE_META unset the link cannot be resolved. The manager must report the id and a
    // reason containing "404", and delete the record.
    void unresolvableLinkIsReported()
    {
        qunsetenv("FAKE_META");
        QSignalSpy unresolved(m_manager.get(), &DownloadManager::linkUnresolved);
        const qint64 id = startNew();
        waitForEnd(id);
        QCOMPARE(unresolved.count(), 1);
        QCOMPARE(unresolved.at(0).at(0).toLongLong(), id);
        QVERIFY(unresolved.at(0).at(1).toString().contains(QStringLiteral("404")));
        QVERIFY(!m_store->getFile(id));
    }

    void progressReachesListeners()
    {
        // FAKE_LINES names a file whose text the fake tool prints. The two progress lines are
        // split by a carriage return, and both must reach listeners, the first as 12.5.
        qputenv("FAKE_LINES", m_tools->writeFile(QStringLiteral("out.txt"), "[download]  12.5% of 1MiB\r[download] 100.0% of 1MiB\n").toUtf8());
        QSignalSpy progress(m_manager.get(), &DownloadManager::progress);
        const qint64 id = startNew();
        waitForEnd(id);
        QCOMPARE(progress.count(), 2);
        QCOMPARE(progress.at(0).at(0).toLongLong(), id);
        QCOMPARE(progress.at(0).at(1).toDouble(), 12.5);
    }

    // A user folder named after the record id sits in the download folder. Removing the running
    // download must delete its work folder and record but leave the user's photo.
    void removeDeletesOnlyWhatLumoraMade()
    {
        m_tools->useMeta("{\"title\": \"Song\", \"duration\": 10}");
        // A folder of the user's named like the record id, and a running download.
        const YdlFile running = addRecord();
        const QString userFolder = m_downloadDir + QLatin1Char('/') + QString::number(running.id);
        QDir().mkpath(userFolder);
        QFile photo(userFolder + QStringLiteral("/photo.jpg"));
        QVERIFY(photo.open(QIODevice::WriteOnly));
        photo.close();
        m_tools->useGate();
        m_manager->start(running, {});
        QTRY_VERIFY(m_tools->isWaiting(running.id));
        const QString workFolder = stored(running.id).workFolder;
        auto removing = m_manager->remove(running.id);
        QVERIFY(QCoro::waitFor(removing));
        QVERIFY(!m_store->getFile(running.id));
        QVERIFY(!QFileInfo::exists(workFolder));
        QVERIFY(QFile::exists(userFolder + QStringLiteral("/photo.jpg")));
        QVERIFY(!m_manager->isRunning(running.id));
    }

    // Both downloads take their name from the title "Song", so the newer one reuses the deleted
    // file's path. Removing the old record must not delete the newer record's file.
    void removeNeverDeletesAnotherRecordsFile()
    {
        m_tools->useMeta("{\"title\": \"Song\", \"duration\": 10}");
        const qint64 old = startNew();
        waitForEnd(old);
        const QString path = stored(old).path;
        QCOMPARE(QFileInfo(path).fileName(), QStringLiteral("Song.mp4"));
        // The file is deleted by hand; a newer download takes its name.
        QFile::remove(path);
        const qint64 newer = startNew();
        waitForEnd(newer);
        QCOMPARE(stored(newer).path, path);

        auto removing = m_manager->remove(old);
        QVERIFY(QCoro::waitFor(removing));
        QVERIFY(!m_store->getFile(old));
        QVERIFY(QFile::exists(path));

        auto again = m_manager->remove(newer);
        QVERIFY(QCoro::waitFor(again));
        // Removing the record that owns the file deletes it.
        QVERIFY(!QFile::exists(path));
    }

    // A second manager on the same library sees the download as owned elsewhere. It must not pause
    // it as abandoned, resume, pause or remove it.
    void anotherProcessNeverTakesOver()
    {
        m_tools->useGate();
        const qint64 id = startNew();
        QTRY_VERIFY(m_tools->isWaiting(id));
        QCOMPARE(stored(id).status, valueOf(DownloadStatus::fetching));

        // A second program on the same library.
        auto otherStore = LibraryStore::open(m_base + QStringLiteral("/library"));
        auto other = makeManager(*otherStore);
        QVERIFY(other->isOwnedElsewhere(id));
        QVERIFY(!m_manager->isOwnedElsewhere(id));
        QCOMPARE(other->pauseAbandoned(), 0);
        QCOMPARE(stored(id).status, valueOf(DownloadStatus::fetching));
        QVERIFY(!other->resume(id));
        QVERIFY(!other->pause(id));
        auto removing = other->remove(id);
        QVERIFY(!QCoro::waitFor(removing));
        QVERIFY(m_store->getFile(id));

        m_tools->openGate(id);
        waitForEnd(id);
        QCOMPARE(stored(id).status, valueOf(DownloadStatus::successful));
        // Once the download ends, its lock is released, and the other manager no longer sees an
        // owner.
        QVERIFY(!other->isOwnedElsewhere(id));
    }

    // A folder at the lock file's path makes the lock untakeable. Start then fails the record at
    // once with the reason, and resume refuses while the folder remains.
    void aLockThatCannotBeTakenFailsTheRecordWithItsReason()
    {
        // Not held by anyone, but not takeable either (here a folder where the lock file goes;
        // in use, a process out of file descriptors).
        const YdlFile file = addRecord();
        const QString blocked = lockFolder() + QStringLiteral("/%1.lock").arg(file.id);
        QVERIFY(QDir().mkpath(blocked));
        m_manager->start(file, {});
        QVERIFY(!m_manager->isRunning(file.id));
        QCOMPARE(stored(file.id).status, valueOf(DownloadStatus::failed));
        QVERIFY2(stored(file.id).error.startsWith(QStringLiteral("Cannot take the download lock: ")),
                 qPrintable(stored(file.id).error));
        QVERIFY(!m_manager->resume(file.id));
        QCOMPARE(stored(file.id).status, valueOf(DownloadStatus::failed));

        // Retry once the cause is gone.
        QVERIFY(QDir().rmdir(blocked));
        // With the folder gone the lock can be taken, so resume restarts the failed download and
        // it succeeds.
        QVERIFY(m_manager->resume(file.id));
        waitForEnd(file.id);
        QCOMPARE(stored(file.id).status, valueOf(DownloadStatus::successful));
    }

    // Only the record left downloading counts as abandoned, so pauseAbandoned reports 1 and the
    // successful one is untouched.
    void abandonedDownloadsBecomePaused()
    {
        YdlFile left = addRecord();
        left.copyWith({.percentDownloaded = 40.0, .status = valueOf(DownloadStatus::downloading)});
        m_store->updateFile(left);
        YdlFile done = addRecord();
        done.copyWith({.status = valueOf(DownloadStatus::successful)});
        m_store->updateFile(done);
        QCOMPARE(m_manager->pauseAbandoned(), 1);
        QCOMPARE(stored(left.id).status, valueOf(DownloadStatus::paused));
        QCOMPARE(stored(done.id).status, valueOf(DownloadStatus::successful));
        // It resumes like any paused download.
        QVERIFY(m_manager->resume(left.id));
        waitForEnd(left.id);
        QCOMPARE(stored(left.id).status, valueOf(DownloadStatus::successful));
    }

    // Shutdown pauses the three running downloads and the queued fourth. Afterwards start and
    // resume do nothing.
    void shutdownLeavesEverythingPaused()
    {
        m_tools->useGate();
        QList<qint64> ids;
        for (int i = 0; i < 4; ++i)
            ids.append(startNew());
        QTRY_VERIFY(m_tools->isWaiting(ids[0]) && m_tools->isWaiting(ids[1]) && m_tools->isWaiting(ids[2]));
        auto ending = m_manager->shutdown();
        QCoro::waitFor(ending);
        for (qint64 id : ids) {
            QCOMPARE(stored(id).status, valueOf(DownloadStatus::paused));
            QVERIFY(!m_manager->isRunning(id));
        }
        QCOMPARE(m_manager->runningCount(), 0);
        // Nothing starts any more.
        const YdlFile late = addRecord();
        m_manager->start(late, {});
        QVERIFY(!m_manager->isRunning(late.id));
        QVERIFY(!m_manager->resume(ids[0]));
    }
};

LUMORA_TEST_MAIN(DownloadManagerTest)
#include "DownloadManagerTest.moc"
