// SPDX-License-Identifier: GPL-3.0-or-later
#include "LocalMediaServer.h"
#include "MediaFixtures.h"
#include "TaskWait.h"
#include "TestEnvironment.h"
#include "data/LibraryStore.h"
#include "model/DownloadStatus.h"
#include "model/OptionEnums.h"
#include "registry/ServiceRegistry.h"
#include "services/DownloadFlow.h"
#include "services/DownloadManager.h"
#include "services/FileService.h"
#include "services/FolderContent.h"
#include "startup/CoreStartup.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMap>
#include <QProcess>
#include <QSignalSpy>

#include <memory>
#include <optional>
#include <vector>

// The whole download pipeline in process, with the real yt-dlp and ffmpeg against a local
// HTTP server: metadata, time window, media with progress, container and cut, final name.
namespace {

// Polls the task while the event loop runs (the in-process server keeps serving meanwhile).
// "video:h264", "audio:aac", … for every stream of the file; empty when ffprobe fails.
QStringList streamsOf(const QString &path)
{
    // ffprobe's compact output with p=0 and nk=1 prints one line per stream holding only the two
    // values separated by '|'. The loop takes the second field as the type and the first as the
    // codec name to build "type:name".
    QProcess probe;
    probe.start(ffprobeProgram(),
                {QStringLiteral("-v"), QStringLiteral("error"), QStringLiteral("-show_entries"),
                 QStringLiteral("stream=codec_type,codec_name"), QStringLiteral("-of"),
                 QStringLiteral("compact=p=0:nk=1"), path});
    // A timeout after 30 s, a crash or a non-zero exit all return an empty list, so a comparison
    // with the expected streams fails instead of hanging.
    if (!probe.waitForFinished(30000) || probe.exitStatus() != QProcess::NormalExit || probe.exitCode() != 0)
        return {};
    QStringList streams;
    const QStringList lines = QString::fromUtf8(probe.readAllStandardOutput()).split(QLatin1Char('\n'));
    for (const QString &line : lines) {
        // Lines that don't split into exactly two fields are skipped, such as the empty piece
        // after the final newline.
        const QStringList fields = line.trimmed().split(QLatin1Char('|'));
        if (fields.size() == 2) streams.append(fields.at(1) + QLatin1Char(':') + fields.at(0));
    }
    // Sorting makes the result independent of stream order in the container: video first and audio
    // second still gives {"audio:aac", "video:h264"}.
    streams.sort();
    return streams;
}

// Failure-message text: a record that is gone prints "removed", otherwise its status number,
// percentage and error text.
QString statusText(const std::optional<YdlFile> &record)
{
    if (!record) return QStringLiteral("removed");
    return QStringLiteral("status %1, %2%, error '%3'")
        .arg(record->status)
        .arg(record->percentDownloaded)
        .arg(record->error);
}
} // namespace

