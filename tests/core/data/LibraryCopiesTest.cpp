// SPDX-License-Identifier: GPL-3.0-or-later
// A finished copy of a media is found before it is downloaded again: by who yt-dlp says the
// media is, else by the cleaned link; only while its file is on disk; read from the database
// at the time of asking, so another process's record of a moment ago counts.
#include "TestEnvironment.h"
#include "data/LibraryCopies.h"
#include "data/LibraryStore.h"
#include "data/sqlite/SqliteConnection.h"

#include <QFile>
#include <QSignalSpy>

// Lets QTest data columns carry download options, which QFETCH then reads back.
Q_DECLARE_METATYPE(SettingDownloadMapper)

namespace {
// A record still fetching, with format mp4 and quality 720, for the given link; it is no copy
// until it is marked successful with a file path.
YdlFile newFile(const QString &url)
{
    return YdlFile(QStringLiteral("mp4"), QString(), 0, valueOf(DownloadStatus::fetching), QString(),
                   QStringLiteral("5-3-2024"), url, QStringLiteral("720"));
}

// Builds yt-dlp-style info JSON whose extractor is the key lowercased, so "Youtube" gives
// "youtube", the value a MediaSummary is matched on. The page link is only filled in for the
// generic rows.
QString metadata(const QString &extractorKey, const QString &id, const QString &page = {})
{
    return QStringLiteral(R"({"extractor_key": "%1", "extractor": "%2", "id": "%3", "webpage_url": "%4"})")
        .arg(extractorKey, extractorKey.toLower(), id, page);
}

// What a download asks for when nothing but the format is set: the whole video, as MP4.
SettingDownloadMapper wholeMp4()
{
    return SettingDownloadMapper();
}

// The use flags are false, yet the rows expect a cut to differ from the whole video, so the start
// and end times alone tell them apart.
SettingDownloadMapper cut(const QString &from, const QString &to)
{
    return SettingDownloadMapper().set({.endTime = to, .startTime = from, .useEndTime = false, .useStartTime = false});
}

// Audio only in the given format, with no video.
SettingDownloadMapper audio(AudioFormat format)
{
    return SettingDownloadMapper().set({.aFormat = format, .dlAudio = true, .dlVideo = false});
}

SettingDownloadMapper withSubtitles(SettingDownloadMapper options, const QString &languages, bool embed = false)
{
    // fromLanguagesText returns an optional that is dereferenced unchecked, so every language text
    // given here must parse.
    options.subtitles = *SubtitleChoice::fromLanguagesText(languages);
    // embed true puts the subtitles inside the media file, false leaves them beside it; the rows
    // treat the two as different.
    options.subtitles.embed = embed;
    return options;
}

SettingDownloadMapper withoutTags()
{
    SettingDownloadMapper options;
    options.embedTags = false;
    return options;
}

SettingDownloadMapper removingSponsors()
{
    SettingDownloadMapper options;
    options.sponsorBlockChoice.mode = SponsorBlockMode::remove;
    options.sponsorBlock = true;
    return options;
}

// Writes a small non-empty file so the record counts as on disk, and returns the path so calls can
// be nested inside others; whether the open succeeded is not checked.
QString touch(const QString &path)
{
    QFile file(path);
    file.open(QIODevice::WriteOnly);
    file.write("media");
    return path;
}
} // namespace

