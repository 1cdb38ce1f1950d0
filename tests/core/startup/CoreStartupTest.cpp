// SPDX-License-Identifier: GPL-3.0-or-later
#include "TestEnvironment.h"
#include "data/LibraryStore.h"
#include "data/StorageService.h"
#include "model/DownloadStatus.h"
#include "registry/ServiceRegistry.h"
#include "services/DownloadFlow.h"
#include "services/DownloadManager.h"
#include "services/FileService.h"
#include "startup/AppPaths.h"
#include "startup/CoreStartup.h"
#include "update/ToolUpdateFlow.h"

#include <QFile>
#include <QPointer>
#include <QScopeGuard>
#include <QTcpServer>
#include <QTcpSocket>
#include <sys/resource.h>

class CoreStartupTest : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    // Runs before each test, so that every test starts without a library, settings or download
    // folder left by another.
    void init() { useFreshAppPaths(); }

    void firstStartCreatesTheLibrary()
    {
        ServiceRegistry registry;
        CoreStartup::start(registry);
        const QString resources = AppPaths::resourceDirectory();
        auto store = registry.get<LibraryStore>();
        // The library lives in the resource directory, in its own subfolder.
        QCOMPARE(store->databasePath(), resources + QStringLiteral("/lumora_library/library.db"));
        QVERIFY(QFile::exists(store->databasePath()));
        // The settings file is only required to exist after flush has been called.
        registry.get<StorageService>()->flush();
        QVERIFY(QFile::exists(resources + QStringLiteral("/lumora_settings.json")));
        QCOMPARE(registry.get<FileService>()->baseDir(), AppPaths::documentsDirectory() + QStringLiteral("/Lumora"));
        QVERIFY(registry.contains<DownloadManager>());
        QStringList names;
        for (const YdlFolder &folder : store->getAllFolders())
            names.append(folder.name);
        // A first start creates six default folders, in this order.
        QCOMPARE(names, (QStringList{QStringLiteral("All"), QStringLiteral("Audio"), QStringLiteral("Video"),
                                     QStringLiteral("Playlist"), QStringLiteral("Collections"),
                                     QStringLiteral("Download")}));
    }

    void restartPausesInterruptedDownloadsUnlessOnlyReading()
    {
        // The first registry is destroyed at the end of its block, so each later start opens the
        // same library again.
        qint64 running = 0, done = 0;
        {
            ServiceRegistry registry;
            CoreStartup::start(registry);
            auto store = registry.get<LibraryStore>();
            // The fourth argument is the status: a is left at 1, as if it was running when the
            // program stopped, and b is at 3.
            YdlFile a(QStringLiteral("mp4"), {}, 40, 1, {}, QStringLiteral("1-1-2025"), QStringLiteral("u"), {});
            YdlFile b(QStringLiteral("mp3"), {}, 100, 3, {}, QStringLiteral("1-1-2025"), QStringLiteral("u"), {});
            store->addFile(a, {1, 6, 3});
            store->addFile(b, {1, 6, 2});
            running = a.id;
            done = b.id;
        }
        {
            ServiceRegistry reading;
            // Starting with pauseInterrupted off leaves the interrupted record at status 1.
            CoreStartup::start(reading, {.pauseInterrupted = false});
            QCOMPARE(reading.get<LibraryStore>()->getFile(running)->status, 1);
        }
        ServiceRegistry registry;
        CoreStartup::start(registry);
        auto store = registry.get<LibraryStore>();
        // A normal start changes status 1 to 2 and leaves status 3 as it was.
        QCOMPARE(store->getFile(running)->status, 2);
        QCOMPARE(store->getFile(done)->status, 3);
        // Restarting does not add the default folders a second time.
        QCOMPARE(store->getAllFolders().size(), 6);
    }

    // Every queued download holds its lock open: a batch larger than a desktop session's
    // default limit of open files (here lowered further) is still queued whole.
    void aBatchBeyondTheDefaultLimitOfOpenFilesIsQueued()
    {
        // Lowers the soft limit to 128 open files, well below the 300 links queued. The test is
        // skipped if the hard limit is below 1024, and the scope guard puts the original limits
        // back even when a check fails.
        rlimit original{};
        QCOMPARE(::getrlimit(RLIMIT_NOFILE, &original), 0);
        if (original.rlim_max != RLIM_INFINITY && original.rlim_max < 1024)
            QSKIP("the hard limit of open files is too low to show the difference");
        const auto restore = qScopeGuard([original] { ::setrlimit(RLIMIT_NOFILE, &original); });
        rlimit lowered = original;
        lowered.rlim_cur = 128;
        QCOMPARE(::setrlimit(RLIMIT_NOFILE, &lowered), 0);

        ServiceRegistry registry;
        CoreStartup::start(registry);
        DownloadFlow flow(registry);
        QStringList links;
        for (int i = 0; i < 300; ++i)
            // A port nobody listens on: each run ends at its first step.
            links.append(QStringLiteral("http://127.0.0.1:9/watch?v=%1").arg(i));
        // All 300 links must be queued, and each must still count as running, that is, hold its
        // lock at the same time as the others.
        const DownloadFlow::BatchResult batch = flow.queueBatch(links);
        QCOMPARE(batch.queued.size(), 300);
        auto downloads = registry.get<DownloadManager>();
        qsizetype held = 0;
        for (qint64 id : batch.queued)
            held += downloads->isRunning(id) ? 1 : 0;
        QCOMPARE(held, 300);
        // The runs are stopped and awaited for up to 30 seconds before the registry is destroyed.
        auto stopping = downloads->shutdown();
        QTRY_VERIFY_WITH_TIMEOUT(stopping.isReady(), 30000);
    }

    void unusableDownloadFolderDoesNotStopStartup()
    {
        // A regular file where the download folder should go makes that folder unusable.
        QFile blocker(AppPaths::documentsDirectory() + QStringLiteral("/Lumora"));
        QVERIFY(blocker.open(QIODevice::WriteOnly));
        blocker.close();
        ServiceRegistry registry;
        CoreStartup::start(registry);
        // Start-up goes on: the problem is recorded on the file service, and the library still
        // gets its six folders.
        QVERIFY(!registry.get<FileService>()->folderProblem().isEmpty());
        QCOMPARE(registry.get<LibraryStore>()->getAllFolders().size(), 6);
    }

    void damagedLibraryEndsStartupNamingTheFile()
    {
        const QString directory = AppPaths::resourceDirectory() + QStringLiteral("/lumora_library");
        QDir().mkpath(directory);
        QFile damaged(directory + QStringLiteral("/library.db"));
        QVERIFY(damaged.open(QIODevice::WriteOnly));
        // 8192 bytes of 'z' cannot be read as a database.
        damaged.write(QByteArray(8192, 'z'));
        damaged.close();

        ServiceRegistry registry;
        try {
            CoreStartup::start(registry);
            QFAIL("start-up must stop");
        } catch (const StartupError &error) {
            // Start-up throws StartupError, whose message names the damaged file.
            QVERIFY2(QString::fromUtf8(error.what()).contains(damaged.fileName()), error.what());
        }
        // The failure comes before the download manager is registered.
        QVERIFY(!registry.contains<DownloadManager>());
        // The damaged file is left exactly as it was, not replaced or truncated.
        QCOMPARE(QFileInfo(damaged.fileName()).size(), 8192);
    }

    // The check asked for by an out-of-date failure is still running when the program ends:
    // looking at the tools (yt-dlp --version), or waiting on a release page that never
    // answers. The check goes with the services, its request aborted, and nothing resumes into
    // what is gone (the sanitizer build sees any use after free).
    void toolCheckAfterAFailureEndsWithTheServices_data()
    {
        // Each row chooses whether the registry is destroyed before or after the check has
        // connected to the silent server.
        QTest::addColumn<bool>("waitForTheRequest");
        QTest::newRow("looking at the tools") << false;
        QTest::newRow("waiting on the release page") << true;
    }
    void toolCheckAfterAFailureEndsWithTheServices()
    {
        QFETCH(bool, waitForTheRequest);
        // The server accepts connections but never writes. It keeps each socket and counts the
        // ones that get disconnected.
        QTcpServer silent;
        QVERIFY(silent.listen(QHostAddress::LocalHost));
        QList<QTcpSocket *> connections;
        int closed = 0;
        connect(&silent, &QTcpServer::newConnection, &silent, [&] {
            while (QTcpSocket *socket = silent.nextPendingConnection()) {
                connections.append(socket);
                connect(socket, &QTcpSocket::disconnected, &silent, [&closed] { ++closed; });
            }
        });
        // All three release addresses lead to this server, so any release request stays open with
        // no answer.
        const QString releases = QStringLiteral("https://127.0.0.1:%1/releases").arg(silent.serverPort());
        QFile settings(AppPaths::resourceDirectory() + QStringLiteral("/lumora_settings.json"));
        QVERIFY(settings.open(QIODevice::WriteOnly));
        // The settings are written before start-up so that the update flow reads them: automatic
        // updates on, and the release addresses above.
        settings.write(QStringLiteral("{\"autoUpdateTools\": true, \"ytdlpReleaseUrl\": \"%1\", "
                                      "\"ytdlpNightlyReleaseUrl\": \"%1\", \"denoReleaseUrl\": \"%1\"}")
                           .arg(releases)
                           .toUtf8());
        settings.close();

        auto registry = std::make_unique<ServiceRegistry>();
        CoreStartup::start(*registry);
        // The QPointer becomes null once the flow is destroyed, so the test can tell whether
        // anything kept it alive.
        const QPointer<ToolUpdateFlow> flow = registry->get<ToolUpdateFlow>().get();
        {
            auto store = registry->get<LibraryStore>();
            // A failed record whose error asks for the latest version; ending its download starts
            // the tool check.
            YdlFile failed(QStringLiteral("mp4"), {}, 0, valueOf(DownloadStatus::failed), {},
                           QStringLiteral("1-1-2025"), QStringLiteral("https://www.youtube.com/watch?v=abcdefghijk"),
                           {});
            failed.error = QStringLiteral("ERROR: [youtube] abcdefghijk: Unable to extract yt initial data; please "
                                          "report this issue on  https://github.com/yt-dlp/yt-dlp/issues?q= , filling "
                                          "out the appropriate issue template. Confirm you are on the latest version "
                                          "using  yt-dlp -U");
            store->addFile(failed, {1, 6, 3});
            // The signal is emitted directly, as the manager would at the end of a run.
            Q_EMIT registry->get<DownloadManager>()->ended(failed.id);
        }
        QVERIFY(flow->isChecking());
        if (waitForTheRequest)
            QTRY_VERIFY_WITH_TIMEOUT(!connections.isEmpty(), 30000);

        // Destroying the registry takes every service down with it, the update flow included.
        registry.reset();
        QVERIFY(!flow); // the check kept nothing alive
        // The tools it was asking answer, and any request it had open was given up.
        QTest::qWait(3000);
        QCOMPARE(closed, int(connections.size()));
    }
};

LUMORA_TEST_MAIN(CoreStartupTest)
#include "CoreStartupTest.moc"
