// SPDX-License-Identifier: GPL-3.0-or-later
#include "TestEnvironment.h"
#include "data/LibraryStore.h"
#include "data/StorageService.h"
#include "model/PlaylistPage.h"
#include "platform/PlatformInfo.h"
#include "registry/ServiceRegistry.h"
#include "services/DownloadFlow.h"
#include "services/FileService.h"
#include "services/PlaylistFlow.h"
#include "shell/CommandLine.h"
#include "shell/PlaylistFetcher.h"
#include "startup/AppPaths.h"
#include "startup/CoreStartup.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSignalSpy>

#include <memory>
#include <optional>

// Listing a playlist (the query, its private folder, reading the info file) and turning a
// selection into records and queued downloads. The tool here is a stand-in that writes the
// info file a test gives it; the real yt-dlp is used in the end-to-end tests.
namespace {
// Writes the file named by FAKE_PLAYLIST_JSON where yt-dlp would write the playlist's info,
// prints its working folder, records its arguments, and exits with FAKE_PLAYLIST_EXIT.
constexpr auto kFakeYtDlp = "#!/bin/sh\n"
                           "out=\"\"; prev=\"\"\n"
                           "for a in \"$@\"; do [ \"$prev\" = \"-o\" ] && out=\"$a\"; prev=\"$a\"; done\n"
                           "pwd\n"
                           "[ -n \"$FAKE_PLAYLIST_ARGS\" ] && printf '%s\\n' \"$@\" > \"$FAKE_PLAYLIST_ARGS\"\n"
                           "[ -n \"$FAKE_PLAYLIST_SLEEP\" ] && sleep \"$FAKE_PLAYLIST_SLEEP\"\n"
                           "[ -n \"$FAKE_PLAYLIST_JSON\" ] && cp \"$FAKE_PLAYLIST_JSON\" \"${out%.json}.info.json\"\n"
                           "exit ${FAKE_PLAYLIST_EXIT:-0}\n";

// Returns an empty path when the file cannot be opened, which initTestCase checks.
QString writeScript(const QString &path, const char *text)
{
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return {};
    file.write(text);
    file.close();
    // Owner execute bits are added so the script can be started directly as the tool.
    file.setPermissions(QFile::permissions(path) | QFileDevice::ExeOwner | QFileDevice::ExeUser);
    return path;
}

QByteArray entryJson(int number, bool withUrl = true)
{
    QByteArray entry = "{\"_type\": \"url\", \"title\": \"Entry " + QByteArray::number(number) + "\"";
    if (withUrl)
        entry += ", \"url\": \"https://media.example/v" + QByteArray::number(number) + "\"";
    return entry + "}";
}

// Entries are numbered from 1 and playlist_count equals count. The title is spliced in as raw
// JSON, so callers pass it with its quotes.
QByteArray playlistJson(int count, const QByteArray &title = "\"Road trip\"")
{
    QByteArray entries;
    for (int i = 1; i <= count; ++i)
        entries += (i > 1 ? "," : "") + entryJson(i);
    return "{\"_type\": \"playlist\", \"title\": " + title + ", \"playlist_count\": " + QByteArray::number(count) +
           ", \"entries\": [" + entries + "]}";
}

// The task is awaited here and its value stored in the shared slot, which the caller polls. The
// coroutine holds its own shared_ptr, so the slot lives as long as it runs.
template <class T>
QCoro::Task<void> storeResult(QCoro::Task<T> task, std::shared_ptr<std::optional<T>> result)
{
    *result = co_await task;
}

// Runs the task with the event loop going; none when it has not ended in time.
template <class T>
std::optional<T> settle(QCoro::Task<T> task, int timeoutMs = 30000)
{
    auto result = std::make_shared<std::optional<T>>();
    storeResult(std::move(task), result);
    QElapsedTimer clock;
    clock.start();
    // qWait spins the event loop between checks, so the process and the coroutine can progress
    // while this loop polls.
    while (!result->has_value() && clock.elapsed() < timeoutMs)
        QTest::qWait(10);
    return *result;
}

// The outcome of a fetch: the page, or the error's detail.
struct Outcome
{
    // Set only when the fetch returned a page.
    std::optional<PlaylistPage> page;
    // The detail of a PlaylistFetchError; empty when the fetch succeeded.
    std::optional<QString> error;
    // The error's what() text; the tests expect "Error" for every kind of failure.
    QString what;
};

// Only PlaylistFetchError is caught, so any other exception still reaches the test.
QCoro::Task<Outcome> outcomeOf(PlaylistFetcher &fetcher, QString link, int start = 1)
{
    Outcome outcome;
    try {
        // The task is made inside the try, so an error thrown either when it is made or when it is
        // awaited ends up in the outcome.
        auto fetching = fetcher.fetchPlaylist(std::move(link), start);
        outcome.page = co_await fetching;
    } catch (const PlaylistFetchError &error) {
        outcome.error = error.detail();
        outcome.what = QString::fromUtf8(error.what());
    }
    co_return outcome;
}
} // namespace

