// SPDX-License-Identifier: GPL-3.0-or-later
#include "FakeTools.h"
#include "TestEnvironment.h"
#include "data/LibraryStore.h"
#include "services/DownloadManager.h"
#include "services/FileService.h"
#include "services/FolderRemoval.h"
#include "shell/WorkFolder.h"

#include <QDir>
#include <QFile>
#include <QSignalSpy>

// Deleting a folder: its records go from the whole library, a running download is stopped
// first, one another process runs is left alone, and on disk only what belongs to the deleted
// records alone goes. A second manager on the same library stands for another process.
namespace {
// Writes a few bytes so the file exists. A failed open is ignored here; later existence checks
// would catch it.
void writeFile(const QString &path)
{
    QFile file(path);
    if (file.open(QIODevice::WriteOnly))
        file.write("media");
}

// Scans every sub-folder of the download folder, hidden ones included, and lets WorkFolder decide
// whether one belongs to the id.
bool hasWorkFolder(const QString &downloadDir, qint64 id)
{
    const QStringList names = QDir(downloadDir).entryList(QDir::Dirs | QDir::Hidden | QDir::NoDotAndDotDot);
    return std::any_of(names.cbegin(), names.cend(), [&](const QString &name) {
        return WorkFolder::isWorkFolderOf(downloadDir + QLatin1Char('/') + name, id);
    });
}

// Reads the first argument of one filesChanged emission as a list of FileChange. It keeps the ids
// of removed entries and ignores every other kind.
QSet<qint64> removedIds(const QList<QVariant> &emitted)
{
    QSet<qint64> removed;
    for (const FileChange &change : emitted.first().value<QList<FileChange>>())
        if (change.kind == ChangeKind::removed)
            removed.insert(change.id);
    return removed;
}
} // namespace

class FolderRemovalTest : public QObject
{
    Q_OBJECT

    QString m_base;
    // Both managers read this through a lambda on each call, so it must stay valid while they run.
    QString m_downloadDir;
    std::unique_ptr<LibraryStore> m_store;
    std::unique_ptr<FakeTools> m_tools;
    std::unique_ptr<FileService> m_files;
    // The manager the removal talks to. m_otherProcess shares the store, tools and folders with it
    // but runs its own downloads.
    std::unique_ptr<DownloadManager> m_downloads;
    std::unique_ptr<DownloadManager> m_otherProcess;

    // Both managers get the same store, the same tool-path and download-folder lambdas, and the
    // same "library/running" path. The lambdas capture this, so m_tools and the fields must
    // outlive the managers.
    std::unique_ptr<DownloadManager> makeManager()
    {
        return std::make_unique<DownloadManager>(
            *m_store, [this] { return m_tools->paths(); }, [this] { return m_downloadDir; },
            m_base + QStringLiteral("/library/running"));
    }

    // Writes a real file first, then stores a successful record pointing at it, placed in all,
    // download and the given folders. The format is mp3 only for names ending in ".mp3", and the
    // link is unique per title.
    YdlFile addFinished(const QString &title, const QString &fileName, const QList<qint64> &folders)
    {
        const QString path = m_downloadDir + QLatin1Char('/') + fileName;
        writeFile(path);
        YdlFile file(fileName.endsWith(QLatin1String(".mp3")) ? QStringLiteral("mp3") : QStringLiteral("mp4"), path,
                     100, valueOf(DownloadStatus::successful), title, QStringLiteral("1-1-2024"),
                     QStringLiteral("https://media.example/watch?v=") + title, QStringLiteral("720"));
        m_store->addFile(file, QList<qint64>{RootFolderId::all, RootFolderId::download} + folders);
        return file;
    }

    // Stores an untitled record with status 0 before starting it, so the manager works on a record
    // that already has an id.
    YdlFile startRunning(DownloadManager &manager, qint64 folder)
    {
        YdlFile file(QStringLiteral("mp4"), {}, 0, 0, {}, QStringLiteral("1-1-2025"),
                     QStringLiteral("https://media.example/watch?v=running"), QStringLiteral("720"));
        m_store->addFile(file, {RootFolderId::all, RootFolderId::download, folder});
        manager.start(file, {});
        return file;
    }

    YdlFolder addFolder(const QString &name, qint64 parent)
    {
        YdlFolder folder(QString::fromLatin1(YdlFolder::defaultIcon), name, qint64(YdlFolderType::defaultFolder));
        folder.parentFolderId = parent;
        m_store->addFolder(folder);
        return folder;
    }

