// SPDX-License-Identifier: GPL-3.0-or-later
// A playlist's folder remembers the playlist's link: stored with the folder, found again by
// the link written otherwise, and learnt by folders of older libraries where a record knows it.
#include "TestEnvironment.h"
#include "data/LibrarySchema.h"
#include "data/LibraryStore.h"
#include "data/sqlite/SqliteConnection.h"

#include <QDir>

namespace {
// Builds a default-type folder under the playlist root; with the link left out, playlistUrl stays
// empty, which is the state the second test gives its folders before the library is downgraded.
YdlFolder playlistFolder(const QString &name, const QString &link = {})
{
    YdlFolder folder(QStringLiteral("assets/svg/ic_folder.svg"), name, qint64(YdlFolderType::defaultFolder));
    folder.parentFolderId = RootFolderId::playlist;
    folder.playlistUrl = link;
    return folder;
}
} // namespace

class PlaylistFolderLinkTest : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    // QtTest calls init before every test slot, so each test opens its library in a fresh folder,
    // and the folder ids checked in the second test count from a new library.
    void init() { m_folder = makeTestFolder(QStringLiteral("playlist-link")); }

    void theLinkIsStoredAndFoundWrittenOtherwise()
    {
        auto store = LibraryStore::open(m_folder);
        // The link is stored with www and https, while a lookup below uses http, no www and an
        // extra utm_source parameter, so folderOfPlaylist is expected to match links written
        // differently.
        YdlFolder road = playlistFolder(QStringLiteral("Road trip"), QStringLiteral("https://www.example.com/list?id=7"));
        store->addFolder(road);
        YdlFolder other = playlistFolder(QStringLiteral("Other"), QStringLiteral("https://example.com/list?id=8"));
        store->addFolder(other);
        // A collection with the same link is no playlist folder.
        YdlFolder collection = playlistFolder(QStringLiteral("Mine"), QStringLiteral("https://example.com/list?id=9"));
        // Moved under the collections root, this folder keeps its link but must not be found by
        // folderOfPlaylist, as the check for id=9 confirms.
        collection.parentFolderId = RootFolderId::collections;
        store->addFolder(collection);

        // The stored link reads back exactly as written, so any matching of other spellings
        // happens at lookup time.
        QCOMPARE(store->getFolderById(road.id)->playlistUrl, QStringLiteral("https://www.example.com/list?id=7"));
        QCOMPARE(store->folderOfPlaylist(QStringLiteral("http://example.com/list?id=7&utm_source=mail"))->id, road.id);
        QCOMPARE(store->folderOfPlaylist(QStringLiteral("https://example.com/list?id=8"))->id, other.id);
        QVERIFY(!store->folderOfPlaylist(QStringLiteral("https://example.com/list?id=9")));
        // A link that no folder holds gives an empty result rather than a folder.
        QVERIFY(!store->folderOfPlaylist(QStringLiteral("https://example.com/list?id=1")));
    }

    void olderPlaylistFoldersLearnTheLinkTheirRecordsKnow()
    {
        {
            auto store = LibraryStore::open(m_folder);
            YdlFolder known = playlistFolder(QStringLiteral("Known"));
            store->addFolder(known);
            YdlFolder unknown = playlistFolder(QStringLiteral("Unknown"));
            store->addFolder(unknown);
            YdlFile first(QStringLiteral("mp4"), QString(), 0, 3, QString(), QStringLiteral("1-1-2026"),
                          QStringLiteral("https://example.com/v/1"), QStringLiteral("720"));
            first.setMetaData(QStringLiteral("{\"id\": \"1\", \"playlist_webpage_url\": \"https://example.com/feed\"}"));
            store->addFile(first, {known.id});
            YdlFile second(QStringLiteral("mp4"), QString(), 0, 3, QString(), QStringLiteral("1-1-2026"),
                           QStringLiteral("https://example.com/v/2"), QStringLiteral("720"));
            second.setMetaData(QStringLiteral("{\"id\": \"2\"}"));
            store->addFile(second, {unknown.id});
        }
        {
            // The library as the schema before made it: no column for the link.
            SqliteConnection raw(QDir(m_folder).filePath(LibraryStore::fileName()));
            // Dropping the column and setting user_version to 4 makes the file look like a
            // version-4 library, so the next open has to migrate it to the current version 5.
            raw.exec("ALTER TABLE YdlFolder DROP COLUMN playlistUrl; PRAGMA user_version = 4;");
        }
        auto store = LibraryStore::open(m_folder);
        // The test expects the two folders added above to have ids 7 and 8 in a fresh library.
        QCOMPARE(store->getFolderById(7)->name, QStringLiteral("Known"));
        // Known learns its link from the playlist_webpage_url in its file's metadata, while
        // Unknown, whose file has none, stays empty; the playlist root itself gets no link either.
        QCOMPARE(store->getFolderById(7)->playlistUrl, QStringLiteral("https://example.com/feed"));
        QCOMPARE(store->getFolderById(8)->playlistUrl, QString());
        QCOMPARE(store->getFolderById(RootFolderId::playlist)->playlistUrl, QString());
        QCOMPARE(store->folderOfPlaylist(QStringLiteral("https://example.com/feed"))->id, 7);
        QCOMPARE(LibrarySchema::currentVersion(), 5);
    }

private:
    QString m_folder;
};

LUMORA_TEST_MAIN(PlaylistFolderLinkTest)
#include "PlaylistFolderLinkTest.moc"