// Covers building the query, fetching into a private folder, reading the info file, and turning a
// selection into records and queued downloads.
class PlaylistFlowTest : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    // The scripted tool is written once and shared by every fetch test.
    void initTestCase()
    {
        m_tool = writeScript(makeTestFolder(QStringLiteral("tool")) + QStringLiteral("/yt-dlp"), kFakeYtDlp);
        QVERIFY(!m_tool.isEmpty());
    }

    // Clears the scripted tool's settings before each test, so one test's answer file, exit code
    // or delay never reaches the next.
    void init()
    {
        for (const char *name : {"FAKE_PLAYLIST_JSON", "FAKE_PLAYLIST_EXIT", "FAKE_PLAYLIST_ARGS", "FAKE_PLAYLIST_SLEEP"})
            qunsetenv(name);
    }

    void firstQueryIsTheFixedOneAndLaterPagesAskForTheirPositions()
    {
        // The link holds a double quote, to check that it is escaped and still stays a single
        // argument.
        const QString link = QStringLiteral("https://www.youtube.com/playlist?list=PL\"x");
        const QString first = PlaylistFetcher::buildCommandPlaylist(QStringLiteral("/t/yt dlp"), link,
                                                                    QStringLiteral("/d/playlist.json"));
        // On the first page the program path is quoted because of its space, the quote in the link
        // becomes \", no --playlist-start is given, and the page ends at 50.
        QCOMPARE(first, QStringLiteral("\"/t/yt dlp\" \"https://www.youtube.com/playlist?list=PL\\\"x\" --no-update --flat-playlist "
                                       "--no-clean-info --write-info --skip-download --playlist-end 50 -o "
                                       "\"/d/playlist.json\""));
        // The link stays one argument, whatever it holds.
        QCOMPARE(CommandLine::split(first).at(1), link);

        // Starting at 51 gives --playlist-end 100, one page of 50 entries.
        const QString second = PlaylistFetcher::buildCommandPlaylist(
            QStringLiteral("/t/yt-dlp"), link, QStringLiteral("/d/playlist.json"), 51, QStringLiteral("deno:/opt/deno"));
        const QStringList words = CommandLine::split(second);
        QCOMPARE(words.mid(words.indexOf(QStringLiteral("--playlist-start")), 4),
                 (QStringList{QStringLiteral("--playlist-start"), QStringLiteral("51"),
                              QStringLiteral("--playlist-end"), QStringLiteral("100")}));
        // A given JS runtime goes last as --js-runtimes; the first command had none, so it has no
        // such flag.
        QCOMPARE(words.mid(words.size() - 2),
                 (QStringList{QStringLiteral("--js-runtimes"), QStringLiteral("deno:/opt/deno")}));
        QVERIFY(!first.contains(QLatin1String("--js-runtimes")));
    }

    // Any malformed part refuses the whole file with PlaylistFormatError; entries are not skipped
    // one by one.
    void infoFileIsRead_data()
    {
        QTest::addColumn<QByteArray>("json");
        QTest::addColumn<bool>("valid");
        QTest::addColumn<int>("entries");

        QTest::newRow("80 entries") << playlistJson(80) << true << 80;
        QTest::newRow("empty playlist") << playlistJson(0) << true << 0;
        QTest::newRow("not JSON") << QByteArray("{\"title\": \"x\", \"entries\": [") << false << 0;
        QTest::newRow("not an object") << QByteArray("[1, 2]") << false << 0;
        QTest::newRow("no entries") << QByteArray("{\"title\": \"x\"}") << false << 0;
        QTest::newRow("entries not a list") << QByteArray("{\"title\": \"x\", \"entries\": {}}") << false << 0;
        // A single entry that is a number refuses the file, even though the entry before it is
        // valid.
        QTest::newRow("entry not an object") << QByteArray("{\"title\": \"x\", \"entries\": [" + entryJson(1) + ", 3]}")
                                             << false << 0;
        QTest::newRow("null entry") << QByteArray("{\"title\": \"x\", \"entries\": [null]}") << false << 0;
        QTest::newRow("no title") << QByteArray("{\"entries\": []}") << false << 0;
        QTest::newRow("title not text") << QByteArray("{\"title\": 5, \"entries\": []}") << false << 0;
        // Feeds give a timestamp with a fraction, which the strict reading refuses.
        QTest::newRow("odd key types") << QByteArray("{\"title\": \"x\", \"entries\": [{\"url\": \"https://a/1\", "
                                                     "\"title\": \"T\", \"timestamp\": 1630946700.0, "
                                                     "\"view_count\": \"many\"}]}")
                                       << true << 1;
    }

    // Every accepted page in these rows must have a link on each entry, since entryJson adds one
    // by default.
    void infoFileIsRead()
    {
        QFETCH(QByteArray, json);
        QFETCH(bool, valid);
        QFETCH(int, entries);
        // A PlaylistFormatError means refused; any other exception fails the test.
        try {
            const PlaylistPage page = PlaylistPage::fromInfoJson(json);
            QVERIFY2(valid, "accepted");
            QCOMPARE(page.entries.size(), entries);
            for (const VideoInfo &entry : page.entries)
                QVERIFY(entry.url.has_value());
        } catch (const PlaylistFormatError &) {
            QVERIFY2(!valid, "refused");
        }
    }

    // Titles are kept as given, with no HTML escaping or stripping, and non-Latin text is decoded.
    // An entry without a link is still kept.
    void titlesAreKeptAsTheyAre()
    {
        const QByteArray json = "{\"title\": \"<b>Mix</b> & \\u05e9\\u05dc\\u05d5\\u05dd\", \"entries\": ["
                                "{\"url\": \"https://a/1\", \"title\": \"<script>x</script>\", \"artists\": [\"A\", \"B\"],"
                                " \"thumbnails\": [{\"url\": \"https://a/s.jpg\"}, {\"url\": \"https://a/l.jpg\"}]},"
                                " {\"title\": \"No link\"}]}";
        const PlaylistPage page = PlaylistPage::fromInfoJson(json);
        QCOMPARE(page.title, QStringLiteral("<b>Mix</b> & \u05e9\u05dc\u05d5\u05dd"));
        QCOMPARE(page.entries.at(0).title, QStringLiteral("<script>x</script>"));
        QCOMPARE(page.entries.at(0).artists, (QStringList{QStringLiteral("A"), QStringLiteral("B")}));
        QCOMPARE(page.entries.at(0).thumbnails.size(), 2);
        // The entry without a link is listed, with its url left empty.
        QVERIFY(!page.entries.at(1).url);
    }

    // More pages follow only when this page holds a full 50 and the count, if known, goes past its
    // end. For example, start 51 with 50 entries ends at 100, and a count of 100 means no more.
    void morePagesFollowOnlyAFullPage_data()
    {
        QTest::addColumn<int>("start");
        QTest::addColumn<int>("entries");
        QTest::addColumn<std::optional<qint64>>("count");
        QTest::addColumn<bool>("more");
        QTest::newRow("first of 80") << 1 << 50 << std::optional<qint64>(80) << true;
        QTest::newRow("last of 80") << 51 << 30 << std::optional<qint64>(80) << false;
        QTest::newRow("exactly 100") << 51 << 50 << std::optional<qint64>(100) << false;
        QTest::newRow("count unknown, full page") << 1 << 50 << std::optional<qint64>() << true;
        QTest::newRow("count unknown, short page") << 51 << 10 << std::optional<qint64>() << false;
        QTest::newRow("empty") << 1 << 0 << std::optional<qint64>(0) << false;
    }

    void morePagesFollowOnlyAFullPage()
    {
        QFETCH(int, start);
        QFETCH(int, entries);
        QFETCH(std::optional<qint64>, count);
        QFETCH(bool, more);
        PlaylistPage page;
        page.start = start;
        page.playlistCount = count;
        // Only the number of entries matters here, so default entries fill the page.
        page.entries.resize(entries);
        QCOMPARE(page.mayHaveMore(PlaylistFetcher::pageSize), more);
    }

    void fetchRunsInAPrivateFolderRemovedAtEveryEnd_data()
    {
        QTest::addColumn<QByteArray>("json");
        QTest::addColumn<int>("exitCode");
        QTest::addColumn<bool>("succeeds");
        QTest::newRow("playlist") << playlistJson(3) << 0 << true;
        QTest::newRow("tool fails") << playlistJson(3) << 1 << false;
        QTest::newRow("no info file") << QByteArray() << 0 << false;
        QTest::newRow("not JSON") << QByteArray("<html>") << 0 << false;
    }

    // Whatever the outcome, the tool runs in a fresh folder that is removed afterwards, and every
    // failure surfaces as what() "Error".
    void fetchRunsInAPrivateFolderRemovedAtEveryEnd()
    {
        QFETCH(QByteArray, json);
        QFETCH(int, exitCode);
        QFETCH(bool, succeeds);
        const QString folder = makeTestFolder(QStringLiteral("fetch"));
        // With no JSON the variable stays unset, the script writes no info file, and the fetch
        // must fail.
        if (!json.isEmpty()) {
            QFile file(folder + QStringLiteral("/answer.json"));
            QVERIFY(file.open(QIODevice::WriteOnly));
            file.write(json);
            qputenv("FAKE_PLAYLIST_JSON", file.fileName().toUtf8());
        }
        qputenv("FAKE_PLAYLIST_EXIT", QByteArray::number(exitCode));
        // The script records its arguments here, so the -o path it was given can be checked.
        qputenv("FAKE_PLAYLIST_ARGS", (folder + QStringLiteral("/args")).toUtf8());

        PlaylistFetcher fetcher(ToolPaths{m_tool, {}, {}});
        // The script prints its working folder first, so the first output line names the folder
        // the fetch made.
        QSignalSpy lines(&fetcher, &PlaylistFetcher::outputLine);
        const std::optional<Outcome> settled =
            settle(outcomeOf(fetcher, QStringLiteral("https://media.example/playlist?list=1")));
        QVERIFY(settled);
        const Outcome &outcome = *settled;
        QCOMPARE(outcome.page.has_value(), succeeds);
        if (succeeds) {
            QCOMPARE(outcome.page->title, QStringLiteral("Road trip"));
            QCOMPARE(outcome.page->entries.size(), 3);
            QCOMPARE(*outcome.page->entries.at(2).url, QStringLiteral("https://media.example/v3"));
        } else {
            QCOMPARE(outcome.what, QStringLiteral("Error"));
        }
        // The tool ran in a folder of its own, which is gone now.
        QVERIFY(!lines.isEmpty());
        const QString workFolder = lines.first().first().toString();
        // The working folder's name carries the lumora-playlist- prefix, and it must be gone once
        // the fetch ends.
        QVERIFY2(workFolder.contains(QLatin1String("lumora-playlist-")), qPrintable(workFolder));
        QVERIFY(!QFileInfo::exists(workFolder));
        QFile args(folder + QStringLiteral("/args"));
        QVERIFY(args.open(QIODevice::ReadOnly));
        // The -o path is playlist.json inside the working folder; the script writes the info
        // beside it as playlist.info.json.
        QVERIFY(QString::fromUtf8(args.readAll()).contains(workFolder + QStringLiteral("/playlist.json")));
    }

    // Two fetchers run at once and must each read their own info file from their own working
    // folder.
    void twoFetchesAtOnceReadTheirOwnFiles()
    {
        const QString folder = makeTestFolder(QStringLiteral("two"));
        QFile file(folder + QStringLiteral("/answer.json"));
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(playlistJson(2));
        file.close();
        qputenv("FAKE_PLAYLIST_JSON", file.fileName().toUtf8());
        // The delay keeps both tool runs alive at the same time, so their working folders exist
        // side by side.
        qputenv("FAKE_PLAYLIST_SLEEP", "0.3");
        PlaylistFetcher one(ToolPaths{m_tool, {}, {}});
        PlaylistFetcher two(ToolPaths{m_tool, {}, {}});
        QSignalSpy oneLines(&one, &PlaylistFetcher::outputLine);
        QSignalSpy twoLines(&two, &PlaylistFetcher::outputLine);
        auto first = std::make_shared<std::optional<Outcome>>();
        auto second = std::make_shared<std::optional<Outcome>>();
        storeResult(outcomeOf(one, QStringLiteral("https://a.example/list")), first);
        storeResult(outcomeOf(two, QStringLiteral("https://b.example/list")), second);
        // QTRY keeps the event loop running until both coroutines have stored their outcomes.
        QTRY_VERIFY_WITH_TIMEOUT(first->has_value() && second->has_value(), 30000);
        QVERIFY((*first)->page && (*second)->page);
        QVERIFY(oneLines.first().first().toString() != twoLines.first().first().toString());
    }

    void stoppedOrRefusedFetchesFail()
    {
        // The long delay keeps the tool running, so cancel is called while the fetch is still in
        // progress.
        qputenv("FAKE_PLAYLIST_SLEEP", "30");
        PlaylistFetcher fetcher(ToolPaths{m_tool, {}, {}});
        QSignalSpy lines(&fetcher, &PlaylistFetcher::outputLine);
        auto stopped = std::make_shared<std::optional<Outcome>>();
        storeResult(outcomeOf(fetcher, QStringLiteral("https://a.example/list")), stopped);
        // The first output line shows the tool has started and its working folder exists.
        QTRY_VERIFY(!lines.isEmpty());
        QVERIFY(fetcher.isFetching());
        // After cancel the fetch ends with "Error", its working folder is removed, and isFetching
        // turns false.
        fetcher.cancel();
        QTRY_VERIFY_WITH_TIMEOUT(stopped->has_value(), 10000);
        QCOMPARE((*stopped)->what, QStringLiteral("Error"));
        QVERIFY(!QFileInfo::exists(lines.first().first().toString()));
        QVERIFY(!fetcher.isFetching());

        // Only web links reach the tool; a missing tool is an error, not a hang.
        const auto option = settle(outcomeOf(fetcher, QStringLiteral("--exec=rm")));
        QVERIFY(option && option->error);
        QVERIFY(option->error->contains(QLatin1String("http")));
        // A tool path that does not exist ends the fetch with "Error" instead of leaving it
        // waiting.
        PlaylistFetcher missing(ToolPaths{QStringLiteral("/nonexistent/yt-dlp"), {}, {}});
        const auto noTool = settle(outcomeOf(missing, QStringLiteral("https://a.example/list")));
        QVERIFY(noTool);
        QCOMPARE(noTool->what, QStringLiteral("Error"));
    }

    void selectionBecomesRecordsNewestFirstAndQueuedInOrder_data()
    {
        QTest::addColumn<bool>("createSubFolder");
        QTest::newRow("in a playlist folder") << true;
        QTest::newRow("without a folder") << false;
    }

    // Records are made from the last chosen entry to the first, yet the downloads are queued in
    // the order chosen.
    void selectionBecomesRecordsNewestFirstAndQueuedInOrder()
    {
        QFETCH(bool, createSubFolder);
        Library library;
        QVERIFY(library.fetch(m_tool, playlistJson(5)));
        const QList<VideoInfo> entries = library.page->entries;
        QSignalSpy queued(library.downloads.get(), &DownloadFlow::downloadQueued);
        const qint64 foldersBefore = library.store->getAllFolders().size();

        // The third entry chosen first, then the first, then the fifth.
        const QList<qint64> ids =
            library.playlist->onSelectedPlaylist({entries[2], entries[0], entries[4]}, createSubFolder).queued;
        QCOMPARE(ids.size(), 3);
        // Made in reverse: the first chosen has the highest id; queued in the order chosen.
        QVERIFY(ids[0] > ids[1] && ids[1] > ids[2]);
        QCOMPARE(library.store->getFile(ids[0])->url, QStringLiteral("https://media.example/v3"));
        QCOMPARE(library.store->getFile(ids[1])->url, QStringLiteral("https://media.example/v1"));
        QCOMPARE(library.store->getFile(ids[2])->url, QStringLiteral("https://media.example/v5"));
        QCOMPARE(queued.size(), 3);
        for (int i = 0; i < 3; ++i)
            QCOMPARE(queued.at(i).first().toLongLong(), ids[i]);

        const QList<YdlFolder> playlists = library.store->foldersWithParent(RootFolderId::playlist);
        // Exactly one folder is added, and only when a subfolder is asked for.
        QCOMPARE(library.store->getAllFolders().size(), foldersBefore + (createSubFolder ? 1 : 0));
        for (qint64 id : ids) {
            // Each record sits in All, Download and Video; with a subfolder, the playlist folder
            // comes first in its list.
            QList<qint64> expected{RootFolderId::all, RootFolderId::download, RootFolderId::video};
            if (createSubFolder)
                expected.prepend(playlists.first().id);
            QCOMPARE(library.store->getFile(id)->parentFolders(), expected);
        }
        if (createSubFolder) {
            QCOMPARE(playlists.size(), 1);
            QCOMPARE(playlists.first().name, QStringLiteral("Road trip"));
            QCOMPARE(playlists.first().type, qint64(YdlFolderType::defaultFolder));
            // The folder lists its files by ascending id, which is the order the records were
            // made.
            QCOMPARE(playlists.first().files(), (QList<qint64>{ids[2], ids[1], ids[0]}));
        }
        // The tool exits 1, so each download fails and removes its record; waiting lets the store
        // empty before the Library is destroyed.
        library.waitForDownloadsToEnd();
    }

    // An empty selection still makes the playlist folder but no records.
    void emptySelectionMakesOnlyTheFolderAndEntriesWithoutLinkAreSkipped()
    {
        Library library;
        QVERIFY(library.fetch(m_tool, playlistJson(2)));
        QVERIFY(library.playlist->onSelectedPlaylist({}, true).queued.isEmpty());
        QCOMPARE(library.store->foldersWithParent(RootFolderId::playlist).size(), 1);
        QVERIFY(library.store->getAllFiles().isEmpty());

        // Entry 0 loses its link and is skipped, so only entry 1 becomes a record and a download.
        VideoInfo withoutLink = library.page->entries[0];
        withoutLink.url.reset();
        const QList<qint64> ids =
            library.playlist->onSelectedPlaylist({withoutLink, library.page->entries[1]}, false).queued;
        QCOMPARE(ids.size(), 1);
        QCOMPARE(library.store->getAllFiles().size(), 1);
        library.waitForDownloadsToEnd();
    }

    // Downloading a playlist again reuses its folder and downloads nothing the library holds as
    // asked; an entry listed twice is one download.
    void theLibraryIsAskedAndTheFolderReused_data()
    {
        QTest::addColumn<bool>("createSubFolder");
        QTest::newRow("in the playlist's folder") << true;
        QTest::newRow("without a folder") << false;
    }
    // A second download of the playlist reuses its folder, links records already held with
    // matching options, and queues a repeated entry only once.
    void theLibraryIsAskedAndTheFolderReused()
    {
        QFETCH(bool, createSubFolder);
        Library library;
        QVERIFY(library.fetch(m_tool, playlistJson(3)));
        const QList<VideoInfo> entries = library.page->entries;
        // Entry 0 is stored as a finished download with the options the next download would use,
        // so it counts as held.
        const qint64 held = library.storeFinished(*entries[0].url, library.downloads->queuedOptions());

        // Each entry is chosen twice. Entry 0 is linked once and entry 1 is queued once.
        const PlaylistFlow::Added first =
            library.playlist->onSelectedPlaylist({entries[0], entries[1], entries[0], entries[1]}, createSubFolder);
        QCOMPARE(first.linked, QList<qint64>{held});
        QCOMPARE(first.queued.size(), 1);
        QCOMPARE(library.store->getFile(first.queued.first())->url, *entries[1].url);
        QCOMPARE(first.folderId.has_value(), createSubFolder);
        // With a subfolder, the held record is added to the playlist's folder rather than copied.
        if (createSubFolder)
            QVERIFY(library.store->getFile(held)->parentFolders().contains(*first.folderId));
        // The queued download fails and removes its record, leaving only the held one before the
        // second run.
        QTRY_COMPARE_WITH_TIMEOUT(library.store->getAllFiles().size(), 1, 30000);

        // The same folder id comes back and no new folder is made. Entry 0 is linked again, and
        // entries 1 and 2 are queued, since entry 1's earlier record is gone.
        const PlaylistFlow::Added second = library.playlist->onSelectedPlaylist(entries, createSubFolder);
        QCOMPARE(second.folderId, first.folderId);
        QCOMPARE(library.store->foldersWithParent(RootFolderId::playlist).size(), createSubFolder ? 1 : 0);
        QCOMPARE(second.linked, QList<qint64>{held});
        QCOMPARE(second.queued.size(), 2);

        // A copy that is not what is asked for is no copy: as MP3 the entry is downloaded.
        library.waitForDownloadsToEnd(1);
        // Switching to MP3 changes the queued options, so the held video no longer matches and
        // entry 0 is queued.
        library.downloads->setAudioFormat(AudioFormat::mp3);
        const PlaylistFlow::Added asAudio = library.playlist->onSelectedPlaylist({entries[0]}, createSubFolder);
        QVERIFY(asAudio.linked.isEmpty());
        QCOMPARE(asAudio.queued.size(), 1);
        library.waitForDownloadsToEnd(1);
    }

