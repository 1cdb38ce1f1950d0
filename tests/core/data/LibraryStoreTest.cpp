#include "TestEnvironment.h"
#include "data/LibraryStore.h"
#include "data/sqlite/SqliteConnection.h"
#include "data/sqlite/StoreError.h"
#include "state/HomeProvider.h"

#include <QFile>
#include <QSignalSpy>

namespace {
YdlFile newFile(const QString &url, qint64 status = 0, const QString &format = QStringLiteral("mp4"))
{
    return YdlFile(format, QString(), 0, status, QString(), QStringLiteral("5-3-2024"), url, QStringLiteral("720"));
}

std::unique_ptr<LibraryStore> openWithRoots(const QString &directory)
{
    auto store = LibraryStore::open(directory);
    HomeProvider(*store).createRootFolder();
    return store;
}

QList<qint64> idsOf(const QList<YdlFile> &files)
{
    QList<qint64> ids;
    for (const YdlFile &file : files)
        ids.append(file.id);
    return ids;
}
} // namespace

class LibraryStoreTest : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void newStoreGetsRootFoldersInOrder()
    {
        auto store = openWithRoots(makeTestFolder(QStringLiteral("store")));
        const QList<YdlFolder> folders = store->getAllFolders();
        QCOMPARE(folders.size(), 6);
        const QStringList names{QStringLiteral("All"),      QStringLiteral("Audio"),       QStringLiteral("Video"),
                                QStringLiteral("Playlist"), QStringLiteral("Collections"), QStringLiteral("Download")};
        const QList<YdlFolderType> types{YdlFolderType::all,       YdlFolderType::audio,
                                         YdlFolderType::video,     YdlFolderType::playlists,
                                         YdlFolderType::collections, YdlFolderType::download};
        for (int i = 0; i < 6; ++i) {
            QCOMPARE(folders[i].id, i + 1);
            QCOMPARE(folders[i].name, names[i]);
            QCOMPARE(folders[i].folderType(), types[i]);
            QCOMPARE(folders[i].parentFolderId, 0);
        }
        // A second start leaves them alone.
        HomeProvider(*store).createRootFolder();
        QCOMPARE(store->getAllFolders().size(), 6);
    }

    void addFileLinksBothRelationsInOrder()
    {
        auto store = openWithRoots(makeTestFolder(QStringLiteral("store")));
        QSignalSpy fileEvents(store.get(), &LibraryStore::filesChanged);
        QSignalSpy folderEvents(store.get(), &LibraryStore::foldersChanged);
        YdlFile file = newFile(QStringLiteral("https://example.org/a"));
        store->addFile(file, {5, 1, 6, 3});
        QCOMPARE(file.id, 1);
        QCOMPARE(fileEvents.count(), 1);
        QCOMPARE(folderEvents.count(), 1);

        const YdlFile stored = *store->getFile(file.id);
        QCOMPARE(stored.parentFolders(), (QList<qint64>{5, 1, 6, 3}));
        for (qint64 folderId : {5, 1, 6, 3}) {
            QCOMPARE(store->getFolderById(folderId)->files(), QList<qint64>{file.id});
            QCOMPARE(store->numberOfItemsInFolder(folderId), 1);
        }
        QCOMPARE(store->numberOfItemsInFolder(2), 0);

        YdlFile second = newFile(QStringLiteral("https://example.org/b"));
        store->addFile(second, {1});
        QCOMPARE(idsOf(store->getAllFileInParentFolder(1)), (QList<qint64>{1, 2}));
    }

    void addFileToMissingFolderWritesNothing()
    {
        auto store = openWithRoots(makeTestFolder(QStringLiteral("store")));
        YdlFile file = newFile(QStringLiteral("https://example.org/a"));
        QVERIFY_THROWS_EXCEPTION(StoreError, store->addFile(file, {1, 99}));
        QVERIFY(store->getAllFiles().isEmpty());
        QCOMPARE(store->numberOfItemsInFolder(1), 0);
    }

    void idsAscendAndAreNeverReused()
    {
        const QString directory = makeTestFolder(QStringLiteral("store"));
        {
            auto store = openWithRoots(directory);
            YdlFile a = newFile(QStringLiteral("a")), b = newFile(QStringLiteral("b"));
            store->addFile(a, {1});
            store->addFile(b, {1});
            QCOMPARE(b.id, 2);
            store->deleteFile(b.id);
        }
        auto reopened = LibraryStore::open(directory);
        YdlFile c = newFile(QStringLiteral("c"));
        reopened->addFile(c, {1});
        QCOMPARE(c.id, 3);
        YdlFolder folder(QStringLiteral("assets/svg/ic_folder.svg"), QStringLiteral("Mine"),
                         qint64(YdlFolderType::defaultFolder));
        reopened->addFolder(folder);
        QCOMPARE(folder.id, 7);
    }

    void deleteFileRemovesItFromEveryFolder()
    {
        auto store = openWithRoots(makeTestFolder(QStringLiteral("store")));
        YdlFile keep = newFile(QStringLiteral("keep")), gone = newFile(QStringLiteral("gone"));
        store->addFile(keep, {1, 6});
        store->addFile(gone, {1, 6, 3});

        QSignalSpy fileEvents(store.get(), &LibraryStore::filesChanged);
        store->deleteFile(404);
        QCOMPARE(fileEvents.count(), 0);
        QCOMPARE(store->getAllFiles().size(), 2);

        store->deleteFile(gone.id);
        QCOMPARE(fileEvents.count(), 1);
        QVERIFY(!store->getFile(gone.id));
        QCOMPARE(store->getFolderById(1)->files(), QList<qint64>{keep.id});
        QCOMPARE(store->getFolderById(6)->files(), QList<qint64>{keep.id});
        QVERIFY(store->getFolderById(3)->files().isEmpty());
    }

    void deleteFolderRemovesOnlyTheFolder()
    {
        auto store = openWithRoots(makeTestFolder(QStringLiteral("store")));
        YdlFolder mine(QStringLiteral("assets/svg/ic_folder.svg"), QStringLiteral("Mine"),
                       qint64(YdlFolderType::defaultFolder));
        mine.parentFolderId = 5;
        store->addFolder(mine);
        YdlFolder child(QStringLiteral("assets/svg/ic_folder.svg"), QStringLiteral("Child"),
                        qint64(YdlFolderType::defaultFolder));
        child.parentFolderId = mine.id;
        store->addFolder(child);
        YdlFile file = newFile(QStringLiteral("a"));
        store->addFile(file, {1, mine.id});

        store->deleteFolder(mine.id);
        QVERIFY(!store->getFolderById(mine.id));
        QVERIFY(store->getFile(file.id));
        QCOMPARE(store->getFolderById(1)->files(), QList<qint64>{file.id});
        QCOMPARE(store->getFile(file.id)->parentFolders(), QList<qint64>{1});
        QCOMPARE(store->foldersWithParent(mine.id).size(), 1);
        QCOMPARE(store->numberOfItemsInFolder(mine.id), 0);
        QVERIFY(store->getAllFileInParentFolder(mine.id).isEmpty());
    }

    void queries()
    {
        auto store = openWithRoots(makeTestFolder(QStringLiteral("store")));
        const QList<std::pair<qint64, QString>> rows{{3, QStringLiteral("mp3")}, {4, QStringLiteral("mp4")},
                                                     {3, QStringLiteral("mp4")}, {3, QStringLiteral("wav")},
                                                     {1, QStringLiteral("m4a")}};
        for (const auto &[status, format] : rows) {
            YdlFile file = newFile(QStringLiteral("x"), status, format);
            store->addFile(file, {1});
        }
        QCOMPARE(idsOf(store->filesWithStatus(3)), (QList<qint64>{1, 3, 4}));
        QCOMPARE(idsOf(store->filesWithStatus(3, SortOrder::descending)), (QList<qint64>{4, 3, 1}));
        const QStringList audio{QStringLiteral("mp3"), QStringLiteral("m4a"), QStringLiteral("wav")};
        QCOMPARE(idsOf(store->filesWithFormatIn(audio)), (QList<qint64>{1, 4, 5}));
        QVERIFY(store->filesWithFormatIn({}).isEmpty());
        QCOMPARE(idsOf(store->getAllFiles(SortOrder::descending)), (QList<qint64>{5, 4, 3, 2, 1}));
        QCOMPARE(store->foldersWithParent(0).size(), 6);
        QVERIFY(store->foldersWithParent(5).isEmpty());

        // Ids only, combined conditions, a folder's own order.
        const auto ids = [&store](const FileListQuery &query) {
            QList<qint64> list;
            for (const FileListEntry &entry : store->fileEntries(query))
                list.append(entry.id);
            return list;
        };
        QCOMPARE(ids({.status = 3, .formats = audio, .order = SortOrder::descending}), (QList<qint64>{4, 1}));
        QVERIFY(ids({.formats = QStringList{}}).isEmpty());
        QCOMPARE(ids({.folderId = 1}), (QList<qint64>{1, 2, 3, 4, 5}));
        QCOMPARE(ids({.status = 3, .folderId = 1}), (QList<qint64>{1, 3, 4}));
        QCOMPARE(store->fileEntries({.status = 4, .withTitles = true}).value(0).id, 2);

        // Whole records for the ids asked for, in that order; removed ones left out.
        store->deleteFile(3);
        const QList<YdlFile> some = store->getFiles({5, 3, 1, 99, 2});
        QCOMPARE(idsOf(some), (QList<qint64>{5, 1, 2}));
        QCOMPARE(some.at(0).format, QStringLiteral("m4a"));
        QCOMPARE(some.at(2).status, 4);
        QVERIFY(store->getFiles({}).isEmpty());
    }

    void interruptedDownloadsBecomePaused_data()
    {
        QTest::addColumn<qint64>("status");
        QTest::addColumn<qint64>("expected");
        QTest::newRow("fetching") << qint64(0) << qint64(2);
        QTest::newRow("downloading") << qint64(1) << qint64(2);
        QTest::newRow("paused") << qint64(2) << qint64(2);
        QTest::newRow("successful") << qint64(3) << qint64(3);
        QTest::newRow("failed") << qint64(4) << qint64(4);
        QTest::newRow("processing") << qint64(5) << qint64(2);
    }
    void interruptedDownloadsBecomePaused()
    {
        QFETCH(qint64, status);
        QFETCH(qint64, expected);
        const QString directory = makeTestFolder(QStringLiteral("store"));
        qint64 id = 0;
        {
            auto store = openWithRoots(directory);
            YdlFile file = newFile(QStringLiteral("x"), status);
            store->addFile(file, {1});
            id = file.id;
        }
        auto restarted = LibraryStore::open(directory);
        HomeProvider home(*restarted);
        home.init();
        QCOMPARE(restarted->getFile(id)->status, expected);
    }

    void copyWithChangesTheSameRecord()
    {
        YdlFile file = newFile(QStringLiteral("x"), 1);
        YdlFile &result = file.copyWith({.error = QStringLiteral("boom"), .status = 4});
        QCOMPARE(&result, &file);
        QCOMPARE(file.status, 4);
        QCOMPARE(file.error, QStringLiteral("boom"));
        QCOMPARE(file.url, QStringLiteral("x"));
        QCOMPARE(file.metaData(), QStringLiteral("{}"));
    }

    void everyFieldRoundTrips()
    {
        const QString directory = makeTestFolder(QStringLiteral("store"));
        auto store = openWithRoots(directory);
        YdlFile file = newFile(QStringLiteral("https://example.org/é?a=\"1\""), 3, QStringLiteral("webm"));
        file.copyWith({.commandDownload = QStringLiteral("dl"),
                       .commandInfo = QStringLiteral("info"),
                       .commnadFormatAndCut = QStringLiteral("cut"),
                       .duration = 213,
                       .error = QStringLiteral("none"),
                       .metaData = QString::fromUtf8("{\"title\":\"Tëst\",\"thumbnail\":\"t.jpg\",\"artists\":[\"A\",\"B\"]}"),
                       .path = QStringLiteral("/tmp/Tëst.webm"),
                       .percentDownloaded = 57.5,
                       .title = QStringLiteral("Tëst")});
        store->addFile(file, {1});
        auto reopened = LibraryStore::open(directory);
        const YdlFile read = *reopened->getFile(file.id);
        QCOMPARE(read.url, file.url);
        QCOMPARE(read.format, QStringLiteral("webm"));
        QCOMPARE(read.videoQuality, QStringLiteral("720"));
        QCOMPARE(read.updatedAt, QStringLiteral("5-3-2024"));
        QCOMPARE(read.status, 3);
        QCOMPARE(read.percentDownloaded, 57.5);
        QCOMPARE(read.duration, 213);
        QCOMPARE(read.title, QStringLiteral("Tëst"));
        QCOMPARE(read.path, QStringLiteral("/tmp/Tëst.webm"));
        QCOMPARE(read.error, QStringLiteral("none"));
        QCOMPARE(read.commandInfo, QStringLiteral("info"));
        QCOMPARE(read.commandDownload, QStringLiteral("dl"));
        QCOMPARE(read.commnadFormatAndCut, QStringLiteral("cut"));
        QCOMPARE(read.metaData(), file.metaData());
        QCOMPARE(read.summary().artists, (QStringList{QStringLiteral("A"), QStringLiteral("B")}));
    }

    void listsReadMetadataOnlyWhenUsed()
    {
        auto store = openWithRoots(makeTestFolder(QStringLiteral("store")));
        YdlFile file = newFile(QStringLiteral("x"));
        file.setMetaData(QString::fromUtf8("{\"title\":\"Song\",\"thumbnail\":\"https://img/1.jpg\",\"artists\":[\"Ann\"]}"));
        store->addFile(file, {1});

        YdlFile listed = store->getAllFiles().first();
        QVERIFY(!listed.metaDataField().isLoaded());
        QCOMPARE(listed.summary().title, QStringLiteral("Song"));
        QCOMPARE(listed.summary().thumbnail, QStringLiteral("https://img/1.jpg"));
        QCOMPARE(listed.summary().artists, QStringList{QStringLiteral("Ann")});

        // Saving a listed record without touching its metadata keeps the stored metadata.
        listed.copyWith({.percentDownloaded = 40.0});
        QVERIFY(store->updateFile(listed));
        QVERIFY(!listed.metaDataField().isLoaded());
        QCOMPARE(store->getFile(file.id)->metaData(), file.metaData());
        QCOMPARE(listed.metaData(), file.metaData());
    }

    void metadataNeverWrittenReadsEmpty()
    {
        const QString directory = makeTestFolder(QStringLiteral("store"));
        auto store = openWithRoots(directory);
        YdlFile file = newFile(QStringLiteral("x"));
        store->addFile(file, {1});
        SqliteConnection raw(store->databasePath());
        raw.exec("DELETE FROM YdlFileMetaData");
        QCOMPARE(store->getFile(file.id)->metaData(), QString());
    }

    void updateDoesNotResurrectADeletedFile()
    {
        auto store = openWithRoots(makeTestFolder(QStringLiteral("store")));
        YdlFile file = newFile(QStringLiteral("x"));
        store->addFile(file, {1, 6});
        YdlFile running = *store->getFile(file.id);
        store->deleteFile(file.id);
        running.copyWith({.percentDownloaded = 90.0});
        QVERIFY(!store->updateFile(running));
        QVERIFY(!store->getFile(file.id));
        QVERIFY(store->getAllFiles().isEmpty());
    }

    void settingDownloadReadsAbsentValuesAsSpecified()
    {
        const QString directory = makeTestFolder(QStringLiteral("store"));
        auto store = LibraryStore::open(directory);
        QVERIFY(!store->getSettingDownload(1));
        QSignalSpy events(store.get(), &LibraryStore::settingDownloadChanged);
        SettingDownload setting;
        setting.startTime = QStringLiteral("00:01:00");
        setting.vSize = QStringLiteral("1080");
        setting.aFormat = QStringLiteral("mp3");
        setting.dlAudio = true;
        store->putSettingDownload(setting);
        QCOMPARE(events.count(), 1);
        const SettingDownload read = *LibraryStore::open(directory)->getSettingDownload(1);
        QCOMPARE(read, setting);
        QVERIFY(!read.endTime);
        QVERIFY(!read.vFormat);
        QVERIFY(!read.isDownloadYdl);
        QCOMPARE(read.aBitrate, QString());
    }

    void damagedDatabaseIsReportedAndKept_data()
    {
        QTest::addColumn<QByteArray>("content");
        QTest::newRow("text file") << QByteArray("this is not a database\n");
        QTest::newRow("damaged header") << QByteArray("SQLite format 3\0garbage garbage garbage garbage", 48)
                                                   .leftJustified(4096, 'x');
    }
    void damagedDatabaseIsReportedAndKept()
    {
        QFETCH(QByteArray, content);
        const QString directory = makeTestFolder(QStringLiteral("store"));
        const QString path = directory + QStringLiteral("/library.db");
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(content);
        file.close();
        try {
            LibraryStore::open(directory);
            QFAIL("a damaged database must not open");
        } catch (const StoreError &error) {
            QVERIFY2(QString::fromUtf8(error.what()).contains(path), error.what());
        }
        QVERIFY(file.open(QIODevice::ReadOnly));
        QCOMPARE(file.readAll(), content);
    }

    void databaseOfANewerProgramIsRefused()
    {
        const QString directory = makeTestFolder(QStringLiteral("store"));
        LibraryStore::open(directory);
        {
            SqliteConnection raw(directory + QStringLiteral("/library.db"));
            raw.exec("PRAGMA user_version = 99");
        }
        QVERIFY_THROWS_EXCEPTION(StoreError, LibraryStore::open(directory));
    }

    void unreadableDatabaseIsReported()
    {
        if (::geteuid() == 0)
            QSKIP("root reads every file");
        const QString directory = makeTestFolder(QStringLiteral("store"));
        LibraryStore::open(directory);
        QFile::setPermissions(directory + QStringLiteral("/library.db"), QFileDevice::WriteOwner);
        QVERIFY_THROWS_EXCEPTION(StoreError, LibraryStore::open(directory));
    }
};

LUMORA_TEST_MAIN(LibraryStoreTest)
#include "LibraryStoreTest.moc"