class DownloadEndToEndTest : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    // Runs once for the class. It skips every case when a tool is missing and makes the 3-second
    // and 10-second clips that the cases serve.
    void initTestCase()
    {
        if (!mediaToolsInstalled())
            QSKIP("yt-dlp, ffmpeg or ffprobe is not installed");
        const QString folder = makeTestFolder(QStringLiteral("clips"));
        m_shortClip = folder + QStringLiteral("/short.mp4");
        m_longClip = folder + QStringLiteral("/long.mp4");
        QString error;
        QVERIFY2(makeVideoClip(m_shortClip, 3, &error), qPrintable(error));
        QVERIFY2(makeVideoClip(m_longClip, 10, &error), qPrintable(error));
        m_shortClipBytes = QFileInfo(m_shortClip).size();
        // The throttle rates below divide this size. Over 20000 bytes keeps m_shortClipBytes / 15
        // above 1300 bytes per second, a real rate rather than zero.
        QVERIFY(m_shortClipBytes > 20000);
    }

    // Each case gets fresh app paths, a new registry with the core services started, and its own
    // server, so records, files and served paths don't carry over between cases.
    void init()
    {
        useFreshAppPaths();
        m_registry = std::make_unique<ServiceRegistry>();
        CoreStartup::start(*m_registry);
        // The get<> calls only work after CoreStartup::start has filled the registry.
        m_store = m_registry->get<LibraryStore>();
        m_server = std::make_unique<LocalMediaServer>();
        QVERIFY(m_server->start());
        m_flow = std::make_unique<DownloadFlow>(*m_registry);
        m_downloads = m_registry->get<DownloadManager>();
    }

    void cleanup()
    {
        // A failed case may leave downloads running: stop them and let their tasks end
        // before the services they use go away.
        if (m_downloads)
            m_tasks.push_back(m_downloads->shutdown());
        // Every task waits up to 20 s, including the shutdown task just added. A task still
        // running after that doesn't fail cleanup, since the result of finishes is ignored here.
        for (const QCoro::Task<void> &task : m_tasks)
            finishes(task, 20000);
        m_tasks.clear();
        m_ids.clear();
        // Reset order: flow and manager before the store and registry they use, and the server
        // last, once every task has ended.
        m_flow.reset();
        m_downloads.reset();
        m_store.reset();
        m_registry.reset();
        m_server.reset();
    }

    // m_tasks.back() is the task startDownload just pushed. Waiting on it runs the event loop, so
    // the in-process server keeps answering yt-dlp.
    void videoDownloadEndsAsAnMp4NamedAfterTheTitle()
    {
        const QString url = servePage(QStringLiteral("sunrise"), QStringLiteral("Sunrise over the bay"), 3);
        m_flow->setVideoFormat(VideoFormat::mp4);
        const qint64 id = startDownload(url);
        QVERIFY(id > 0);
        QVERIFY(finishes(m_tasks.back()));

        // Arguments: expected title and file base name, extension, record duration of 3 s, and a
        // probed length of about 3.0 s.
        verifySuccessful(id, QStringLiteral("Sunrise over the bay"), QStringLiteral("mp4"), 3, 3.0);
        // A failed QVERIFY inside a helper returns only from the helper. This check ends the case
        // so the lines below don't dereference a missing record.
        if (QTest::currentTestFailed()) return;
        const QString path = m_store->getFile(id)->path;
        // Choosing mp4 is expected to yield exactly one h264 video stream and one aac audio
        // stream.
        QCOMPARE(streamsOf(path), (QStringList{QStringLiteral("audio:aac"), QStringLiteral("video:h264")}));
        QCOMPARE(m_store->getFile(id)->format, QStringLiteral("mp4"));
        // Only the finished file is left; no work folder or partial file remains.
        QCOMPARE(entriesOfDownloadFolder(), QStringList{QStringLiteral("Sunrise over the bay.mp4")});
        // The finished record shows in All and Video as well as Download.
        QVERIFY(idsIn(RootFolderId::all).contains(id));
        QVERIFY(idsIn(RootFolderId::video).contains(id));
        QVERIFY(!idsIn(RootFolderId::audio).contains(id));
        // Proves the media was fetched from the path the served page named.
        QVERIFY(m_server->requestLog().contains(QStringLiteral("GET /media/sunrise.mp4")));
    }

    void audioDownloadEndsAsAnMp3()
    {
        const QString url = servePage(QStringLiteral("song"), QStringLiteral("Evening song"), 3);
        m_flow->setAudioFormat(AudioFormat::mp3);
        const qint64 id = startDownload(url);
        QVERIFY(id > 0);
        QVERIFY(finishes(m_tasks.back()));

        verifySuccessful(id, QStringLiteral("Evening song"), QStringLiteral("mp3"), 3, 3.0);
        if (QTest::currentTestFailed()) return;
        const std::optional<YdlFile> record = m_store->getFile(id);
        QCOMPARE(record->format, QStringLiteral("mp3"));
        // A single stream: the mp3 result carries no video.
        QCOMPARE(streamsOf(record->path), QStringList{QStringLiteral("audio:mp3")});
        QCOMPARE(entriesOfDownloadFolder(), QStringList{QStringLiteral("Evening song.mp3")});
        QVERIFY(idsIn(RootFolderId::audio).contains(id));
        QVERIFY(!idsIn(RootFolderId::video).contains(id));
    }

    // The 10-second clip is served so a window of 00:00:02 to 00:00:06 can be checked. Both the
    // record duration and the probed length are expected to be 6 − 2 = 4 seconds.
    void cutKeepsOnlyTheChosenWindow()
    {
        const QString url =
            servePage(QStringLiteral("lecture"), QStringLiteral("Ten second lecture"), 10, m_longClip);
        m_flow->setVideoFormat(VideoFormat::mp4);
        m_flow->setUseStartTime(false);
        m_flow->setStartTime(QStringLiteral("00:00:02"));
        m_flow->setUseEndTime(false);
        m_flow->setEndTime(QStringLiteral("00:00:06"));
        const qint64 id = startDownload(url);
        QVERIFY(id > 0);
        QVERIFY(finishes(m_tasks.back()));

        verifySuccessful(id, QStringLiteral("Ten second lecture"), QStringLiteral("mp4"), 4, 4.0);
    }

    // A file with the same base name but another extension takes the title. The download is
    // expected to get "_" and its record id, e.g. "Harbour walk_7.mp4" for id 7, while the other
    // file stays as it was.
    void nameTakenByAnotherFileGetsTheRecordId()
    {
        const QString title = QStringLiteral("Harbour walk");
        const QString url = servePage(QStringLiteral("harbour"), title, 3);
        // With fresh app paths the download folder may not exist yet, so it is made before the
        // clashing file is written there.
        QVERIFY(QDir().mkpath(baseDir()));
        QFile other(baseDir() + QLatin1Char('/') + title + QStringLiteral(".txt"));
        QVERIFY(other.open(QIODevice::WriteOnly));
        other.write("notes");
        other.close();

        m_flow->setVideoFormat(VideoFormat::mp4);
        const qint64 id = startDownload(url);
        QVERIFY(id > 0);
        QVERIFY(finishes(m_tasks.back()));

        const QString expected = title + QLatin1Char('_') + QString::number(id);
        verifySuccessful(id, expected, QStringLiteral("mp4"), 3, 3.0);
        if (QTest::currentTestFailed()) return;
        QCOMPARE(entriesOfDownloadFolder(),
                 (QStringList{title + QStringLiteral(".txt"), expected + QStringLiteral(".mp4")}));
        // Reopening shows the other file's bytes are untouched.
        QVERIFY(other.open(QIODevice::ReadOnly));
        QCOMPARE(other.readAll(), QByteArrayLiteral("notes"));
    }

    // The page answers 404. The record is expected to be deleted and linkUnresolved emitted once
    // with its id and a non-empty error.
    void unresolvableLinkIsRejectedAndForgotten()
    {
        m_server->addStatus(QStringLiteral("/watch/gone"), 404);
        // The spy is made before the download starts so the emission can't be missed.
        QSignalSpy rejected(m_downloads.get(), &DownloadManager::linkUnresolved);
        const qint64 id = startDownload(m_server->url(QStringLiteral("/watch/gone")).toString());
        // An id is handed out before the link is resolved, so even a dead link gets a positive id.
        QVERIFY(id > 0);
        QVERIFY(finishes(m_tasks.back()));

        QVERIFY2(!m_store->getFile(id), qPrintable(statusText(m_store->getFile(id))));
        QVERIFY(!idsIn(RootFolderId::download).contains(id));
        QCOMPARE(rejected.count(), 1);
        QCOMPARE(rejected.at(0).at(0).toLongLong(), id);
        const QString error = rejected.at(0).at(1).toString();
        QVERIFY2(!error.trimmed().isEmpty(), "the rejection carries no error text");
        QVERIFY(m_server->requestLog().contains(QStringLiteral("GET /watch/gone")));
        QVERIFY(entriesOfDownloadFolder().isEmpty());
    }

    void pausedDownloadStaysPausedAndResumes()
    {
        const QString media = QStringLiteral("/media/river.mp4");
        const QString url = servePage(QStringLiteral("river"), QStringLiteral("Slow river"), 3);
        // About fifteen seconds for the whole clip: the pause lands in the middle.
        m_server->setThrottle(media, m_shortClipBytes / 15);
        m_flow->setVideoFormat(VideoFormat::mp4);
        const qint64 id = startDownload(url);
        QVERIFY(id > 0);

        // Polls for up to 30 s until the record reaches downloading, which means the page has been
        // read and the media is under way.
        QTRY_VERIFY_WITH_TIMEOUT(m_store->getFile(id) &&
                                     m_store->getFile(id)->status == valueOf(DownloadStatus::downloading),
                                 30000);
        QVERIFY(m_server->requestLog().contains(QStringLiteral("GET ") + media));
        // The task still running proves the pause interrupts a live run rather than one that
        // already ended.
        QVERIFY(!m_tasks.back().isReady());

        // Read now so the folder listing after the pause can be matched against this download's
        // own work folder.
        const QString workFolder = m_store->getFile(id)->workFolder;
        QVERIFY(m_downloads->pause(id));
        // Pausing ends the running task; this waits for it to wind down.
        QVERIFY(finishes(m_tasks.back(), 20000));

        std::optional<YdlFile> paused = m_store->getFile(id);
        QVERIFY(paused);
        QVERIFY2(paused->status == valueOf(DownloadStatus::paused), qPrintable(statusText(paused)));
        // Stopped, not run to its end at the throttled rate.
        QVERIFY2(paused->percentDownloaded < 100, qPrintable(statusText(paused)));
        // No final path is set while paused.
        QVERIFY(paused->path.isEmpty());
        // Only the download's own work folder is there, with what was downloaded so far.
        QCOMPARE(entriesOfDownloadFolder(), QStringList{QFileInfo(workFolder).fileName()});
        // Waiting half a second and checking again shows nothing resumed or finished the download
        // in the background.
        QTest::qWait(500);
        QCOMPARE(m_store->getFile(id)->status, valueOf(DownloadStatus::paused));

        // Throttle set back to zero so the resumed run completes at full speed.
        m_server->setThrottle(media, 0);
        QVERIFY(m_downloads->resume(id));
        // The first task already ended at the pause, so waitForEnd gives a new task that ends with
        // the resumed run.
        m_tasks.push_back(m_downloads->waitForEnd(id));
        QVERIFY(finishes(m_tasks.back()));
        verifySuccessful(id, QStringLiteral("Slow river"), QStringLiteral("mp4"), 3, 3.0);
        QVERIFY(!m_downloads->isRunning(id));
    }

    void pauseWhileResolvingTheLinkKeepsTheDownloadPaused()
    {
        const QString pagePath = QStringLiteral("/watch/meadow");
        const QString url = servePage(QStringLiteral("meadow"), QStringLiteral("Quiet meadow"), 3);
        // The page itself trickles: the run is still resolving the link when it is stopped.
        m_server->setThrottle(pagePath, 64);
        m_flow->setVideoFormat(VideoFormat::mp4);
        const qint64 id = startDownload(url);
        QVERIFY(id > 0);
        // Waits for the page request to arrive, then 300 ms more so the run is well into resolving
        // before the pause.
        QTRY_VERIFY_WITH_TIMEOUT(m_server->requestLog().contains(QStringLiteral("GET ") + pagePath), 20000);
        QTest::qWait(300);
        QVERIFY(!m_tasks.back().isReady());
        QCOMPARE(m_store->getFile(id)->status, valueOf(DownloadStatus::fetching));

        // Spy made just before pausing: a pause during resolving must not be reported as an
        // unusable link.
        QSignalSpy rejected(m_downloads.get(), &DownloadManager::linkUnresolved);
        QVERIFY(m_downloads->pause(id));
        QVERIFY(finishes(m_tasks.back(), 20000));

        // Paused like any other download: the record and its link stay, with no error and
        // without the unusable-link report.
        QCOMPARE(rejected.count(), 0);
        const std::optional<YdlFile> paused = m_store->getFile(id);
        QVERIFY2(paused && paused->status == valueOf(DownloadStatus::paused), qPrintable(statusText(paused)));
        QVERIFY(paused->error.isEmpty());
        // The link is kept on the record, which lets the resumed run resolve it again.
        QCOMPARE(paused->url, url);
        QVERIFY(idsIn(RootFolderId::download).contains(id));

        // Resumed, it runs to the end.
        m_server->setThrottle(pagePath, 0);
        QVERIFY(m_downloads->resume(id));
        m_tasks.push_back(m_downloads->waitForEnd(id));
        QVERIFY(finishes(m_tasks.back()));
        verifySuccessful(id, QStringLiteral("Quiet meadow"), QStringLiteral("mp4"), 3, 3.0);
    }

    void queueRunsAtMostThreeAtOnce()
    {
        // A second shared owner of the same manager, used for the count checks below.
        auto queue = m_downloads;
        // The watchers capture locals: their connections end with this function.
        QObject watchers;
        int highest = 0;
        QList<int> counts;
        // Records every running count, plus the highest seen, so the cap of three and the final
        // drop to zero can be checked.
        connect(queue.get(), &DownloadManager::runningCountChanged, &watchers, [&](int count) {
            counts.append(count);
            highest = std::max(highest, count);
        });
        // How many of the first three had finished when the later ones fetched their page.
        QList<qint64> ids;
        QMap<QString, int> finishedBeforePage;
        // On each /watch/ page request, counts how many of the first three downloads are already
        // successful. For example, if queued-4's page arrives after queued-1 finished, its entry
        // is 1.
        connect(m_server.get(), &LocalMediaServer::requestReceived, &watchers, [&](const QString &path) {
            if (!path.startsWith(QLatin1String("/watch/"))) return;
            int finished = 0;
            // The std::min guards requests that arrive before three ids are in the list.
            for (qsizetype i = 0; i < std::min<qsizetype>(3, ids.size()); ++i) {
                const std::optional<YdlFile> record = m_store->getFile(ids.at(i));
                finished += record && record->status == valueOf(DownloadStatus::successful) ? 1 : 0;
            }
            finishedBeforePage.insert(path, finished);
        });
        m_flow->setVideoFormat(VideoFormat::mp4);
        for (int i = 1; i <= 5; ++i) {
            const QString slug = QStringLiteral("queued-%1").arg(i);
            const QString url = servePage(slug, QStringLiteral("Queued clip %1").arg(i), 3);
            // About a second each: the first three still run when the last two are queued.
            m_server->setThrottle(QStringLiteral("/media/") + slug + QStringLiteral(".mp4"),
                                  m_shortClipBytes);
            ids.append(startDownload(url));
            QVERIFY(ids.back() > 0);
        }
        // Checked straight after the five starts: three are running and two wait in the queue.
        QCOMPARE(queue->runningCount(), 3);
        QCOMPARE(queue->waitingCount(), 2);

        // Each task gets up to 120 s.
        for (const QCoro::Task<void> &task : m_tasks)
            QVERIFY(finishes(task, 120000));

        QCOMPARE(highest, 3);
        QVERIFY(!counts.isEmpty());
        QCOMPARE(counts.back(), 0);
        QCOMPARE(queue->runningCount(), 0);
        QCOMPARE(queue->waitingCount(), 0);
        // The fourth and fifth started only as earlier ones ended.
        QCOMPARE(finishedBeforePage.value(QStringLiteral("/watch/queued-1"), -1), 0);
        QVERIFY(finishedBeforePage.value(QStringLiteral("/watch/queued-4"), -1) >= 1);
        QVERIFY(finishedBeforePage.value(QStringLiteral("/watch/queued-5"), -1) >= 2);
        // Ids are in start order, so index i holds "Queued clip i+1".
        for (int i = 0; i < ids.size(); ++i) {
            verifySuccessful(ids.at(i), QStringLiteral("Queued clip %1").arg(i + 1), QStringLiteral("mp4"), 3,
                             3.0);
            if (QTest::currentTestFailed()) return;
        }
        // Five finished files and nothing else: no work folder is left behind.
        QCOMPARE(entriesOfDownloadFolder().size(), 5);
    }

    void mediaOfUnknownLengthDownloadsWhole_data()
    {
        QTest::addColumn<bool>("directLink");
        QTest::addColumn<QString>("title");
        // A page with no duration: the window can't be checked beforehand, and the whole 3-second
        // clip must arrive.
        QTest::newRow("page without duration") << false << QStringLiteral("Untimed broadcast");
        // A bare file link with no page. The expected title is the file's base name,
        // "direct-clip".
        QTest::newRow("direct link to the file") << true << QStringLiteral("direct-clip");
    }

    void mediaOfUnknownLengthDownloadsWhole()
    {
        QFETCH(bool, directLink);
        QFETCH(QString, title);
        QString url;
        if (directLink) {
            m_server->addFile(QStringLiteral("/files/direct-clip.mp4"), m_shortClip,
                              QByteArrayLiteral("video/mp4"));
            url = m_server->url(QStringLiteral("/files/direct-clip.mp4")).toString();
        } else {
            // std::nullopt leaves the page without a duration.
            url = servePage(QStringLiteral("untimed"), title, std::nullopt);
        }
        m_flow->setVideoFormat(VideoFormat::mp4);
        const qint64 id = startDownload(url);
        QVERIFY(id > 0);
        QVERIFY(finishes(m_tasks.back()));

        // Unknown length beforehand: the whole media arrives, and the record gets its real length.
        verifySuccessful(id, title, QStringLiteral("mp4"), 3, 3.0);
    }

    void titleHoldingTheWordErrorIsNoFailure_data()
    {
        QTest::addColumn<QString>("slug");
        QTest::addColumn<QString>("title");
        QTest::addColumn<QString>("fileName");
        // "error-handling" is checked as an ordinary title that happens to hold the word.
        QTest::newRow("error-handling")
            << QStringLiteral("error-handling") << QStringLiteral("error-handling tutorial")
            << QStringLiteral("error-handling tutorial");
        // The expected name, used for both record title and file name, is the page title with the
        // colon dropped: "Fixing ERROR: disk full" becomes "Fixing ERROR disk full".
        QTest::newRow("ERROR: inside")
            << QStringLiteral("ERROR-page") << QStringLiteral("Fixing ERROR: disk full, an error story")
            << QStringLiteral("Fixing ERROR disk full, an error story");
    }

    void titleHoldingTheWordErrorIsNoFailure()
    {
        QFETCH(QString, slug);
        QFETCH(QString, title);
        QFETCH(QString, fileName);
        const QString url = servePage(slug, title, 3);
        m_flow->setVideoFormat(VideoFormat::mp4);
        const qint64 id = startDownload(url);
        QVERIFY(id > 0);
        QVERIFY(finishes(m_tasks.back()));

        verifySuccessful(id, fileName, QStringLiteral("mp4"), 3, 3.0);
        if (QTest::currentTestFailed()) return;
        // No error text is stored, even though the title contains the word.
        QVERIFY(m_store->getFile(id)->error.isEmpty());
    }

