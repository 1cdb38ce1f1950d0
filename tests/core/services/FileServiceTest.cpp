// SPDX-License-Identifier: GPL-3.0-or-later
#include "TestEnvironment.h"
#include "data/StorageService.h"
#include "services/FileService.h"
#include "startup/AppPaths.h"

#include <QDir>
#include <QFile>

namespace {
// Stands in for the desktop's file manager; records what it was asked to show.
class RecordingRevealer final : public FileRevealer
{
public:
    // Keeps a pointer to a list the test owns, so the list must outlive this revealer.
    explicit RecordingRevealer(QStringList *shown) : m_shown(shown) {}
    // Records the path and returns at once without suspending, so waiting on the service's reveal
    // finishes right away.
    QCoro::Task<void> reveal(const QString &path) override
    {
        m_shown->append(path);
        co_return;
    }

private:
    QStringList *m_shown;
};

void touch(const QString &path)
{
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
}

// Builds a StorageService over the resource directory. A null path leaves the download setting
// untouched, so the service falls back to its default folder. Any other string is stored,
// including an empty but non-null one.
std::unique_ptr<StorageService> settingsWithPath(const QString &path)
{
    auto storage = std::make_unique<StorageService>(AppPaths::resourceDirectory());
    storage->init();
    if (!path.isNull())
        storage->setPathDonwload(path);
    return storage;
}
} // namespace

