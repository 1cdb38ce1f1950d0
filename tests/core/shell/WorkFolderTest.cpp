// SPDX-License-Identifier: GPL-3.0-or-later
#include "TestEnvironment.h"
#include "shell/WorkFolder.h"

#include <QDir>
#include <QFile>

// A download's own folder: named so it cannot be mistaken, and only it is ever deleted.
namespace {
// Creates a one-byte file. If the open fails, QVERIFY returns only from this helper, but the test
// is still marked failed.
void touch(const QString &path)
{
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write("x");
}

// Hidden entries are included so that dot-named work folders show up. Sorting makes the comparison
// independent of the order the file system lists entries in.
QStringList namesIn(const QString &folder)
{
    QStringList names = QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot);
    names.sort();
    return names;
}
} // namespace

class WorkFolderTest : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    // A new path lies directly in the downloads folder. Its name starts with a dot, so it is
    // hidden on Unix-like systems, and carries the record's id between dashes.
    void namesAreHiddenAndUnique()
    {
        const QString downloads = makeTestFolder(QStringLiteral("downloads"));
        const QString first = WorkFolder::newPath(downloads, 12);
        QCOMPARE(QFileInfo(first).absolutePath(), downloads);
        QVERIFY(QFileInfo(first).fileName().startsWith(QStringLiteral(".lumora-work-12-")));
        WorkFolder::create(first);
        QVERIFY(QFileInfo(first).isDir());
        // Once the first folder exists, asking again for the same id gives a different path, so an
        // existing folder is never reused.
        QVERIFY(WorkFolder::newPath(downloads, 12) != first);
        QVERIFY(WorkFolder::isWorkFolderOf(first, 12));
        QVERIFY(!WorkFolder::isWorkFolderOf(first, 1));
        // Only the full work-folder form counts: a folder named just by the id, or an empty path,
        // is not taken as a work folder.
        QVERIFY(!WorkFolder::isWorkFolderOf(downloads + QStringLiteral("/12"), 12));
        QVERIFY(!WorkFolder::isWorkFolderOf(QString(), 12));
    }

    // Each row names a folder made in downloads holding one file, the id passed to remove, and
    // whether the folder is gone afterwards.
    void onlyWorkFoldersAreDeleted_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<qint64>("id");
        QTest::addColumn<bool>("deleted");
        QTest::newRow("its own") << QStringLiteral(".lumora-work-5-a1b2") << qint64(5) << true;
        // The id must match as a whole: 15 is not 5, even though the name contains "5-".
        QTest::newRow("another record's") << QStringLiteral(".lumora-work-15-a1b2") << qint64(5) << false;
        QTest::newRow("a user's folder named like the id") << QStringLiteral("5") << qint64(5) << false;
        // Extra text after the random part makes the name a look-alike, and it is kept.
        QTest::newRow("a look-alike") << QStringLiteral(".lumora-work-5-a1b2-photos") << qint64(5) << false;
    }
    void onlyWorkFoldersAreDeleted()
    {
        QFETCH(QString, name);
        QFETCH(qint64, id);
        QFETCH(bool, deleted);
        const QString downloads = makeTestFolder(QStringLiteral("downloads"));
        const QString folder = downloads + QLatin1Char('/') + name;
        QDir().mkpath(folder);
        touch(folder + QStringLiteral("/photo.jpg"));
        // The row "its own" shows that removal also takes the folder's contents, not only an empty
        // folder.
        WorkFolder::remove(folder, id);
        QCOMPARE(QFileInfo::exists(folder), !deleted);
    }

    // A symbolic link named exactly like the work folder of record 5 points at an unrelated
    // folder. Removing it must leave the linked folder's file in place.
    void aLinkIsNeverFollowed()
    {
        const QString downloads = makeTestFolder(QStringLiteral("downloads"));
        const QString precious = makeTestFolder(QStringLiteral("precious"));
        touch(precious + QStringLiteral("/photo.jpg"));
        const QString link = downloads + QStringLiteral("/.lumora-work-5-a1b2");
        QVERIFY(QFile::link(precious, link));
        WorkFolder::remove(link, 5);
        QVERIFY(QFile::exists(precious + QStringLiteral("/photo.jpg")));
    }

    // Each row gives the target extension without a dot, the files present in a work folder, and
    // the sorted names expected to remain.
    void partialConversions_data()
    {
        QTest::addColumn<QString>("ext");
        QTest::addColumn<QStringList>("before");
        QTest::addColumn<QStringList>("after");
        const QString meta = QStringLiteral("meta.info.json");
        // An mp3 next to another media file of the same name is a conversion that did not finish,
        // so it is deleted; the metadata file stays.
        QTest::newRow("audio converted next to its source")
            << QStringLiteral("mp3") << QStringList{meta, QStringLiteral("input.m4a"), QStringLiteral("input.mp3")}
            << QStringList{QStringLiteral("input.m4a"), meta};
        // With no other source beside it, the mp3 is the finished result and is kept.
        QTest::newRow("conversion finished")
            << QStringLiteral("mp3") << QStringList{meta, QStringLiteral("input.mp3")}
            << QStringList{QStringLiteral("input.mp3"), meta};
        // The merge's temporary file is deleted, while the separately downloaded format files it
        // was built from stay.
        QTest::newRow("merge interrupted")
            << QStringLiteral("mp4")
            << QStringList{QStringLiteral("input.f137.mp4"), QStringLiteral("input.f140.m4a"), QStringLiteral("input.temp.mp4")}
            << QStringList{QStringLiteral("input.f137.mp4"), QStringLiteral("input.f140.m4a")};
        // Partly downloaded files with no file in the target extension are left alone.
        QTest::newRow("download interrupted")
            << QStringLiteral("mkv") << QStringList{QStringLiteral("input.mp4.part"), QStringLiteral("input.mp4.ytdl")}
            << QStringList{QStringLiteral("input.mp4.part"), QStringLiteral("input.mp4.ytdl")};
        // An mkv beside its mp4 source is an unfinished recode and is deleted.
        QTest::newRow("recode interrupted")
            << QStringLiteral("mkv") << QStringList{QStringLiteral("input.mp4"), QStringLiteral("input.mkv")}
            << QStringList{QStringLiteral("input.mp4")};
        // When the source already has the target extension, there is no second file to judge, so
        // it is kept.
        QTest::newRow("same container, nothing to convert")
            << QStringLiteral("mp4") << QStringList{QStringLiteral("input.mp4")} << QStringList{QStringLiteral("input.mp4")};
        // Subtitle files do not count as a source, so the webm is not seen as a partial
        // conversion.
        QTest::newRow("subtitles are no source: the media stays")
            << QStringLiteral("webm")
            << QStringList{QStringLiteral("input.de.srt"), QStringLiteral("input.en.vtt"), QStringLiteral("input.webm")}
            << QStringList{QStringLiteral("input.de.srt"), QStringLiteral("input.en.vtt"), QStringLiteral("input.webm")};
    }
    void partialConversions()
    {
        QFETCH(QString, ext);
        QFETCH(QStringList, before);
        QFETCH(QStringList, after);
        const QString folder = makeTestFolder(QStringLiteral("work"));
        for (const QString &name : before)
            touch(folder + QLatin1Char('/') + name);
        WorkFolder::removePartialConversions(folder, ext);
        QCOMPARE(namesIn(folder), after);
    }

    // A folder cannot be made under a regular file. The error must name at least the first folder
    // on the path that cannot exist, so that the user can see what is in the way.
    void downloadFolderThatCannotBeMade()
    {
        const QString blocker = makeTestFolder(QStringLiteral("blocked")) + QStringLiteral("/file");
        touch(blocker);
        try {
            WorkFolder::create(blocker + QStringLiteral("/Videos/.lumora-work-1-ab"));
            QFAIL("a folder under a file cannot be made");
        } catch (const std::runtime_error &error) {
            QVERIFY2(QString::fromUtf8(error.what()).contains(blocker + QStringLiteral("/Videos")), error.what());
        }
    }
};

LUMORA_TEST_MAIN(WorkFolderTest)
#include "WorkFolderTest.moc"
