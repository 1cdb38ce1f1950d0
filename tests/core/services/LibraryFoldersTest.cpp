// SPDX-License-Identifier: GPL-3.0-or-later
#include "TestEnvironment.h"
#include "data/LibraryStore.h"
#include "services/LibraryFolders.h"

#include <QSignalSpy>

// Each test starts from a fresh store built in init, holding one record linked to the All and
// Download roots and one user folder under Collections.
class LibraryFoldersTest : public QObject
{
    Q_OBJECT
    std::unique_ptr<LibraryStore> m_store;
    // Id of the record added in init; each test links or deletes this one record.
    qint64 m_record = 0;
    // Id of the folder made through LibraryFolders::addFolder in init; its name is given with
    // extra spaces.
    qint64 m_userFolder = 0;

    // Walks every folder and rereads each one by id, keeping the ids whose file list holds fileId.
    // Tests compare this listing before and after a link, so a refused link must leave it
    // unchanged.
    QList<qint64> foldersListing(qint64 fileId)
    {
        QList<qint64> folders;
        for (const YdlFolder &folder : m_store->getAllFolders())
            if (m_store->getFolderById(folder.id)->files().contains(fileId))
                folders.append(folder.id);
        return folders;
    }

private Q_SLOTS:
    void init()
    {
        // Each test gets a store in its own test folder, so nothing carries over between tests.
        m_store = LibraryStore::open(makeTestFolder(QStringLiteral("store")));
        YdlFile file(QStringLiteral("mp4"), {}, 0, 3, QStringLiteral("Summer song"), QStringLiteral("1-1-2025"),
                     QStringLiteral("https://example.org/v"), {});
        // The id is read back from file after addFile, and the record starts in the All and
        // Download roots only.
        m_store->addFile(file, {RootFolderId::all, RootFolderId::download});
        m_record = file.id;
        // The name "  Road trip " carries leading and trailing spaces; the next test expects "Road
        // trip", so addFolder trims it.
        m_userFolder = LibraryFolders(*m_store).addFolder(QStringLiteral("  Road trip "), RootFolderId::collections).id;
    }

    // A folder made by the user keeps the parent it was given, the default folder type and the
    // default icon.
    void aNewFolderIsTheUsersUnderItsParent()
    {
        const std::optional<YdlFolder> folder = m_store->getFolderById(m_userFolder);
        QVERIFY(folder);
        QCOMPARE(folder->name, QStringLiteral("Road trip"));
        QCOMPARE(folder->parentFolderId, RootFolderId::collections);
        QCOMPARE(folder->folderType(), YdlFolderType::defaultFolder);
        QCOMPARE(folder->imageUrl, QString::fromLatin1(YdlFolder::defaultIcon));
    }

    void aRecordIsListedWhereTheFolderTakesIt_data()
    {
        // The user's folder id is known only after init, so 0 marks it here and the test maps it
        // at run time.
        QTest::addColumn<qint64>("target"); // 0: the user's folder
        QTest::addColumn<bool>("listed");
        QTest::newRow("the user's folder") << qint64(0) << true;
        QTest::newRow("Collections") << RootFolderId::collections << true;
        // Audio and Download refuse a direct link, so addFileToFolder returns no id and the
        // record's listing stays as it was.
        QTest::newRow("Audio lists by format") << RootFolderId::audio << false;
        QTest::newRow("Download lists by its own rule") << RootFolderId::download << false;
    }
    void aRecordIsListedWhereTheFolderTakesIt()
    {
        QFETCH(qint64, target);
        QFETCH(bool, listed);
        // Maps the 0 marker to this run's user folder; root ids are used as given.
        const qint64 targetId = target == 0 ? m_userFolder : target;
        const QList<qint64> before = foldersListing(m_record);
        // The target folder is read back from the store by id and passed whole; the returned
        // optional tells whether a link was made.
        const std::optional<qint64> linked =
            LibraryFolders(*m_store).addFileToFolder(m_record, *m_store->getFolderById(targetId));
        // When a link is made, the returned id is the target itself, not a new folder.
        QCOMPARE(linked.has_value(), listed);
        if (listed) {
            QCOMPARE(*linked, targetId);
            QVERIFY(foldersListing(m_record).contains(targetId));
        } else {
            QCOMPARE(foldersListing(m_record), before);
        }
    }

    // The Playlist root takes no files itself. A link there makes a child folder named after the
    // record's title that holds only that record, and foldersChanged is emitted.
    void underThePlaylistRootTheRecordGetsAFolderOfItsOwn()
    {
        // The spy is attached before the call, so the signal emitted while the folder is made is
        // caught.
        QSignalSpy folders(m_store.get(), &LibraryStore::foldersChanged);
        const std::optional<qint64> linked =
            LibraryFolders(*m_store).addFileToFolder(m_record, *m_store->getFolderById(RootFolderId::playlist));
        QVERIFY(linked);
        const std::optional<YdlFolder> own = m_store->getFolderById(*linked);
        QVERIFY(own);
        QCOMPARE(own->name, QStringLiteral("Summer song"));
        QCOMPARE(own->parentFolderId, RootFolderId::playlist);
        QCOMPARE(own->files(), QList<qint64>{m_record});
        QVERIFY(!folders.isEmpty());
        QVERIFY(m_store->getFolderById(RootFolderId::playlist)->files().isEmpty());
    }

    // A deleted record gets no playlist folder, and the folder count stays the same.
    void aRecordThatIsGoneGetsNoFolder()
    {
        m_store->deleteFile(m_record);
        const int foldersBefore = m_store->getAllFolders().size();
        QVERIFY(!LibraryFolders(*m_store).addFileToFolder(m_record, *m_store->getFolderById(RootFolderId::playlist)));
        QCOMPARE(m_store->getAllFolders().size(), foldersBefore);

        // Gone between the read and the write: the new folder is not written either.
        YdlFile stale = YdlFile(QStringLiteral("mp4"), {}, 0, 3, QStringLiteral("Stale"), {}, {}, {});
        // The stale record carries the deleted record's id, as if it had been read just before it
        // was removed.
        stale.id = m_record;
        YdlFolder folder(QString::fromLatin1(YdlFolder::defaultIcon), QStringLiteral("Stale"),
                         qint64(YdlFolderType::defaultFolder));
        folder.parentFolderId = RootFolderId::playlist;
        // addFileToNewFolder throws, the folder keeps id 0 and the count is unchanged, so the
        // folder write does not outlive the failed file write.
        QVERIFY_THROWS_EXCEPTION(std::exception, m_store->addFileToNewFolder(stale, folder));
        QCOMPARE(folder.id, qint64(0));
        QCOMPARE(m_store->getAllFolders().size(), foldersBefore);
    }
};

LUMORA_TEST_MAIN(LibraryFoldersTest)
#include "LibraryFoldersTest.moc"
