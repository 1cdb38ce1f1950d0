// SPDX-License-Identifier: GPL-3.0-or-later
#include "TestEnvironment.h"
#include "data/LibraryStore.h"
#include "data/StorageService.h"
#include "registry/ServiceRegistry.h"
#include "services/DownloadManager.h"
#include "services/FileService.h"
#include "startup/AppPaths.h"
#include "startup/CoreStartup.h"

#include <QFile>

class CoreStartupTest : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void init() { useFreshAppPaths(); }

    void firstStartCreatesTheLibrary()
    {
        ServiceRegistry registry;
        CoreStartup::start(registry);
        const QString resources = AppPaths::resourceDirectory();
        auto store = registry.get<LibraryStore>();
        QCOMPARE(store->databasePath(), resources + QStringLiteral("/lumora_library/library.db"));
        QVERIFY(QFile::exists(store->databasePath()));
        registry.get<StorageService>()->flush();
        QVERIFY(QFile::exists(resources + QStringLiteral("/lumora_settings.json")));
        QCOMPARE(registry.get<FileService>()->baseDir(), AppPaths::documentsDirectory() + QStringLiteral("/Lumora"));
        QVERIFY(registry.contains<DownloadManager>());
        QStringList names;
        for (const YdlFolder &folder : store->getAllFolders())
            names.append(folder.name);
        QCOMPARE(names, (QStringList{QStringLiteral("All"), QStringLiteral("Audio"), QStringLiteral("Video"),
                                     QStringLiteral("Playlist"), QStringLiteral("Collections"),
                                     QStringLiteral("Download")}));
    }

    void restartPausesInterruptedDownloadsUnlessOnlyReading()
    {
        qint64 running = 0, done = 0;
        {
            ServiceRegistry registry;
            CoreStartup::start(registry);
            auto store = registry.get<LibraryStore>();
            YdlFile a(QStringLiteral("mp4"), {}, 40, 1, {}, QStringLiteral("1-1-2025"), QStringLiteral("u"), {});
            YdlFile b(QStringLiteral("mp3"), {}, 100, 3, {}, QStringLiteral("1-1-2025"), QStringLiteral("u"), {});
            store->addFile(a, {1, 6, 3});
            store->addFile(b, {1, 6, 2});
            running = a.id;
            done = b.id;
        }
        {
            ServiceRegistry reading;
            CoreStartup::start(reading, {.pauseInterrupted = false});
            QCOMPARE(reading.get<LibraryStore>()->getFile(running)->status, 1);
        }
        ServiceRegistry registry;
        CoreStartup::start(registry);
        auto store = registry.get<LibraryStore>();
        QCOMPARE(store->getFile(running)->status, 2);
        QCOMPARE(store->getFile(done)->status, 3);
        QCOMPARE(store->getAllFolders().size(), 6);
    }

    void unusableDownloadFolderDoesNotStopStartup()
    {
        QFile blocker(AppPaths::documentsDirectory() + QStringLiteral("/Lumora"));
        QVERIFY(blocker.open(QIODevice::WriteOnly));
        blocker.close();
        ServiceRegistry registry;
        CoreStartup::start(registry);
        QVERIFY(!registry.get<FileService>()->folderProblem().isEmpty());
        QCOMPARE(registry.get<LibraryStore>()->getAllFolders().size(), 6);
    }

    void damagedLibraryEndsStartupNamingTheFile()
    {
        const QString directory = AppPaths::resourceDirectory() + QStringLiteral("/lumora_library");
        QDir().mkpath(directory);
        QFile damaged(directory + QStringLiteral("/library.db"));
        QVERIFY(damaged.open(QIODevice::WriteOnly));
        damaged.write(QByteArray(8192, 'z'));
        damaged.close();

        ServiceRegistry registry;
        try {
            CoreStartup::start(registry);
            QFAIL("start-up must stop");
        } catch (const StartupError &error) {
            QVERIFY2(QString::fromUtf8(error.what()).contains(damaged.fileName()), error.what());
        }
        QVERIFY(!registry.contains<DownloadManager>());
        QCOMPARE(QFileInfo(damaged.fileName()).size(), 8192);
    }
};

LUMORA_TEST_MAIN(CoreStartupTest)
#include "CoreStartupTest.moc"
