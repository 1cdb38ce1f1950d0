// SPDX-License-Identifier: GPL-3.0-or-later
#include "TestEnvironment.h"
#include "data/LibraryStore.h"
#include "services/FolderContent.h"
#include "services/FolderEntries.h"

namespace {
// Keeps the records' order, so the comparisons check order as well as membership.
QList<qint64> idsOf(const QList<YdlFile> &files)
{
    QList<qint64> ids;
    for (const YdlFile &file : files)
        ids.append(file.id);
    return ids;
}
} // namespace

class FolderContentTest : public QObject
{
    Q_OBJECT
    std::unique_ptr<LibraryStore> m_store;
    // The data rows name this folder with the literal 7, so the store must hand out 7 for "Road
    // trip".
    qint64 m_userFolder = 0;

    // addFile fills in the id on the passed record, and that id is returned. The trailing comments
    // in init number the records in the order the store assigns ids.
    qint64 add(const QString &title, const QString &format, qint64 status, QList<qint64> folders)
    {
        YdlFile file(format, {}, 0, status, title, QStringLiteral("1-1-2025"), QStringLiteral("https://x"), {});
        m_store->addFile(file, folders);
        return file.id;
    }

private Q_SLOTS:
    // Seeds two folders under collections, "Road trip" and then "Lectures", plus five records with
    // mixed formats and statuses. Records 1 and 4 are placed in "Road trip".
    void init()
    {
        m_store = LibraryStore::open(makeTestFolder(QStringLiteral("store")));
        YdlFolder mine(QStringLiteral("assets/svg/ic_folder.svg"), QStringLiteral("Road trip"),
                       qint64(YdlFolderType::defaultFolder));
        mine.parentFolderId = RootFolderId::collections;
        m_store->addFolder(mine);
        m_userFolder = mine.id;
        YdlFolder other(QStringLiteral("assets/svg/ic_folder.svg"), QStringLiteral("Lectures"),
                        qint64(YdlFolderType::defaultFolder));
        other.parentFolderId = RootFolderId::collections;
        m_store->addFolder(other);
        add(QStringLiteral("My ABC video"), QStringLiteral("mp4"), 3, {1, 6, 3, m_userFolder}); // 1
        add(QStringLiteral("Song"), QStringLiteral("mp3"), 3, {1, 6, 2});                      // 2
        add(QStringLiteral("Running"), QStringLiteral("webm"), 1, {1, 6, 3});                  // 3
        add(QStringLiteral("No format"), QString(), 3, {m_userFolder, 1, 6, 3});               // 4
        add(QStringLiteral("Broken"), QStringLiteral("wav"), 4, {1, 6, 2});                   // 5
    }

    // The expected lists come from the seed data. Download shows all five records, newest first.
    // All and Audio keep only status 3, which gives 4, 2, 1. Video keeps only record 1: record 3
    // is webm but has status 1, and record 4 has no format. Audio keeps only 2, because the wav
    // record 5 has status 4.
    void folderViews_data()
    {
        QTest::addColumn<qint64>("folder");
        QTest::addColumn<QString>("search");
        QTest::addColumn<QList<qint64>>("files");
        QTest::addColumn<QStringList>("folders");
        QTest::newRow("Download: every status, newest first") << RootFolderId::download << QString()
                                                              << QList<qint64>{5, 4, 3, 2, 1} << QStringList{};
        QTest::newRow("All: the finished ones") << RootFolderId::all << QString() << QList<qint64>{4, 2, 1} << QStringList{};
        QTest::newRow("Video by format, not by link") << RootFolderId::video << QString() << QList<qint64>{1}
                                                      << QStringList{};
        QTest::newRow("Audio") << RootFolderId::audio << QString() << QList<qint64>{2} << QStringList{};
        // "Lectures" was added after "Road trip", so it comes first in the newest-first order.
        QTest::newRow("Collections: sub-folders newest first")
            << RootFolderId::collections << QString() << QList<qint64>{}
            << QStringList{QStringLiteral("Lectures"), QStringLiteral("Road trip")};
        // Unlike the newest-first root views, a user folder lists its records by ascending id: 1,
        // then 4.
        QTest::newRow("user folder: its own files in order") << qint64(7) << QString() << QList<qint64>{1, 4}
                                                             << QStringList{};
        QTest::newRow("search is case-insensitive") << RootFolderId::download << QStringLiteral("ABC")
                                                    << QList<qint64>{1} << QStringList{};
        QTest::newRow("search filters folders") << RootFolderId::collections << QStringLiteral("road")
                                                << QList<qint64>{} << QStringList{QStringLiteral("Road trip")};
        // A search for "O" matches "My ABC video" and "No format" without regard to case, and the
        // ascending order is kept.
        QTest::newRow("search in a user folder keeps its order") << qint64(7) << QStringLiteral("O")
                                                                 << QList<qint64>{1, 4} << QStringList{};
        QTest::newRow("Audio: the finished ones only") << RootFolderId::audio << QStringLiteral("broken")
                                                       << QList<qint64>{} << QStringList{};
        // An unknown folder id yields empty lists rather than an error.
        QTest::newRow("missing folder") << qint64(99) << QString() << QList<qint64>{} << QStringList{};
    }
    void folderViews()
    {
        QFETCH(qint64, folder);
        QFETCH(QString, search);
        QFETCH(QList<qint64>, files);
        QFETCH(QStringList, folders);
        const FolderContent content = FolderContent::read(*m_store, folder, search);
        QCOMPARE(idsOf(content.files), files);
        // The ids alone, as lists read them, say the same.
        const FolderEntries entries = FolderEntries::read(*m_store, folder, search);
        QCOMPARE(entries.fileIds, files);
        QCOMPARE(entries.folders.size(), content.folders.size());
        QStringList names;
        for (const YdlFolder &sub : content.folders)
            names.append(sub.name);
        QCOMPARE(names, folders);
    }