private:
    // A fresh library whose downloads run a tool that fails at once (the links lead nowhere).
    struct Library
    {
        // Uses fresh app paths and puts a yt-dlp that always exits 1 where the tools are looked
        // for. It then starts the core services and takes the store from the registry.
        Library()
        {
            useFreshAppPaths();
            const QString tools = AppPaths::resourceDirectory() + QLatin1Char('/') + FileService::toolFolderName();
            QDir().mkpath(tools);
            writeScript(tools + QLatin1Char('/') + PlatformInfo::ytDlpFileName(), "#!/bin/sh\nexit 1\n");
            registry = std::make_unique<ServiceRegistry>();
            CoreStartup::start(*registry);
            store = registry->get<LibraryStore>();
            downloads = std::make_unique<DownloadFlow>(*registry);
        }
        // The playlist flow holds a reference to the download flow, so it is reset first, and both
        // go before the store and registry.
        ~Library()
        {
            playlist.reset();
            downloads.reset();
        }
        // Writes the answer file, points the scripted tool at it and builds a new PlaylistFlow. It
        // succeeds only when a page arrives and the flow keeps its title.
        bool fetch(const QString &tool, const QByteArray &json)
        {
            const QString path = makeTestFolder(QStringLiteral("answer")) + QStringLiteral("/playlist.json");
            QFile file(path);
            if (!file.open(QIODevice::WriteOnly))
                return false;
            file.write(json);
            file.close();
            qputenv("FAKE_PLAYLIST_JSON", path.toUtf8());
            playlist = std::make_unique<PlaylistFlow>(*store, *downloads, ToolPaths{tool, {}, {}});
            page = settle(playlist->fetchPlaylist(QStringLiteral("https://media.example/playlist?list=1")));
            return page && playlist->playlistTitle() == page->title;
        }
        // Each download's first tool run fails and takes its record away; `kept` records stay.
        void waitForDownloadsToEnd(int kept = 0) { QTRY_COMPARE_WITH_TIMEOUT(store->getAllFiles().size(), kept, 30000); }
        // A finished download of `url` with these options, its file on disk.
        qint64 storeFinished(const QString &url, const SettingDownloadMapper &options)
        {
            // Writes a 5-byte file and returns 0 when that fails. The record is then made for url
            // with the given options, added to All, and updated with the path and a successful
            // status.
            const QString path = makeTestFolder(QStringLiteral("held")) + QStringLiteral("/held.mp4");
            QFile file(path);
            if (!file.open(QIODevice::WriteOnly) || file.write("media") != 5)
                return 0;
            YdlFile record = downloads->newRecordFor(url);
            record.setDownloadOptions(options);
            store->addFile(record, {RootFolderId::all});
            record.copyWith({.path = path, .status = valueOf(DownloadStatus::successful)});
            store->updateFile(record);
            return record.id;
        }

        // Holds the services that the store and download flow are taken from.
        std::unique_ptr<ServiceRegistry> registry;
        std::shared_ptr<LibraryStore> store;
        std::unique_ptr<DownloadFlow> downloads;
        // Built by fetch, so it is empty until a playlist is fetched.
        std::unique_ptr<PlaylistFlow> playlist;
        // The page from the last fetch; empty if that fetch timed out.
        std::optional<PlaylistPage> page;
    };

    // Path of the scripted tool written in initTestCase.
    QString m_tool;
};

LUMORA_TEST_MAIN(PlaylistFlowTest)
#include "PlaylistFlowTest.moc"
