// SPDX-License-Identifier: GPL-3.0-or-later
#include "TestEnvironment.h"
#include "data/LibraryStore.h"
#include "data/sqlite/SqliteConnection.h"
#include "data/sqlite/StoreError.h"

#include <QAbstractItemModelTester>
#include <QAbstractListModel>
#include <QFile>
#include <QSignalSpy>

namespace {
// Builds a record with only the format, status, url, a fixed updatedAt and a "720" quality set,
// and empty strings or zero elsewhere. The defaults give status 0 and format "mp4", which the
// status and path queries below rely on.
YdlFile newFile(const QString &url, qint64 status = 0, const QString &format = QStringLiteral("mp4"))
{
    return YdlFile(format, QString(), 0, status, QString(), QStringLiteral("5-3-2024"), url, QStringLiteral("720"));
}

std::unique_ptr<LibraryStore> openWithRoots(const QString &directory)
{
    // A new library comes with its root folders.
    return LibraryStore::open(directory);
}

// Keeps the order the store returned, so comparing against it checks order as well as membership.
QList<qint64> idsOf(const QList<YdlFile> &files)
{
    QList<qint64> ids;
    for (const YdlFile &file : files)
        ids.append(file.id);
    return ids;
}
// Joins every captured filesChanged emission into one list, in emission order. Each emission
// carries a QList<FileChange> as its first argument, so a test can compare everything told since
// the spy was made or last cleared.
QList<FileChange> fileChangesOf(const QSignalSpy &spy)
{
    QList<FileChange> changes;
    for (const QList<QVariant> &arguments : spy)
        changes += arguments.at(0).value<QList<FileChange>>();
    return changes;
}

// Same as fileChangesOf, for the QList<FolderChange> that each foldersChanged emission carries.
QList<FolderChange> folderChangesOf(const QSignalSpy &spy)
{
    QList<FolderChange> changes;
    for (const QList<QVariant> &arguments : spy)
        changes += arguments.at(0).value<QList<FolderChange>>();
    return changes;
}

// The Download folder as a list model that follows the store the way a view's model does:
// rows come and go one by one, a change that leaves membership alone updates its row in place.
class DownloadRows final : public QAbstractListModel
{
public:
    // Seeds the rows from getAllFiles and only then follows filesChanged. Rows keep that starting
    // order, and added records go to the end.
    explicit DownloadRows(LibraryStore &store) : m_store(store)
    {
        m_ids = idsOf(store.getAllFiles());
        connect(&store, &LibraryStore::filesChanged, this, &DownloadRows::apply);
    }
    // A flat list: a valid parent asks for children, and there are none. QAbstractItemModelTester
    // checks exactly this.
    int rowCount(const QModelIndex &parent = {}) const override { return parent.isValid() ? 0 : int(m_ids.size()); }
    // Shows the record's download progress for the display role only. Nothing else is cached here.
    QVariant data(const QModelIndex &index, int role) const override
    {
        if (!index.isValid() || role != Qt::DisplayRole)
            return {};
        // Reads the record from the store on every call, so an in-place change only needs
        // dataChanged to show. A row whose record is gone yields an invalid QVariant.
        const auto file = m_store.getFile(m_ids.at(index.row()));
        return file ? QVariant(file->percentDownloaded) : QVariant();
    }
    QList<qint64> ids() const { return m_ids; }
    // Counts changes that found an existing row and neither added nor removed it.
    // aListModelFollowsTheChanges expects one per progress update.
    int inPlaceUpdates = 0;

private:
    // Handles each change on its own, in the order the store listed them, so the row count stays
    // in step with every begin/end pair the tester watches.
    void apply(const QList<FileChange> &changes)
    {
        for (const FileChange &change : changes) {
            // The row is looked up once before the kind is checked. It is -1 for an id the model
            // does not hold, and a removal or change of such an id then does nothing.
            const int row = int(m_ids.indexOf(change.id));
            if (change.kind == ChangeKind::added) {
                // First and last are both the current size, so exactly one row is appended. The
                // begin/end calls must bracket the change to m_ids, or attached views and the
                // tester see counts that disagree.
                beginInsertRows({}, int(m_ids.size()), int(m_ids.size()));
                m_ids.append(change.id);
                endInsertRows();
            } else if (change.kind == ChangeKind::removed && row >= 0) {
                beginRemoveRows({}, row, row);
                m_ids.removeAt(row);
                endRemoveRows();
            } else if (row >= 0) {
                ++inPlaceUpdates;
                // Same top-left and bottom-right index: only that one row is repainted.
                Q_EMIT dataChanged(index(row), index(row));
            }
        }
    }
    // A reference, not an owner: the model must not outlive the store it reads from.
    LibraryStore &m_store;
    QList<qint64> m_ids;
};

} // namespace