class FileServiceTest : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    // QtTest runs this before every test function, so each test starts from the paths
    // useFreshAppPaths sets up.
    void init() { useFreshAppPaths(); }

    // With no setting, the base folder is the documents folder plus "/Lumora". A chosen path is
    // cleaned and created with all its missing parents. For example, ".../chosen/My Videos/new/"
    // becomes ".../chosen/My Videos/new", with the trailing slash dropped.
    void downloadFolderFromTheSetting()
    {
        auto storage = settingsWithPath(QString());
        // nullptr for the revealer, because this test never reveals anything.
        FileService files(storage->pathDonwload(), AppPaths::documentsDirectory(), AppPaths::resourceDirectory(), nullptr);
        QCOMPARE(files.baseDir(), AppPaths::documentsDirectory() + QStringLiteral("/Lumora"));
        QVERIFY(QFileInfo(files.baseDir()).isDir());

        const QString chosen = makeTestFolder(QStringLiteral("chosen")) + QStringLiteral("/My Videos/new/");
        auto custom = settingsWithPath(chosen);
        FileService moved(custom->pathDonwload(), AppPaths::documentsDirectory(), AppPaths::resourceDirectory(), nullptr);
        QCOMPARE(moved.baseDir(), QDir::cleanPath(chosen));
        QVERIFY(QFileInfo(moved.baseDir()).isDir());
    }

    void unusableDownloadFolderIsReportedNotFatal()
    {
        // A file where the folder should be: it cannot be created.
        const QString blocker = makeTestFolder(QStringLiteral("blocked")) + QStringLiteral("/file");
        touch(blocker);
        auto storage = settingsWithPath(blocker + QStringLiteral("/Videos"));
        FileService files(storage->pathDonwload(), AppPaths::documentsDirectory(), AppPaths::resourceDirectory(), nullptr);
        QCOMPARE(files.baseDir(), blocker + QStringLiteral("/Videos"));
        QVERIFY2(files.folderProblem().contains(blocker + QStringLiteral("/Videos")), qPrintable(files.folderProblem()));
        QVERIFY(files.listFiles().isEmpty());
        // usableBaseDir has to throw here; reaching QFAIL means it handed out the broken path.
        try {
            files.usableBaseDir();
            QFAIL("an unusable folder must not be handed out");
        } catch (const std::runtime_error &error) {
            QVERIFY2(QString::fromUtf8(error.what()).contains(QStringLiteral("cannot be created")), error.what());
        }
        // Choosing a usable one mends it.
        QVERIFY(files.init(makeTestFolder(QStringLiteral("fine")) + QStringLiteral("/Videos")));
        // After init succeeds on a creatable folder, the problem text is cleared and usableBaseDir
        // returns the same path as baseDir.
        QVERIFY(files.folderProblem().isEmpty());
        QCOMPARE(files.usableBaseDir(), files.baseDir());
    }

    // The own copies always live at resourceDirectory + "/executable". ytDlpPath and ffmpegPath
    // choose in this order: the own copy if it exists, then a program found on PATH, then the own
    // path again.
    void toolPaths()
    {
        auto storage = settingsWithPath(QString());
        FileService files(storage->pathDonwload(), AppPaths::documentsDirectory(), AppPaths::resourceDirectory(), nullptr);
        const QString toolFolder = AppPaths::resourceDirectory() + QStringLiteral("/executable");
        QCOMPARE(files.ownYtDlpPath(), toolFolder + QStringLiteral("/yt-dlp_linux"));
        QCOMPARE(files.ownFfmpegPath(), toolFolder + QStringLiteral("/ffmpeg"));

        // Without its own copies the engine uses the system's tools found on PATH.
        const QString bin = makeTestFolder(QStringLiteral("bin"));
        for (const QString &name : {QStringLiteral("yt-dlp"), QStringLiteral("ffmpeg")}) {
            touch(bin + QLatin1Char('/') + name);
            // The fake tools are made owner-executable so they can be picked up as programs from
            // PATH.
            QFile::setPermissions(bin + QLatin1Char('/') + name, QFileDevice::ReadOwner | QFileDevice::ExeOwner);
        }
        // PATH is saved and then narrowed to the test's bin folder, so no system copy can be
        // found. It is put back at the end.
        const QByteArray oldPath = qgetenv("PATH");
        qputenv("PATH", bin.toUtf8());
        QCOMPARE(files.ytDlpPath(), bin + QStringLiteral("/yt-dlp"));
        QCOMPARE(files.ffmpegPath(), bin + QStringLiteral("/ffmpeg"));

        // The own yt-dlp copy is created with default permissions and no exec bit. Even so, it
        // takes precedence over the executable copy still on PATH.
        QDir().mkpath(toolFolder);
        touch(files.ownYtDlpPath());
        QCOMPARE(files.ytDlpPath(), files.ownYtDlpPath());

        // Nowhere to be found: the own path, so that an error names where the tool belongs.
        qputenv("PATH", QByteArray("/nonexistent"));
        QCOMPARE(files.ffmpegPath(), files.ownFfmpegPath());
        qputenv("PATH", oldPath);
    }

    void fileOperations()
    {
        auto storage = settingsWithPath(makeTestFolder(QStringLiteral("downloads")) + QStringLiteral("/dl"));
        FileService files(storage->pathDonwload(), AppPaths::documentsDirectory(), AppPaths::resourceDirectory(), nullptr);
        const QString dir = files.baseDir();
        // The base folder itself is a directory, and isExistFile reports false for it.
        QVERIFY(!files.isExistFile(dir));
        touch(dir + QStringLiteral("/a.mp4"));
        QDir().mkpath(dir + QStringLiteral("/7"));
        QVERIFY(files.isExistFile(dir + QStringLiteral("/a.mp4")));
        // Folders and files are listed together as full paths, sorted by name, so "7" comes before
        // "a.mp4".
        QCOMPARE(files.listFiles(), (QStringList{dir + QStringLiteral("/7"), dir + QStringLiteral("/a.mp4")}));

        files.deleteFile(dir + QStringLiteral("/a.mp4"));
        // Deleting a missing file neither throws nor changes anything.
        files.deleteFile(dir + QStringLiteral("/missing.mp4"));
        // deleteFile leaves a directory in place, so only "/7" remains.
        files.deleteFile(dir + QStringLiteral("/7"));
        QCOMPARE(files.listFiles(), QStringList{dir + QStringLiteral("/7")});

        // init creates "gone", and the folder is then removed behind the service's back. listFiles
        // must return an empty list rather than fail.
        files.init(dir + QStringLiteral("/gone"));
        QDir(dir + QStringLiteral("/gone")).removeRecursively();
        QVERIFY(files.listFiles().isEmpty());
    }

    // A file belongs to id 5 when its name, minus the part after the last dot, is exactly "5" or
    // ends in "_5". For example, "Live v2.0_5.webm" gives "Live v2.0_5" and is deleted. "5.1
    // surround test.mkv" gives "5.1 surround test" and is kept. "Song 2005.mp3" ends in "5" but
    // not "_5", and "Song_15.mp3" ends in "_15", so both are kept.
    void deleteFileWithIdKeepsOtherFiles_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<bool>("deleted");
        QTest::newRow("named after the id") << QStringLiteral("5.mp4") << true;
        QTest::newRow("title and id") << QStringLiteral("My Song_5.mp3") << true;
        QTest::newRow("title with dots and id") << QStringLiteral("Live v2.0_5.webm") << true;
        QTest::newRow("no extension") << QStringLiteral("Clip_5") << true;
        QTest::newRow("digits inside a title") << QStringLiteral("Song 2005.mp3") << false;
        QTest::newRow("another record") << QStringLiteral("15.mp4") << false;
        QTest::newRow("another record's clash") << QStringLiteral("Song_15.mp3") << false;
        QTest::newRow("id before the dot of a title") << QStringLiteral("5.1 surround test.mkv") << false;
    }
    void deleteFileWithIdKeepsOtherFiles()
    {
        QFETCH(QString, name);
        QFETCH(bool, deleted);
        auto storage = settingsWithPath(makeTestFolder(QStringLiteral("downloads")));
        FileService files(storage->pathDonwload(), AppPaths::documentsDirectory(), AppPaths::resourceDirectory(), nullptr);
        touch(files.baseDir() + QLatin1Char('/') + name);
        // Every row also creates a folder named exactly "5", which deleteFileWithId must leave in
        // place.
        QDir().mkpath(files.baseDir() + QStringLiteral("/5"));
        files.deleteFileWithId(5);
        QCOMPARE(QFile::exists(files.baseDir() + QLatin1Char('/') + name), !deleted);
        QVERIFY(QFileInfo(files.baseDir() + QStringLiteral("/5")).isDir());
    }

    // The path reaches the revealer unchanged, quotes included, with no escaping in between. The
    // file does not need to exist.
    void revealInFileManagerHandsOverThePath()
    {
        auto storage = settingsWithPath(QString());
        QStringList shown;
        FileService files(storage->pathDonwload(), AppPaths::documentsDirectory(), AppPaths::resourceDirectory(), std::make_unique<RecordingRevealer>(&shown));
        const QString path = files.baseDir() + QStringLiteral("/a \"quoted\" name.mp4");
        // waitFor drives the returned task to completion before the list is checked.
        QCoro::waitFor(files.revealInFileManager(path));
        QCOMPARE(shown, QStringList{path});
    }
};

LUMORA_TEST_MAIN(FileServiceTest)
#include "FileServiceTest.moc"
