#include "TestEnvironment.h"
#include "data/LibraryStore.h"
#include "services/FolderContent.h"

namespace {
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
    qint64 m_userFolder = 0;

    qint64 add(const QString &title, const QString &format, qint64 status, QList<qint64> folders)
    {
        YdlFile file(format, {}, 0, status, title, QStringLiteral("1-1-2025"), QStringLiteral("https://x"), {});
        m_store->addFile(file, folders);
        return file.id;
    }

private Q_SLOTS:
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
        QTest::newRow("Collections: sub-folders newest first")
            << RootFolderId::collections << QString() << QList<qint64>{}
            << QStringList{QStringLiteral("Lectures"), QStringLiteral("Road trip")};
        QTest::newRow("user folder: its own files in order") << qint64(7) << QString() << QList<qint64>{1, 4}
                                                             << QStringList{};
        QTest::newRow("search is case-insensitive") << RootFolderId::download << QStringLiteral("ABC")
                                                    << QList<qint64>{1} << QStringList{};
        QTest::newRow("search filters folders") << RootFolderId::collections << QStringLiteral("road")
                                                << QList<qint64>{} << QStringList{QStringLiteral("Road trip")};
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
        QStringList names;
        for (const YdlFolder &sub : content.folders)
            names.append(sub.name);
        QCOMPARE(names, folders);
    }
};

LUMORA_TEST_MAIN(FolderContentTest)
#include "FolderContentTest.moc"