private:
    // A page at /watch/<slug> whose media is /media/<slug>.mp4; returns the page's link.
    QString servePage(const QString &slug, const QString &title, std::optional<int> seconds,
                      const QString &clip = {})
    {
        // Each slug gets its own media path. With no clip given, the 3-second clip is served.
        const QString media = QStringLiteral("/media/") + slug + QStringLiteral(".mp4");
        m_server->addFile(media, clip.isEmpty() ? m_shortClip : clip, QByteArrayLiteral("video/mp4"));
        VideoPage page;
        page.title = title;
        page.durationSeconds = seconds;
        page.contentPath = media;
        m_server->addVideoPage(QStringLiteral("/watch/") + slug, page);
        // The returned link points at the page, not at the media; the page tells yt-dlp where the
        // media is.
        return m_server->url(QStringLiteral("/watch/") + slug).toString();
    }

    qint64 startDownload(const QString &url)
    {
        // Starts at 0, so a caller's id > 0 check fails if onDownloadVideo wrote no id.
        qint64 id = 0;
        // The task is kept so the case and cleanup can wait for it.
        m_tasks.push_back(m_flow->onDownloadVideo(url, &id));
        m_ids.append(id);
        return id;
    }

    QString baseDir() const { return m_registry->get<FileService>()->baseDir(); }

    QStringList entriesOfDownloadFolder() const
    {
        // Hidden entries are included so dot-named work folders show up. Sorting gives a stable
        // order for comparisons.
        QStringList entries =
            QDir(baseDir()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden);
        entries.sort();
        return entries;
    }

    QList<qint64> idsIn(qint64 folderId) const
    {
        QList<qint64> ids;
        // Lists the ids FolderContent reads for that root folder, e.g. All, Video, Audio or
        // Download.
        for (const YdlFile &file : FolderContent::read(*m_store, folderId).files)
            ids.append(file.id);
        return ids;
    }

    // The record finished: status, percentage, duration, title and path; the file is in the
    // download folder, ffprobe reads the expected length, and the temporary folder is gone.
    void verifySuccessful(qint64 id, const QString &baseName, const QString &extension, qint64 recordSeconds,
                          double fileSeconds)
    {
        const std::optional<YdlFile> record = m_store->getFile(id);
        QVERIFY2(record, "the record is gone");
        QVERIFY2(record->status == valueOf(DownloadStatus::successful), qPrintable(statusText(record)));
        // Exactly 100.0: a finished record must show the full percentage.
        QCOMPARE(record->percentDownloaded, 100.0);
        QCOMPARE(record->duration, recordSeconds);
        QCOMPARE(record->title, baseName);
        const QString expectedPath =
            baseDir() + QLatin1Char('/') + baseName + QLatin1Char('.') + extension;
        QCOMPARE(record->path, expectedPath);
        QVERIFY2(QFileInfo(expectedPath).isFile(), qPrintable(expectedPath));
        QVERIFY(QFileInfo(expectedPath).size() > 1000);
        // Checks the real media length, independent of the duration the record claims.
        const std::optional<double> probed = probeDurationSeconds(expectedPath);
        QVERIFY2(probed, "ffprobe cannot read the result");
        // A one-second tolerance: a probed 3.02 s against 3.0 passes, while 4.2 s fails.
        QVERIFY2(qAbs(*probed - fileSeconds) <= 1.0,
                 qPrintable(QStringLiteral("%1 s, expected about %2 s").arg(*probed).arg(fileSeconds)));
        // The download's work folder is gone: the folder holds finished files only.
        for (const QString &entry : entriesOfDownloadFolder())
            QVERIFY2(!entry.startsWith(QLatin1Char('.')), qPrintable(entry));
        // A successful record must carry no error text.
        QVERIFY(record->error.isEmpty());
    }

    QString m_shortClip;
    QString m_longClip;
    // Size of the 3-second clip; the throttle rates are derived from it.
    qint64 m_shortClipBytes = 0;
    std::unique_ptr<ServiceRegistry> m_registry;
    std::shared_ptr<LibraryStore> m_store;
    std::unique_ptr<LocalMediaServer> m_server;
    std::unique_ptr<DownloadFlow> m_flow;
    std::shared_ptr<DownloadManager> m_downloads;
    // Every started download's task, plus any waitForEnd or shutdown task. Cleanup waits on all of
    // them before tearing services down.
    std::vector<QCoro::Task<void>> m_tasks;
    QList<qint64> m_ids;
};

LUMORA_TEST_MAIN(DownloadEndToEndTest)
#include "DownloadEndToEndTest.moc"