    // A new FolderRemoval over the shared store, the first manager and the file service. The ids
    // it returns are the records it left in place.
    QList<qint64> deleteFolder(qint64 id)
    {
        FolderRemoval removal(*m_store, *m_downloads, *m_files);
        auto removing = removal.deleteFolder(id);
        return QCoro::waitFor(removing);
    }

private Q_SLOTS:
    // Each test gets a new base folder, store, fake tools and a pair of managers. The fake tools
    // answer every metadata request with the given JSON.
    void init()
    {
        useFreshAppPaths();
        m_base = makeTestFolder(QStringLiteral("removal"));
        m_downloadDir = m_base + QStringLiteral("/Downloads");
        QDir().mkpath(m_downloadDir);
        m_store = LibraryStore::open(m_base + QStringLiteral("/library"));
        m_tools = std::make_unique<FakeTools>(m_base + QStringLiteral("/tools"));
        m_tools->useMeta("{\"title\": \"Clip\", \"duration\": 10}");
        m_files = std::make_unique<FileService>(m_downloadDir, m_base, m_base, nullptr);
        m_downloads = makeManager();
        m_otherProcess = makeManager();
    }

    // Opening all gates lets any blocked fake download finish, so both shutdowns can end. The
    // managers are destroyed before the store they hold a reference to.
    void cleanup()
    {
        m_tools->openAllGates();
        for (DownloadManager *manager : {m_downloads.get(), m_otherProcess.get()}) {
            auto ending = manager->shutdown();
            QCoro::waitFor(ending);
        }
        m_otherProcess.reset();
        m_downloads.reset();
        m_store.reset();
    }

    // The records of the deleted folder go, including a running download, which is stopped. Their
    // own files and leftovers go, but files shared with another record or belonging to the user
    // stay.
    void theFolderGoesWithItsRecordsAndWhatIsTheirsAlone()
    {
        const YdlFolder trips = addFolder(QStringLiteral("Trips"), RootFolderId::collections);
        const YdlFolder inner = addFolder(QStringLiteral("Inner"), trips.id);
        const YdlFile first = addFinished(QStringLiteral("One"), QStringLiteral("One.mp4"), {RootFolderId::video, trips.id});
        const YdlFile second = addFinished(QStringLiteral("Two"), QStringLiteral("Two.mp3"), {RootFolderId::audio, trips.id});
        // Outside the folder: a record with a file named like the first one's id, and one that
        // shares the second one's file.
        const YdlFile other = addFinished(QStringLiteral("Other"), QStringLiteral("Other_%1.mp4").arg(first.id),
                                          {RootFolderId::video});
        // twin points at the same file as second, so that file must survive second's removal.
        YdlFile twin(QStringLiteral("mp3"), second.path, 100, valueOf(DownloadStatus::successful),
                     QStringLiteral("Twin"), QStringLiteral("1-1-2024"), QStringLiteral("https://media.example/twin"),
                     QStringLiteral("128"));
        m_store->addFile(twin, {RootFolderId::all, RootFolderId::audio});
        // A file of the user's named like the first one's id, and a media file left behind
        // under the first one's id, with its subtitles, that no record points to.
        const QString usersFile = m_downloadDir + QStringLiteral("/notes_%1.txt").arg(first.id);
        const QString leftover = m_downloadDir + QStringLiteral("/One_%1.mp4").arg(first.id);
        const QString leftoverSubtitles = m_downloadDir + QStringLiteral("/One_%1.en.srt").arg(first.id);
        for (const QString &path : {usersFile, leftover, leftoverSubtitles})
            writeFile(path);
        // With the gate closed, the fake download blocks. The wait ensures it is running and has
        // its work folder before the delete.
        m_tools->useGate();
        const YdlFile running = startRunning(*m_downloads, trips.id);
        QTRY_VERIFY(m_tools->isWaiting(running.id));
        QVERIFY(hasWorkFolder(m_downloadDir, running.id));

        // The spies are attached before the delete, so they count exactly what the removal emits.
        QSignalSpy filesChanged(m_store.get(), &LibraryStore::filesChanged);
        QSignalSpy foldersChanged(m_store.get(), &LibraryStore::foldersChanged);
        // Nothing is left behind, because the only running download belongs to the manager the
        // removal uses.
        QCOMPARE(deleteFolder(trips.id), QList<qint64>{});

        QVERIFY(!m_store->getFolderById(trips.id));
        // Only the folder itself goes; its child folder "Inner" is kept.
        QVERIFY2(m_store->getFolderById(inner.id), "a sub-folder stays");
        for (qint64 id : {first.id, second.id, running.id})
            QVERIFY(!m_store->getFile(id));
        QVERIFY(!m_downloads->isRunning(running.id));
        QVERIFY(!hasWorkFolder(m_downloadDir, running.id));
        // The leftover media and its subtitles are named after the first record's id and no record
        // points to them, so they go with it.
        for (const QString &gone : {first.path, leftover, leftoverSubtitles})
            QVERIFY2(!QFile::exists(gone), qPrintable(gone));
        // second.path stays because twin still points at it. Other_<id>.mp4 belongs to another
        // record, and notes_<id>.txt is the user's own file.
        for (const QString &kept : {second.path, other.path, usersFile})
            QVERIFY2(QFile::exists(kept), qPrintable(kept));
        QVERIFY(m_store->getFile(other.id));
        QVERIFY(m_store->getFile(twin.id));
        // After removal, every root view holds only the two records from outside the folder.
        for (qint64 folder : {RootFolderId::all, RootFolderId::download, RootFolderId::video, RootFolderId::audio})
            for (const YdlFile &left : m_store->getAllFileInParentFolder(folder))
                QVERIFY(left.id == other.id || left.id == twin.id);

        // One write to the library, told once: every record and the folder together.
        QList<QSet<qint64>> removals;
        // Only emissions that carry removals are counted. Exactly one set must hold all three ids.
        for (const QList<QVariant> &emitted : std::as_const(filesChanged))
            if (const QSet<qint64> removed = removedIds(emitted); !removed.isEmpty())
                removals.append(removed);
        QCOMPARE(removals, (QList<QSet<qint64>>{{first.id, second.id, running.id}}));
        QCOMPARE(foldersChanged.size(), 1);
        const QList<FolderChange> folderChanges = foldersChanged.first().first().value<QList<FolderChange>>();
        QVERIFY(std::any_of(folderChanges.cbegin(), folderChanges.cend(), [&trips](const FolderChange &change) {
            return change.id == trips.id && change.kind == ChangeKind::removed;
        }));

        // The stopped download never writes its record back, nor leaves a work folder.
        m_tools->openAllGates();
        QTRY_COMPARE(m_downloads->runningCount(), 0);
        QCoreApplication::processEvents();
        QVERIFY(!m_store->getFile(running.id));
        QVERIFY(!hasWorkFolder(m_downloadDir, running.id));
    }