class LibraryCopiesTest : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    // Qt runs init before each test function, so each one starts with an empty store in its own
    // folder.
    void init()
    {
        m_folder = makeTestFolder(QStringLiteral("copies"));
        m_store = LibraryStore::open(m_folder + QStringLiteral("/store"));
    }

    void foundByMediaOrLink_data()
    {
        QTest::addColumn<QString>("storedUrl");
        QTest::addColumn<QString>("storedMeta");
        QTest::addColumn<QString>("askedUrl");
        QTest::addColumn<QString>("askedMeta");
        QTest::addColumn<bool>("found");
        const QString watch = QStringLiteral("https://www.youtube.com/watch?v=abc");
        const QString yt = metadata(QStringLiteral("Youtube"), QStringLiteral("abc"));
        // The same extractor and id match even through a different link.
        QTest::newRow("same extractor and id, other link")
            << watch << yt << QStringLiteral("https://youtu.be/abc") << yt << true;
        // The id alone is not enough: the extractor must match too.
        QTest::newRow("same id, other extractor")
            << watch << yt << QStringLiteral("https://vimeo.com/1")
            << metadata(QStringLiteral("Vimeo"), QStringLiteral("abc")) << false;
        QTest::newRow("cleaned link, metadata not known yet")
            << watch << yt << QStringLiteral("http://youtube.com/watch?v=abc&utm_source=x#t=3") << QString() << true;
        QTest::newRow("other link, no metadata") << watch << yt << QStringLiteral("https://youtube.com/watch?v=xyz")
                                                 << QString() << false;
        const QString page = QStringLiteral("http://127.0.0.1:8000/watch/index");
        // Generic ids such as "index" are not trusted: the page links are compared instead. Here
        // they differ only by a trailing slash and still match, although the asked link itself
        // differs.
        QTest::newRow("generic pages are known by their link")
            << page << metadata(QStringLiteral("Generic"), QStringLiteral("index"), page)
            << QStringLiteral("http://127.0.0.1:8000/go/index")
            << metadata(QStringLiteral("Generic"), QStringLiteral("index"), page + QStringLiteral("/")) << true;
        // The same generic id on another page must not match.
        QTest::newRow("generic ids of other pages do not match")
            << page << metadata(QStringLiteral("Generic"), QStringLiteral("index"), page)
            << QStringLiteral("http://127.0.0.1:9000/other/index")
            << metadata(QStringLiteral("Generic"), QStringLiteral("index"), QStringLiteral("http://127.0.0.1:9000/other/index"))
            << false;
    }
    void foundByMediaOrLink()
    {
        QFETCH(QString, storedUrl);
        QFETCH(QString, storedMeta);
        QFETCH(QString, askedUrl);
        QFETCH(QString, askedMeta);
        QFETCH(bool, found);
        const YdlFile stored = storeFinished(storedUrl, storedMeta, touch(m_folder + QStringLiteral("/a.mp4")));

        // What the window and `lumora` ask before they make a record: the link.
        const std::optional<YdlFile> byLink = LibraryCopies::ofLink(*m_store, askedUrl, wholeMp4());
        // What a download asks once yt-dlp named the media, about any record but its own.
        YdlFile asking = newFile(askedUrl);
        // The asking record gets metadata only when the row has some, and it is saved so that it
        // has an id of its own.
        if (!askedMeta.isEmpty())
            asking.setMetaData(askedMeta);
        m_store->addFile(asking, {1});
        // The asking record's own id is passed so it is never found as its own copy.
        const std::optional<YdlFile> byMedia = LibraryCopies::ofMedia(*m_store, asking.summary(), asking.id, wholeMp4());
        // Either lookup is enough, but whichever one finds a copy must return the stored record.
        QCOMPARE(byLink.has_value() || byMedia.has_value(), found);
        for (const auto &copy : {byLink, byMedia})
            if (copy)
                QCOMPARE(copy->id, stored.id);
        // Asked about itself, the stored record finds nothing, because its own id is excluded and
        // no other copy exists.
        QVERIFY(!LibraryCopies::ofMedia(*m_store, stored.summary(), stored.id, wholeMp4()));
    }

    // A copy counts only when it is what the new download asks for.
    void aCopyCountsOnlyWhenItIsWhatIsAskedFor_data()
    {
        // held is what the finished copy was downloaded with, asked is what the new download
        // wants.
        QTest::addColumn<SettingDownloadMapper>("held");
        QTest::addColumn<SettingDownloadMapper>("asked");
        QTest::addColumn<bool>("found");
        const SettingDownloadMapper whole = wholeMp4();
        QTest::newRow("the same whole video") << whole << whole << true;
        // A cut never stands in for the whole video, nor the whole video for a cut.
        QTest::newRow("a 5 s cut for the whole video") << cut(QStringLiteral("00:00:10"), QStringLiteral("00:00:15"))
                                                       << whole << false;
        QTest::newRow("the whole video for a cut") << whole << cut(QStringLiteral("00:00:10"), QStringLiteral("00:00:15"))
                                                   << false;
        QTest::newRow("the same cut") << cut(QStringLiteral("00:00:10"), QStringLiteral("00:00:15"))
                                      << cut(QStringLiteral("00:00:10"), QStringLiteral("00:00:15")) << true;
        QTest::newRow("an m4a for an mkv video")
            << audio(AudioFormat::m4a) << whole.set({.vFormat = VideoFormat::mkv}) << false;
        QTest::newRow("an mp4 for an mp3") << whole << audio(AudioFormat::mp3) << false;
        QTest::newRow("no subtitles for --subs en") << whole << withSubtitles(whole, QStringLiteral("en")) << false;
        // Subtitles beside the file do not count for subtitles inside it.
        QTest::newRow("English beside for English inside")
            << withSubtitles(whole, QStringLiteral("en")) << withSubtitles(whole, QStringLiteral("en"), true) << false;
        // Subtitle languages are compared as a set, ignoring order and case.
        QTest::newRow("the same languages in another order")
            << withSubtitles(whole, QStringLiteral("en,de")) << withSubtitles(whole, QStringLiteral("DE,en")) << true;
        // A copy holding more than was asked still counts: extra subtitles are fine, and so are
        // tags when none were asked for.
        QTest::newRow("subtitles not asked for") << withSubtitles(whole, QStringLiteral("en")) << whole << true;
        QTest::newRow("no tags for tags") << withoutTags() << whole << false;
        QTest::newRow("tags not asked for") << whole << withoutTags() << true;
        // Removing sponsors must match both ways, unlike tags: a copy with sponsors removed does
        // not stand in for the whole video, nor the reverse.
        QTest::newRow("sponsors removed for the whole video") << removingSponsors() << whole << false;
        QTest::newRow("sponsors kept for their removal") << whole << removingSponsors() << false;
        QTest::newRow("sponsors removed both times") << removingSponsors() << removingSponsors() << true;
    }
    void aCopyCountsOnlyWhenItIsWhatIsAskedFor()
    {
        QFETCH(SettingDownloadMapper, held);
        QFETCH(SettingDownloadMapper, asked);
        QFETCH(bool, found);
        const QString url = QStringLiteral("https://example.com/clip");
        YdlFile file = newFile(url);
        // The format comes from the video format when set, otherwise from the audio format, which
        // every audio-only row sets.
        file.format = held.vFormat ? optionValue(*held.vFormat) : optionValue(*held.aFormat);
        // Options are stored with the record before it is added; metadata, path and status come
        // afterwards through updateFile, as a finished download would give them.
        file.setDownloadOptions(held);
        m_store->addFile(file, {1});
        file.setMetaData(metadata(QStringLiteral("Vimeo"), QStringLiteral("77")));
        file.copyWith({.path = touch(m_folder + QStringLiteral("/held.") + file.format),
                       .status = valueOf(DownloadStatus::successful)});
        m_store->updateFile(file);

        QCOMPARE(LibraryCopies::ofLink(*m_store, url, asked).has_value(), found);
        // An id of 0 is given, so no record is left out of the lookup by id.
        QCOMPARE(LibraryCopies::ofMedia(*m_store, file.summary(), 0, asked).has_value(), found);
    }

    // Records made by storeFinished carry no download options: such a copy fits only the whole
    // media in its own format, mp4 here, and not a cut, audio or subtitles.
    void aRecordWithoutOptionsFitsOnlyTheWholeMediaInItsFormat()
    {
        const QString url = QStringLiteral("https://example.com/old");
        storeFinished(url, {}, touch(m_folder + QStringLiteral("/old.mp4")));
        QVERIFY(LibraryCopies::ofLink(*m_store, url, wholeMp4()));
        QVERIFY(!LibraryCopies::ofLink(*m_store, url, cut(QStringLiteral("00:00:01"), QStringLiteral("00:00:02"))));
        QVERIFY(!LibraryCopies::ofLink(*m_store, url, audio(AudioFormat::mp3)));
        QVERIFY(!LibraryCopies::ofLink(*m_store, url, withSubtitles(wholeMp4(), QStringLiteral("en"))));
    }

    void onlyFinishedRecordsWithTheirFileCount()
    {
        const QString url = QStringLiteral("https://example.com/clip");
        const QString gone = m_folder + QStringLiteral("/gone.mp4");
        // The gone path is never created, and running stays fetching; neither one may count as a
        // copy.
        storeFinished(url, {}, gone);
        YdlFile running = newFile(url);
        m_store->addFile(running, {1});
        QVERIFY2(!LibraryCopies::ofLink(*m_store, url, wholeMp4()), "a file that is gone, or a download not finished, counts");

        const YdlFile kept = storeFinished(url, {}, touch(m_folder + QStringLiteral("/kept.mp4")));
        QCOMPARE(LibraryCopies::ofLink(*m_store, url, wholeMp4())->id, kept.id);
        // Removing the file afterwards makes the same record stop counting, so presence on disk is
        // checked at each lookup.
        QVERIFY(QFile::remove(kept.path));
        QVERIFY(!LibraryCopies::ofLink(*m_store, url, wholeMp4()));
    }

    void newestCopyWithItsFileIsFound()
    {
        const QString url = QStringLiteral("https://example.com/clip");
        const YdlFile older = storeFinished(url, {}, touch(m_folder + QStringLiteral("/1.mp4")));
        const YdlFile newer = storeFinished(url, {}, touch(m_folder + QStringLiteral("/2.mp4")));
        // The newest copy wins, and the older one is found again once the newer one's file is
        // removed.
        QCOMPARE(LibraryCopies::ofLink(*m_store, url, wholeMp4())->id, newer.id);
        QFile::remove(newer.path);
        QCOMPARE(LibraryCopies::ofLink(*m_store, url, wholeMp4())->id, older.id);
    }

    void aRecordOfAnotherConnectionIsFoundAtOnce()
    {
        // Another process's library handle; nothing is waited for (no change notice needed).
        auto other = LibraryStore::open(m_folder + QStringLiteral("/store"));
        const QString url = QStringLiteral("https://example.com/made-elsewhere");
        YdlFile file = newFile(url);
        other->addFile(file, {1});
        file.copyWith({.path = touch(m_folder + QStringLiteral("/e.mp4")),
                       .status = valueOf(DownloadStatus::successful)});
        other->updateFile(file);
        QCOMPARE(LibraryCopies::ofLink(*m_store, url, wholeMp4())->id, file.id);
    }

    void manyFilesAreAddedInOrderInOneNotice()
    {
        QSignalSpy files(m_store.get(), &LibraryStore::filesChanged);
        QList<YdlFile> batch;
        for (int i = 0; i < 5; ++i)
            batch.append(newFile(QStringLiteral("https://example.com/%1").arg(i)));
        // Each file is linked to folders 1, 6 and 3, and the batch is reported through a single
        // filesChanged signal carrying all five changes.
        m_store->addFiles(batch, {1, 6, 3});
        QCOMPARE(files.size(), 1);
        QCOMPARE(files.first().at(0).value<QList<FileChange>>().size(), 5);
        QList<qint64> ids;
        for (const YdlFile &file : batch)
            ids.append(file.id);
        // The ids are written back into the batch list, in the order of the list, and each is
        // positive.
        QVERIFY(std::is_sorted(ids.cbegin(), ids.cend()) && ids.first() > 0);
        QCOMPARE(m_store->getAllFileInParentFolder(6).size(), 5);
        for (int i = 0; i < 5; ++i)
            QCOMPARE(m_store->getFile(ids.at(i))->url, QStringLiteral("https://example.com/%1").arg(i));
        QList<YdlFile> again = {batch.first()};
        // Adding a record that already has its id throws instead of duplicating it.
        QVERIFY_THROWS_EXCEPTION(std::exception, m_store->addFiles(again, {1}));
    }

    void olderLibrariesLearnTheirRecordsMediaAndLinks()
    {
        // A library of the second schema holding a finished download with its metadata.
        const QString directory = m_folder + QStringLiteral("/old");
        QDir().mkpath(directory);
        const QString path = touch(m_folder + QStringLiteral("/old.mp4"));
        {
            // Scoped, so the raw connection is closed before the store opens the same database
            // file.
            SqliteConnection raw(directory + QStringLiteral("/library.db"));
            // Builds the second schema by hand and marks it with user_version 2, so opening the
            // store must bring it up to date.
            raw.exec("CREATE TABLE YdlFile (id INTEGER PRIMARY KEY AUTOINCREMENT, title TEXT, path TEXT, url TEXT, "
                     "format TEXT, videoQuality TEXT, updatedAt TEXT, percentDownloaded REAL, status INTEGER, "
                     "error TEXT, duration INTEGER, commandInfo TEXT, commandDownload TEXT, "
                     "commnadFormatAndCut TEXT, metaTitle TEXT, metaThumbnail TEXT, metaArtists TEXT, "
                     "workFolder TEXT, downloadOptions TEXT);"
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
                     "('Video', 'a', 2), ('Playlist', 'a', 4), ('Collections', 'a', 5), ('Download', 'a', 0);"
                     "PRAGMA user_version = 2;");
            auto insert = raw.prepare("INSERT INTO YdlFile (title, path, url, format, status) "
                                      "VALUES ('old', ?1, 'https://www.youtube.com/watch?v=old1', 'mp4', 3)");
            insert.bind(1, path).run();
            auto meta = raw.prepare("INSERT INTO YdlFileMetaData (fileId, metaData) VALUES (1, ?1)");
            meta.bind(1, metadata(QStringLiteral("Youtube"), QStringLiteral("old1"))).run();
        }
        // Opening brings the old library up to date; the checks that follow need both the old row
        // and its metadata to survive that.
        auto store = LibraryStore::open(directory);
        QCOMPARE(store->getFile(1)->title, QStringLiteral("old"));
        // The old record is found both through a cleaned form of its link and through the
        // extractor and id in its old metadata table.
        QCOMPARE(LibraryCopies::ofLink(*store, QStringLiteral("http://youtube.com/watch?v=old1"), wholeMp4())->id, 1);
        MediaSummary media;
        media.extractor = QStringLiteral("youtube");
        media.mediaId = QStringLiteral("old1");
        QCOMPARE(LibraryCopies::ofMedia(*store, media, 0, wholeMp4())->id, 1);
    }

private:
    // Adds the record to folders 1, 6 and 3, then sets metadata, path and the successful status,
    // and saves them with updateFile. The returned copy carries the id the store assigned.
    YdlFile storeFinished(const QString &url, const QString &meta, const QString &path)
    {
        YdlFile file = newFile(url);
        m_store->addFile(file, {1, 6, 3});
        if (!meta.isEmpty())
            file.setMetaData(meta);
        file.copyWith({.path = path, .status = valueOf(DownloadStatus::successful)});
        m_store->updateFile(file);
        return file;
    }

    QString m_folder;
    // Reopened by init for each test function over a fresh folder.
    std::unique_ptr<LibraryStore> m_store;
};

LUMORA_TEST_MAIN(LibraryCopiesTest)
#include "LibraryCopiesTest.moc"