// QtTest runs each private slot below as a separate test, and each test opens its store in a
// folder from makeTestFolder.
class LibraryStoreTest : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    // The six roots get ids 1 to 6 in this order, all with parent 0. Later tests lean on these
    // ids: 1 is All, 2 Audio, 3 Video, 5 Collections and 6 Download.
    void newStoreGetsRootFoldersInOrder()
    {
        const QString directory = makeTestFolder(QStringLiteral("store"));
        auto store = openWithRoots(directory);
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
        // Opening it again leaves them alone.
        store.reset();
        // store.reset closes the first connection. Opening the same directory again must not
        // create a second set of roots.
        QCOMPARE(LibraryStore::open(directory)->getAllFolders().size(), 6);
    }

    // Folder ids are given unsorted to show that both sides of the link keep the order passed in.
    void addFileLinksBothRelationsInOrder()
    {
        auto store = openWithRoots(makeTestFolder(QStringLiteral("store")));
        QSignalSpy fileEvents(store.get(), &LibraryStore::filesChanged);
        QSignalSpy folderEvents(store.get(), &LibraryStore::foldersChanged);
        YdlFile file = newFile(QStringLiteral("https://example.org/a"));
        // One call touches four folders, yet each spy sees a single emission. The folder emission
        // lists every changed folder inside it, as changesSayWhatChanged shows.
        store->addFile(file, {5, 1, 6, 3});
        // addFile takes the record by reference and writes the new id back. The first file in a
        // fresh store gets 1.
        QCOMPARE(file.id, 1);
        QCOMPARE(fileEvents.count(), 1);
        QCOMPARE(folderEvents.count(), 1);

        // parentFolders keeps the order given, {5, 1, 6, 3}. Each of those folders lists the file
        // and counts one item.
        const YdlFile stored = *store->getFile(file.id);
        QCOMPARE(stored.parentFolders(), (QList<qint64>{5, 1, 6, 3}));
        for (qint64 folderId : {5, 1, 6, 3}) {
            QCOMPARE(store->getFolderById(folderId)->files(), QList<qint64>{file.id});
            QCOMPARE(store->numberOfItemsInFolder(folderId), 1);
        }
        // A folder not named in the call gets no link, so Audio (2) stays empty.
        QCOMPARE(store->numberOfItemsInFolder(2), 0);

        YdlFile second = newFile(QStringLiteral("https://example.org/b"));
        store->addFile(second, {1});
        // Folder 1 lists its files in the order they were linked, so the second record comes after
        // the first.
        QCOMPARE(idsOf(store->getAllFileInParentFolder(1)), (QList<qint64>{1, 2}));
    }

    void addFileToMissingFolderWritesNothing()
    {
        auto store = openWithRoots(makeTestFolder(QStringLiteral("store")));
        YdlFile file = newFile(QStringLiteral("https://example.org/a"));
        // Folder 99 does not exist. The whole add fails with StoreError, including the link to
        // folder 1 that came first in the list. The next two checks show that nothing at all was
        // written.
        QVERIFY_THROWS_EXCEPTION(StoreError, store->addFile(file, {1, 99}));
        QVERIFY(store->getAllFiles().isEmpty());
        QCOMPARE(store->numberOfItemsInFolder(1), 0);
    }

    // Ids come from a sequence that survives deletion and reopening. After 1 and 2 are added and 2
    // is deleted, the next file gets 3, not 2. Folders draw from their own sequence, so with the
    // six roots at 1 to 6 the first user folder gets 7.
    void idsAscendAndAreNeverReused()
    {
        const QString directory = makeTestFolder(QStringLiteral("store"));
        {
            // The inner scope closes this store before the directory is opened again.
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
        // An unknown id is a no-op: no emission, and both records remain.
        store->deleteFile(404);
        QCOMPARE(fileEvents.count(), 0);
        QCOMPARE(store->getAllFiles().size(), 2);

        // One emission for the deletion. The file leaves all three folders it was in, while the
        // kept record stays in 1 and 6.
        store->deleteFile(gone.id);
        QCOMPARE(fileEvents.count(), 1);
        QVERIFY(!store->getFile(gone.id));
        QCOMPARE(store->getFolderById(1)->files(), QList<qint64>{keep.id});
        QCOMPARE(store->getFolderById(6)->files(), QList<qint64>{keep.id});
        QVERIFY(store->getFolderById(3)->files().isEmpty());
    }

    // Mine sits under Collections (5), and Child sits under Mine.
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

        // Deleting a folder removes the folder row and its file links only. The file survives with
        // Mine dropped from its parentFolders, and Child still names the deleted id as its parent,
        // so foldersWithParent finds it.
        store->deleteFolder(mine.id);
        QVERIFY(!store->getFolderById(mine.id));
        QVERIFY(store->getFile(file.id));
        QCOMPARE(store->getFolderById(1)->files(), QList<qint64>{file.id});
        QCOMPARE(store->getFile(file.id)->parentFolders(), QList<qint64>{1});
        QCOMPARE(store->foldersWithParent(mine.id).size(), 1);
        QCOMPARE(store->numberOfItemsInFolder(mine.id), 0);
        QVERIFY(store->getAllFileInParentFolder(mine.id).isEmpty());
    }

    // The five rows below get ids 1 to 5 in order, with statuses 3, 4, 3, 3, 1 and formats mp3,
    // mp4, mp4, wav, m4a. Status 3 therefore matches ids 1, 3 and 4.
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
        QCOMPARE(idsOf(store->filesWithStatusIn({3})), (QList<qint64>{1, 3, 4}));
        // Statuses {3, 1} match ids 1, 3, 4 and 5, and descending order gives 5, 4, 3, 1. The
        // order of the statuses asked for does not matter.
        QCOMPARE(idsOf(store->filesWithStatusIn({3, 1}, SortOrder::descending)), (QList<qint64>{5, 4, 3, 1}));
        // An empty status list matches nothing, rather than meaning no filter.
        QVERIFY(store->filesWithStatusIn({}).isEmpty());
        const QStringList audio{QStringLiteral("mp3"), QStringLiteral("m4a"), QStringLiteral("wav")};
        QCOMPARE(idsOf(store->getAllFiles(SortOrder::descending)), (QList<qint64>{5, 4, 3, 2, 1}));
        // Parent 0 finds exactly the six roots. Collections has no children yet.
        QCOMPARE(store->foldersWithParent(0).size(), 6);
        QVERIFY(store->foldersWithParent(5).isEmpty());

        // Ids only, combined conditions, a folder's own order.
        const auto ids = [&store](const FileListQuery &query) {
            // Collects only the ids, in the order fileEntries returned them, so each query below
            // is checked for both membership and order.
            QList<qint64> list;
            for (const FileListEntry &entry : store->fileEntries(query))
                list.append(entry.id);
            return list;
        };
        // Conditions combine: status 3 gives 1, 3 and 4. Of those, id 3 is mp4 and not in the
        // audio list, which leaves 1 and 4, read descending as 4, 1.
        QCOMPARE(ids({.status = 3, .formats = audio, .order = SortOrder::descending}), (QList<qint64>{4, 1}));
        // An explicitly empty format list matches nothing. An unset formats field means no filter,
        // as the folder query below returns all five.
        QVERIFY(ids({.formats = QStringList{}}).isEmpty());
        // A folder query follows the folder's link order, which here is insertion order 1 to 5.
        QCOMPARE(ids({.folderId = 1}), (QList<qint64>{1, 2, 3, 4, 5}));
        QCOMPARE(ids({.status = 3, .folderId = 1}), (QList<qint64>{1, 3, 4}));
        // Only id 2 has status 4, so it is the first and only entry even with titles read too.
        QCOMPARE(store->fileEntries({.status = 4, .withTitles = true}).value(0).id, 2);
        // Pages: the next one starts after the last id of the one before, in either order and
        // in a folder's own order.
        QCOMPARE(ids({.order = SortOrder::descending, .limit = 2}), (QList<qint64>{5, 4}));
        // Paging by key: in descending order, after = 4 returns the ids below 4, up to the limit,
        // giving 3 and 2.
        QCOMPARE(ids({.order = SortOrder::descending, .limit = 2, .after = 4}), (QList<qint64>{3, 2}));
        // After 2 only id 1 is left, so the page comes back shorter than the limit.
        QCOMPARE(ids({.order = SortOrder::descending, .limit = 2, .after = 2}), (QList<qint64>{1}));
        // Ascending status-3 ids are 1, 3, 4. Starting after 1 with limit 1 gives 3.
        QCOMPARE(ids({.status = 3, .limit = 1, .after = 1}), (QList<qint64>{3}));
        // Folder 1's order filtered by status 3 is 1, 3, 4, and after 3 only 4 remains. This shows
        // that paging works on the folder's own order too.
        QCOMPARE(ids({.status = 3, .folderId = 1, .limit = 5, .after = 3}), (QList<qint64>{4}));
        // Starting after the last id of the folder yields an empty page.
        QCOMPARE(ids({.folderId = 1, .after = 5}), QList<qint64>{});

        // Whole records for the ids asked for, in that order; removed ones left out.
        store->deleteFile(3);
        // Results follow the order of the ids requested. The deleted id 3 and the never-used 99
        // are dropped without an error.
        const QList<YdlFile> some = store->getFiles({5, 3, 1, 99, 2});
        QCOMPARE(idsOf(some), (QList<qint64>{5, 1, 2}));
        // Id 5 was the m4a row and id 2 the status-4 row, which confirms the records match their
        // ids and not their positions in the request.
        QCOMPARE(some.at(0).format, QStringLiteral("m4a"));
        QCOMPARE(some.at(2).status, 4);
        QVERIFY(store->getFiles({}).isEmpty());
    }

    void copyWithChangesTheSameRecord()
    {
        YdlFile file = newFile(QStringLiteral("x"), 1);
        // copyWith changes only the fields named and returns a reference to the same record, so
        // calls can chain on it.
        YdlFile &result = file.copyWith({.error = QStringLiteral("boom"), .status = 4});
        QCOMPARE(&result, &file);
        QCOMPARE(file.status, 4);
        QCOMPARE(file.error, QStringLiteral("boom"));
        QCOMPARE(file.url, QStringLiteral("x"));
        // Untouched fields keep their values, and a freshly built record's metadata reads as "{}".
        QCOMPARE(file.metaData(), QStringLiteral("{}"));
    }

    void everyFieldRoundTrips()
    {
        const QString directory = makeTestFolder(QStringLiteral("store"));
        auto store = openWithRoots(directory);
        // The url holds a non-ASCII letter, a query string and quotes, to check that such text
        // survives storage unchanged.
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
        // A second store is opened while the first stays open, so the values are read back from
        // the file and not from memory.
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
        // Artists in the summary are parsed from the stored metadata JSON, so they survive the
        // round trip too.
        QCOMPARE(read.summary().artists, (QStringList{QStringLiteral("A"), QStringLiteral("B")}));
    }

    // The artists the players show are those yt-dlp writes into the file's tags: the first
    // given of artist(s), creator(s), uploader and uploader id.
    void artistsAreWhatTheTagsSay_data()
    {
        // Each row pairs a metadata JSON text with the artists the summary must give. "artists"
        // wins over "artist" even when both are present, a null "artists" falls through to the
        // uploader, and with no candidate at all the list is empty.
        QTest::addColumn<QString>("metadata");
        QTest::addColumn<QStringList>("artists");
        QTest::newRow("artists") << QStringLiteral(R"({"artists": ["A", "B"], "artist": "A, B", "uploader": "U"})")
                                 << QStringList{QStringLiteral("A"), QStringLiteral("B")};
        QTest::newRow("artist alone") << QStringLiteral(R"({"artist": "Solo", "uploader": "U"})")
                                      << QStringList{QStringLiteral("Solo")};
        QTest::newRow("creator") << QStringLiteral(R"({"creators": ["Maker"], "uploader": "U"})")
                                 << QStringList{QStringLiteral("Maker")};
        QTest::newRow("only the uploader") << QStringLiteral(R"({"artists": null, "uploader": "Fixture Band"})")
                                           << QStringList{QStringLiteral("Fixture Band")};
        QTest::newRow("only the uploader id") << QStringLiteral(R"({"uploader_id": "@band"})")
                                              << QStringList{QStringLiteral("@band")};
        QTest::newRow("none") << QStringLiteral(R"({"title": "x"})") << QStringList{};
    }
    void artistsAreWhatTheTagsSay()
    {
        QFETCH(QString, metadata);
        QFETCH(QStringList, artists);
        auto store = openWithRoots(makeTestFolder(QStringLiteral("store")));
        YdlFile file = newFile(QStringLiteral("x"));
        // Set before adding, so the stored metadata is what the listed record's summary reads.
        file.setMetaData(metadata);
        store->addFile(file, {1});
        // The record comes from a list call, so this also checks that the summary works without
        // its full metadata loaded.
        QCOMPARE(store->getAllFiles().first().summary().artists, artists);
    }

    void listsReadMetadataOnlyWhenUsed()
    {
        auto store = openWithRoots(makeTestFolder(QStringLiteral("store")));
        YdlFile file = newFile(QStringLiteral("x"));
        file.setMetaData(QString::fromUtf8("{\"title\":\"Song\",\"thumbnail\":\"https://img/1.jpg\",\"artists\":[\"Ann\"]}"));
        store->addFile(file, {1});

        YdlFile listed = store->getAllFiles().first();
        // Records from list calls do not carry their metadata loaded. The summary still gives
        // title, thumbnail and artists without loading it, since the field is still unloaded after
        // the summary calls.
        QVERIFY(!listed.metaDataField().isLoaded());
        QCOMPARE(listed.summary().title, QStringLiteral("Song"));
        QCOMPARE(listed.summary().thumbnail, QStringLiteral("https://img/1.jpg"));
        QCOMPARE(listed.summary().artists, QStringList{QStringLiteral("Ann")});

        // Saving a listed record without touching its metadata keeps the stored metadata.
        listed.copyWith({.percentDownloaded = 40.0});
        // Saving a listed record whose metadata was never loaded must not overwrite the stored
        // JSON. updateFile returns true because the record exists.
        QVERIFY(store->updateFile(listed));
        QVERIFY(!listed.metaDataField().isLoaded());
        QCOMPARE(store->getFile(file.id)->metaData(), file.metaData());
        // Asking a listed record for its metadata still gives the stored text.
        QCOMPARE(listed.metaData(), file.metaData());
    }

    void metadataNeverWrittenReadsEmpty()
    {
        const QString directory = makeTestFolder(QStringLiteral("store"));
        auto store = openWithRoots(directory);
        YdlFile file = newFile(QStringLiteral("x"));
        store->addFile(file, {1});
        // A second raw connection removes every metadata row behind the store's back. A record
        // with no metadata row reads as a null QString, not as "{}".
        SqliteConnection raw(store->databasePath());
        raw.exec("DELETE FROM YdlFileMetaData");
        QCOMPARE(store->getFile(file.id)->metaData(), QString());
    }

    void updateDoesNotResurrectADeletedFile()
    {
        auto store = openWithRoots(makeTestFolder(QStringLiteral("store")));
        YdlFile file = newFile(QStringLiteral("x"));
        store->addFile(file, {1, 6});
        // A copy is taken before the deletion and is saved afterwards.
        YdlFile running = *store->getFile(file.id);
        store->deleteFile(file.id);
        running.copyWith({.percentDownloaded = 90.0});
        // Updating a record that no longer exists returns false and must not insert it again, in
        // any folder.
        QVERIFY(!store->updateFile(running));
        QVERIFY(!store->getFile(file.id));
        QVERIFY(store->getAllFiles().isEmpty());
    }

    void settingDownloadReadsAbsentValuesAsSpecified()
    {
        const QString directory = makeTestFolder(QStringLiteral("store"));
        auto store = LibraryStore::open(directory);
        // A new store holds no download setting, so the lookup is empty.
        QVERIFY(!store->getSettingDownload(1));
        QSignalSpy events(store.get(), &LibraryStore::settingDownloadChanged);
        SettingDownload setting;
        setting.startTime = QStringLiteral("00:01:00");
        setting.vSize = QStringLiteral("1080");
        setting.aFormat = QStringLiteral("mp3");
        setting.dlAudio = true;
        // One put gives exactly one settingDownloadChanged emission.
        store->putSettingDownload(setting);
        QCOMPARE(events.count(), 1);
        // Read through a fresh store, so the comparison is against what was written to the file.
        const SettingDownload read = *LibraryStore::open(directory)->getSettingDownload(1);
        QCOMPARE(read, setting);
        // Fields that were never set come back empty: the optional ones as absent, and aBitrate as
        // an empty QString.
        QVERIFY(!read.endTime);
        QVERIFY(!read.vFormat);
        QVERIFY(!read.isDownloadYdl);
        QCOMPARE(read.aBitrate, QString());
    }

    // Two kinds of damage: plain text, and a file that starts with the SQLite header string but
    // holds garbage after it, padded to 4096 bytes with 'x'. The explicit size keeps the embedded
    // null byte, which a plain C-string constructor would stop at.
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
        // open must throw a StoreError whose message names the file's path. The QFAIL is reached
        // only if open returned normally.
        try {
            LibraryStore::open(directory);
            QFAIL("a damaged database must not open");
        } catch (const StoreError &error) {
            QVERIFY2(QString::fromUtf8(error.what()).contains(path), error.what());
        }
        // The damaged file must be left byte for byte as it was, not replaced or rebuilt.
        QVERIFY(file.open(QIODevice::ReadOnly));
        QCOMPARE(file.readAll(), content);
    }

    void databaseOfANewerProgramIsRefused()
    {
        const QString directory = makeTestFolder(QStringLiteral("store"));
        // Creates a valid library first. The inner scope then marks it with a schema version above
        // any the program writes, and closes the raw connection before the store opens again.
        LibraryStore::open(directory);
        {
            SqliteConnection raw(directory + QStringLiteral("/library.db"));
            raw.exec("PRAGMA user_version = 99");
        }
        QVERIFY_THROWS_EXCEPTION(StoreError, LibraryStore::open(directory));
    }

    void unreadableDatabaseIsReported()
    {
        // File permissions do not stop root from reading, so the test would not fail the way it
        // expects.
        if (::geteuid() == 0)
            QSKIP("root reads every file");
        const QString directory = makeTestFolder(QStringLiteral("store"));
        LibraryStore::open(directory);
        // Write-only for the owner, so opening the database for reading fails, and that must
        // surface as a StoreError.
        QFile::setPermissions(directory + QStringLiteral("/library.db"), QFileDevice::WriteOwner);
        QVERIFY_THROWS_EXCEPTION(StoreError, LibraryStore::open(directory));
    }

    void changesSayWhatChanged()
    {
        auto store = openWithRoots(makeTestFolder(QStringLiteral("store")));
        QSignalSpy fileEvents(store.get(), &LibraryStore::filesChanged);
        QSignalSpy folderEvents(store.get(), &LibraryStore::foldersChanged);
        YdlFile file = newFile(QStringLiteral("https://example.org/a"));
        store->addFile(file, {1, 6, 3});
        // An add is one file change marked added with all fields. Each linked folder is told as
        // changed, in the order the folders were given.
        QCOMPARE(fileChangesOf(fileEvents), (QList<FileChange>{{file.id, ChangeKind::added, FileChange::allFields}}));
        QCOMPARE(folderChangesOf(folderEvents), (QList<FolderChange>{{1, ChangeKind::changed},
                                                                      {6, ChangeKind::changed},
                                                                      {3, ChangeKind::changed}}));
        fileEvents.clear();
        folderEvents.clear();

        // Progress alone: the row updates in place.
        YdlFile running = *store->getFile(file.id);
        running.copyWith({.percentDownloaded = 42.0});
        QVERIFY(store->updateFile(running));
        QList<FileChange> changes = fileChangesOf(fileEvents);
        QCOMPARE(changes.size(), 1);
        // Only progress differs from the stored row, so the change names only that field, and it
        // does not move the record between views.
        QCOMPARE(changes.first().fields, FileFields(FileField::percentDownloaded));
        QVERIFY(!changes.first().changesMembership());

        // Title, metadata and path together, still in place.
        fileEvents.clear();
        running.copyWith({.metaData = QStringLiteral("{\"title\":\"T\"}"), .path = QStringLiteral("/x/T.mp4"),
                          .title = QStringLiteral("T")});
        QVERIFY(store->updateFile(running));
        changes = fileChangesOf(fileEvents);
        // Several differing fields are reported together as one mask in a single change.
        QCOMPARE(changes.first().fields,
                 FileFields(FileField::metaData) | FileField::path | FileField::title);
        QVERIFY(!changes.first().changesMembership());

        // Status moves a record between folder views.
        fileEvents.clear();
        running.copyWith({.status = valueOf(DownloadStatus::successful)});
        QVERIFY(store->updateFile(running));
        changes = fileChangesOf(fileEvents);
        QCOMPARE(changes.first().fields, FileFields(FileField::status));
        // Status decides which filtered views hold a record, so a status change counts as a
        // membership change.
        QVERIFY(changes.first().changesMembership());

        // Saving what is stored already writes nothing and says nothing.
        fileEvents.clear();
        YdlFile same = *store->getFile(file.id);
        // Saving the record exactly as stored still succeeds, but emits nothing.
        QVERIFY(store->updateFile(same));
        QCOMPARE(fileEvents.count(), 0);

        store->deleteFile(file.id);
        QCOMPARE(fileChangesOf(fileEvents), (QList<FileChange>{{file.id, ChangeKind::removed, FileChange::allFields}}));
        // On deletion the folders are told in ascending id order, 1, 3, 6, not in the order they
        // were linked.
        QCOMPARE(folderChangesOf(folderEvents), (QList<FolderChange>{{1, ChangeKind::changed},
                                                                      {3, ChangeKind::changed},
                                                                      {6, ChangeKind::changed}}));
        QCOMPARE(store->getFolderById(6)->files(), QList<qint64>{});
    }

    void folderChangesNameTheFolder()
    {
        auto store = openWithRoots(makeTestFolder(QStringLiteral("store")));
        QSignalSpy folderEvents(store.get(), &LibraryStore::foldersChanged);
        YdlFolder mine(QStringLiteral("assets/svg/ic_folder.svg"), QStringLiteral("Mine"),
                       qint64(YdlFolderType::defaultFolder));
        mine.parentFolderId = 5;
        // The first addFolder assigns the id and reports added. The second, with that id now set,
        // updates the row and reports changed.
        store->addFolder(mine);
        mine.name = QStringLiteral("Ours");
        store->addFolder(mine);
        store->deleteFolder(mine.id);
        store->deleteFolder(mine.id); // gone already: nothing to say
        // The second deletion of the same folder adds nothing to the list.
        QCOMPARE(folderChangesOf(folderEvents), (QList<FolderChange>{{mine.id, ChangeKind::added},
                                                                      {mine.id, ChangeKind::changed},
                                                                      {mine.id, ChangeKind::removed}}));
    }

    void aListModelFollowsTheChanges()
    {
        auto store = openWithRoots(makeTestFolder(QStringLiteral("store")));
        DownloadRows rows(*store);
        // The tester checks the model's invariants on every signal it emits while the store
        // changes below.
        QAbstractItemModelTester tester(&rows, QAbstractItemModelTester::FailureReportingMode::QtTest);
        QList<YdlFile> files;
        for (int i = 0; i < 4; ++i) {
            YdlFile file = newFile(QStringLiteral("https://example.org/%1").arg(i));
            // Each file is linked to All and Download.
            store->addFile(file, {1, 6});
            files.append(file);
        }
        for (YdlFile &file : files) {
            YdlFile stored = *store->getFile(file.id);
            stored.copyWith({.percentDownloaded = 50.0});
            // Progress alone keeps membership, so each of these four updates should reach the
            // model as an in-place change, not as a remove and insert.
            store->updateFile(stored);
        }
        store->deleteFile(files.at(1).id);
        store->deleteFile(files.at(3).id);
        // After two deletions the rows still match the store's own list, in its order.
        QCOMPARE(rows.ids(), idsOf(store->getAllFiles()));
        QCOMPARE(rows.inPlaceUpdates, 4);
        // Row 0 is the first file, whose progress was set to 50.
        QCOMPARE(rows.data(rows.index(0), Qt::DisplayRole).toDouble(), 50.0);
    }

    void writesOfAnotherProcessAreNoticed()
    {
        const QString directory = makeTestFolder(QStringLiteral("store"));
        auto store = openWithRoots(directory);
        QSignalSpy elsewhere(store.get(), &LibraryStore::changedElsewhere);
        QSignalSpy files(store.get(), &LibraryStore::filesChanged);
        QSignalSpy options(store.get(), &LibraryStore::settingDownloadChanged);
        // Its own writes are itemised at once, never "elsewhere".
        YdlFile file = newFile(QStringLiteral("x"));
        store->addFile(file, {1});
        // Checking right after its own write reports nothing more, because that write was already
        // told when it happened.
        store->checkOtherProcesses();
        QCOMPARE(elsewhere.count(), 0);
        QCOMPARE(fileChangesOf(files), (QList<FileChange>{{file.id, ChangeKind::added, FileChange::allFields}}));
        files.clear();

        // Another connection to the same file stands for another process.
        auto other = LibraryStore::open(directory);
        // Within about a second without being asked.
        other->putSettingDownload(SettingDownload{});
        // QTRY spins the event loop until the count matches or 10 seconds pass, so the store must
        // notice on its own, without checkOtherProcesses being called.
        QTRY_COMPARE_WITH_TIMEOUT(options.count(), 1, 10000);
        // Drops any file changes reported while waiting, so the next check is counted from here.
        files.clear();

        YdlFile theirs = *other->getFile(file.id);
        theirs.copyWith({.status = valueOf(DownloadStatus::paused)});
        QVERIFY(other->updateFile(theirs));
        store->checkOtherProcesses();
        // A status change made elsewhere is told as a plain change carrying all fields, since
        // membership may have moved.
        QCOMPARE(fileChangesOf(files), (QList<FileChange>{{file.id, ChangeKind::changed, FileChange::allFields}}));
        store->checkOtherProcesses();
        // A second check finds nothing new: each outside change is told once.
        QCOMPARE(files.count(), 1);
        QCOMPARE(elsewhere.count(), 0);
        QCOMPARE(store->getFile(file.id)->status, valueOf(DownloadStatus::paused));
    }

    // Another process's writes are read by their change numbers: only the records it touched,
    // and a change that leaves every folder's list alone says so.
    void onlyWhatAnotherProcessChangedIsTold()
    {
        const QString directory = makeTestFolder(QStringLiteral("store"));
        auto store = openWithRoots(directory);
        QList<YdlFile> mine;
        for (int i = 0; i < 5; ++i) {
            YdlFile file = newFile(QStringLiteral("https://example.org/%1").arg(i), valueOf(DownloadStatus::downloading));
            store->addFile(file, {1, 6});
            mine.append(file);
        }
        auto other = LibraryStore::open(directory);
        // Its first write also lets this store catch up with its own writes told before.
        other->putSettingDownload(SettingDownload{});
        store->checkOtherProcesses();
        QSignalSpy elsewhere(store.get(), &LibraryStore::changedElsewhere);
        QSignalSpy files(store.get(), &LibraryStore::filesChanged);

        YdlFile progressing = *other->getFile(mine.at(2).id);
        progressing.copyWith({.percentDownloaded = 42.0});
        QVERIFY(other->updateFile(progressing));
        store->checkOtherProcesses();
        // Only the touched record is told. Its change carries every field except the membership
        // ones, since the outside write left every folder's list alone.
        QCOMPARE(fileChangesOf(files),
                 (QList<FileChange>{{mine.at(2).id, ChangeKind::changed,
                                     FileChange::allFields & ~FileChange::membershipFields}}));
        // The store reads the value the other connection wrote.
        QCOMPARE(store->getFile(mine.at(2).id)->percentDownloaded, 42.0);
        files.clear();

        // Its metadata counts as a change of the record.
        YdlFile described = *other->getFile(mine.at(4).id);
        described.setMetaData(QStringLiteral("{\"title\": \"New\"}"));
        QVERIFY(other->updateFile(described));
        store->checkOtherProcesses();
        QCOMPARE(fileChangesOf(files).size(), 1);
        // A metadata-only update elsewhere still counts as a change of that one record.
        QCOMPARE(fileChangesOf(files).first().id, mine.at(4).id);
        files.clear();

        // A record added and one removed, in one look.
        YdlFile added = newFile(QStringLiteral("https://example.org/new"));
        other->addFile(added, {1, 6});
        other->deleteFile(mine.at(0).id);
        store->checkOtherProcesses();
        // One check gathers both the addition and the removal. The order between them is not
        // fixed, so each is looked for with contains.
        const QList<FileChange> told = fileChangesOf(files);
        QCOMPARE(told.size(), 2);
        QVERIFY(told.contains(FileChange{added.id, ChangeKind::added, FileChange::allFields}));
        QVERIFY(told.contains(FileChange{mine.at(0).id, ChangeKind::removed, FileChange::allFields}));
        QCOMPARE(elsewhere.count(), 0);

        // Folders are re-read whole.
        YdlFolder folder(QStringLiteral("assets/svg/ic_folder.svg"), QStringLiteral("Theirs"), 6);
        folder.parentFolderId = 5;
        // Folder changes from elsewhere are not itemised. The check reports them with one
        // changedElsewhere emission for the whole library.
        QVERIFY(other->addFolder(folder));
        store->checkOtherProcesses();
        QCOMPARE(elsewhere.count(), 1);
    }

    void manyChangesElsewhereAreReadAgainWhole()
    {
        const QString directory = makeTestFolder(QStringLiteral("store"));
        auto store = openWithRoots(directory);
        QSignalSpy elsewhere(store.get(), &LibraryStore::changedElsewhere);
        QSignalSpy files(store.get(), &LibraryStore::filesChanged);
        {
            SqliteConnection raw(store->databasePath());
            // Inserts maxItemisedChanges + 1 rows in one transaction, since the loop runs from 0
            // through the limit inclusive. reset lets the same prepared statement run again.
            WriteTransaction transaction(raw);
            auto insert = raw.prepare("INSERT INTO YdlFile (title, status, format) VALUES ('t', 3, 'mp4')");
            for (int i = 0; i <= LibraryStore::maxItemisedChanges; ++i) {
                insert.reset();
                insert.run();
            }
            transaction.commit();
        }
        store->checkOtherProcesses();
        // Past the limit the store stops listing changes one by one and emits changedElsewhere
        // once, with no filesChanged at all.
        QCOMPARE(elsewhere.count(), 1);
        QCOMPARE(files.count(), 0);
    }

    void optionsAndWorkFolderAreKeptWithTheRecord()
    {
        const QString directory = makeTestFolder(QStringLiteral("store"));
        auto store = openWithRoots(directory);
        YdlFile file = newFile(QStringLiteral("x"));
        const SettingDownloadMapper options = SettingDownloadMapper{}.set(
            {.aBitrate = AudioBitrate::a320k, .aFormat = AudioFormat::wav, .dlAudio = true, .dlVideo = false,
             .endTime = QStringLiteral("00:01:00"), .useEndTime = false});
        // The download options and work folder are stored with the record and must come back equal
        // through a fresh store.
        file.setDownloadOptions(options);
        file.workFolder = QStringLiteral("/d/.lumora-work-1-abc");
        store->addFile(file, {1});
        const YdlFile read = *LibraryStore::open(directory)->getFile(file.id);
        QCOMPARE(read.downloadOptions(), std::optional<SettingDownloadMapper>(options));
        QCOMPARE(read.workFolder, QStringLiteral("/d/.lumora-work-1-abc"));
        // A record built without options reports none, as an empty optional.
        QVERIFY(!newFile(QStringLiteral("y")).downloadOptions());
    }

    void olderLibrariesAreMigrated()
    {
        // A library of the first schema, with its root folders made by the program then.
        const QString directory = makeTestFolder(QStringLiteral("store"));
        {
            SqliteConnection raw(directory + QStringLiteral("/library.db"));
            raw.exec("CREATE TABLE YdlFile (id INTEGER PRIMARY KEY AUTOINCREMENT, title TEXT, path TEXT, url TEXT, "
                     "format TEXT, videoQuality TEXT, updatedAt TEXT, percentDownloaded REAL, status INTEGER, "
                     "error TEXT, duration INTEGER, commandInfo TEXT, commandDownload TEXT, "
                     "commnadFormatAndCut TEXT, metaTitle TEXT, metaThumbnail TEXT, metaArtists TEXT);"
                     "CREATE TABLE YdlFileMetaData (fileId INTEGER PRIMARY KEY, metaData TEXT);"
                     "CREATE TABLE YdlFolder (id INTEGER PRIMARY KEY AUTOINCREMENT, name TEXT, imageUrl TEXT, "
                     "type INTEGER, parentFolderId INTEGER NOT NULL DEFAULT 0);"
                     "CREATE TABLE YdlFile_parentFolders (fileId INTEGER NOT NULL, position INTEGER NOT NULL, "
                     "folderId INTEGER NOT NULL, PRIMARY KEY (fileId, position)) WITHOUT ROWID;"
                     "CREATE TABLE YdlFolder_files (folderId INTEGER NOT NULL, position INTEGER NOT NULL, "
                     "fileId INTEGER NOT NULL, PRIMARY KEY (folderId, position)) WITHOUT ROWID;"
                     "CREATE TABLE SettingDownload (id INTEGER PRIMARY KEY, startTime TEXT, endTime TEXT, "
                     "useStartTime INTEGER, useEndTime INTEGER, dlVideo INTEGER, dlAudio INTEGER, "
                     "dlThumbnail INTEGER, dlSubtitles INTEGER, vSize TEXT, aBitrate TEXT, vFormat TEXT, "
                     "aFormat TEXT, sponsorBlock INTEGER, isDownloadYdl INTEGER);"
                     "INSERT INTO YdlFolder (name, imageUrl, type) VALUES ('All', 'a', 1), ('Audio', 'a', 3), "
                     "('Video', 'a', 2), ('Playlist', 'a', 4), ('Collections', 'a', 5), ('Download', 'a', 0), "
                     "('Mine', 'a', 6);"
                     "INSERT INTO YdlFile (title, status, format) VALUES ('old', 2, 'mp4');"
                     "PRAGMA user_version = 1;");
        }
        // Opening migrates the schema in place. The seven folders of the old library are kept as
        // they are, with no second set of roots added.
        auto store = LibraryStore::open(directory);
        QCOMPARE(store->getAllFolders().size(), 7);
        const YdlFile old = *store->getFile(1);
        QCOMPARE(old.title, QStringLiteral("old"));
        // Fields the old schema lacked read as empty: no work folder and no download options.
        QVERIFY(old.workFolder.isEmpty());
        QVERIFY(!old.downloadOptions());
        // Its records are numbered from now on: another process's change of one is told.
        QSignalSpy files(store.get(), &LibraryStore::filesChanged);
        YdlFile changed = old;
        changed.copyWith({.percentDownloaded = 10.0});
        // A second, temporary store updates the old record. After migration that record is
        // numbered for change tracking, so the first store's check tells exactly this one change.
        QVERIFY(LibraryStore::open(directory)->updateFile(changed));
        store->checkOtherProcesses();
        QCOMPARE(fileChangesOf(files).size(), 1);
        QCOMPARE(fileChangesOf(files).first().id, old.id);
    }

    void filesAreFoundByPath()
    {
        auto store = openWithRoots(makeTestFolder(QStringLiteral("store")));
        YdlFile a = newFile(QStringLiteral("a")), b = newFile(QStringLiteral("b")), c = newFile(QStringLiteral("c"));
        a.path = QStringLiteral("/d/T.mp4");
        b.path = QStringLiteral("/d/T.mp4");
        store->addFile(a, {1});
        store->addFile(b, {1});
        store->addFile(c, {1});
        // Matching is on the exact path. Both records sharing it are returned, in id order.
        QCOMPARE(idsOf(store->filesWithPath(QStringLiteral("/d/T.mp4"))), (QList<qint64>{a.id, b.id}));
        // An empty path matches nothing, not even c, whose path was never set.
        QVERIFY(store->filesWithPath(QString()).isEmpty());
        // All three records have status 0 from newFile, and none has 4.
        QCOMPARE(idsOf(store->filesWithStatusIn({0, 4})), (QList<qint64>{a.id, b.id, c.id}));
    }
};

LUMORA_TEST_MAIN(LibraryStoreTest)
#include "LibraryStoreTest.moc"