    // A finished record stores its file's name as its title; what people see, search and list
    // is the media's own title.
    void oneTitleIsShownAndSearched_data()
    {
        // Row layout: the stored title, the metadata JSON, the expected shown title, the search
        // text, and whether the search finds the record.
        QTest::addColumn<QString>("storedTitle");
        QTest::addColumn<QString>("metaData"); // none: a record whose metadata was never stored
        QTest::addColumn<QString>("shown");
        QTest::addColumn<QString>("search");
        QTest::addColumn<bool>("found");
        const QString crawl = QStringLiteral("{\"title\": \"Crawl clip\"}");
        // The stored title "Crawl clip_9" contains "_", but the shown title does not. Searching
        // for "_" therefore fails, which shows the search uses only the shown title.
        QTest::newRow("not found by its file name") << QStringLiteral("Crawl clip_9") << crawl
                                                    << QStringLiteral("Crawl clip") << QStringLiteral("_") << false;
        QTest::newRow("found by the media's title") << QStringLiteral("Crawl clip_9") << crawl
                                                    << QStringLiteral("Crawl clip") << QStringLiteral("CRAWL CLIP")
                                                    << true;
        // The shown title keeps the ":", "/" and "?" that the stored file-name title lacks, so
        // "name: with/" matches it.
        QTest::newRow("characters a file name cannot hold")
            << QStringLiteral("Odd name with chars and more spaced")
            << QStringLiteral("{\"title\": \"Odd name: with/chars and more spaced?\"}")
            << QStringLiteral("Odd name: with/chars and more spaced?") << QStringLiteral("name: with/") << true;
        // Metadata with no "title" key falls back to the stored title, "12".
        QTest::newRow("media without a title: its file's") << QStringLiteral("12") << QStringLiteral("{\"duration\": 3}")
                                                           << QStringLiteral("12") << QStringLiteral("12") << true;
        // A null metaData skips setMetaData entirely, and the stored title is shown.
        QTest::newRow("metadata never stored") << QStringLiteral("Old tune") << QString() << QStringLiteral("Old tune")
                                               << QStringLiteral("tune") << true;
        // With an empty stored title and metadata "{}", the shown title is empty and no search can
        // match.
        QTest::newRow("nothing known yet") << QString() << QStringLiteral("{}") << QString()
                                           << QStringLiteral("tune") << false;
    }

    void oneTitleIsShownAndSearched()
    {
        QFETCH(QString, storedTitle);
        QFETCH(QString, metaData);
        QFETCH(QString, shown);
        QFETCH(QString, search);
        QFETCH(bool, found);
        YdlFile file(QStringLiteral("mp4"), {}, 100, 3, storedTitle, QStringLiteral("1-1-2025"),
                     QStringLiteral("https://x/9"), {});
        // Only a null string skips setMetaData, so "{}" is still stored.
        if (!metaData.isNull())
            file.setMetaData(metaData);
        m_store->addFile(file, {RootFolderId::all, RootFolderId::download, RootFolderId::video});
        // A single lookup and a list lookup must give the same shown title.
        QCOMPARE(m_store->getFile(file.id)->shownTitle(), shown);
        QCOMPARE(m_store->getFiles({file.id}).value(0).shownTitle(), shown);
        QCOMPARE(idsOf(FolderContent::read(*m_store, RootFolderId::download, search).files).contains(file.id), found);
    }
};

LUMORA_TEST_MAIN(FolderContentTest)
#include "FolderContentTest.moc"