    // The folder's finished record and file still go. The download run by the other manager is
    // returned as left behind, keeps its record and work folder, and later finishes with a
    // successful status.
    void aDownloadAnotherProcessRunsIsLeftAlone()
    {
        const YdlFolder trips = addFolder(QStringLiteral("Trips"), RootFolderId::collections);
        const YdlFile finished = addFinished(QStringLiteral("One"), QStringLiteral("One.mp4"), {trips.id});
        m_tools->useGate();
        const YdlFile elsewhere = startRunning(*m_otherProcess, trips.id);
        QTRY_VERIFY(m_tools->isWaiting(elsewhere.id));

        QCOMPARE(deleteFolder(trips.id), QList<qint64>{elsewhere.id});
        QVERIFY(!m_store->getFile(finished.id));
        QVERIFY(!QFile::exists(finished.path));
        // The other process's download goes on, its record and work folder untouched.
        QVERIFY(m_otherProcess->isRunning(elsewhere.id));
        QVERIFY(m_store->getFile(elsewhere.id));
        QVERIFY(hasWorkFolder(m_downloadDir, elsewhere.id));
        m_tools->openGate(elsewhere.id);
        auto ending = m_otherProcess->waitForEnd(elsewhere.id);
        QCoro::waitFor(ending);
        QCOMPARE(m_store->getFile(elsewhere.id)->status, valueOf(DownloadStatus::successful));
    }

    // Only the empty folder goes. A record outside it, placed only in all and download, keeps both
    // its entry and its file.
    void anEmptyFolderGoesAlone()
    {
        const YdlFolder empty = addFolder(QStringLiteral("Empty"), RootFolderId::collections);
        const YdlFile outside = addFinished(QStringLiteral("Kept"), QStringLiteral("Kept.mp4"), {});
        QCOMPARE(deleteFolder(empty.id), QList<qint64>{});
        QVERIFY(!m_store->getFolderById(empty.id));
        QVERIFY(m_store->getFile(outside.id));
        QVERIFY(QFile::exists(outside.path));
    }
};

LUMORA_TEST_MAIN(FolderRemovalTest)
#include "FolderRemovalTest.moc"
