// SPDX-License-Identifier: GPL-3.0-or-later
#include "LocalMediaServer.h"
#include "MediaFixtures.h"
#include "TaskWait.h"
#include "TestEnvironment.h"
#include "data/LibraryStore.h"
#include "registry/ServiceRegistry.h"
#include "services/DownloadFlow.h"
#include "services/DownloadManager.h"
#include "services/FileService.h"
#include "shell/WorkFolder.h"
#include "startup/CoreStartup.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

// The real yt-dlp, ffmpeg and ffprobe against a local server, where downloads used to go
// wrong: cuts of every container, results that are empty or cut off, conversions interrupted
// and resumed, names that do not fit, connections that drop, sites that are gone.
namespace {
// Gives a one-line summary of a record for failure messages, or "removed" when the store has no
// record for the id.
QString describe(const std::optional<YdlFile> &record)
{
    if (!record)
        return QStringLiteral("removed");
    return QStringLiteral("status %1, path '%2', duration %3, error '%4'")
        .arg(record->status)
        .arg(record->path)
        .arg(record->duration)
        .arg(record->error);
}

// Runs ffmpeg to write the first `seconds` of the source without its video stream (-vn) to path.
// ffmpeg picks the output format from path's extension. Succeeds only when ffmpeg exits with 0
// within 60 s. It is used to make a conversion that has only just begun.
bool makeAudioClip(const QString &source, const QString &path, double seconds)
{
    QProcess ffmpeg;
    ffmpeg.start(ffmpegProgram(), {QStringLiteral("-v"), QStringLiteral("error"), QStringLiteral("-y"),
                                   QStringLiteral("-i"), source, QStringLiteral("-t"), QString::number(seconds),
                                   QStringLiteral("-vn"), path});
    return ffmpeg.waitForFinished(60000) && ffmpeg.exitCode() == 0;
}
} // namespace

// Each slot gets new app paths, a new registry, flow and local server from init. cleanup waits up
// to 30 s for the manager to shut down before releasing them in reverse order.
class DownloadEdgeCasesEndToEndTest : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    // The 3-second clip serves short pages and the 30-second clip serves the cut and conversion
    // tests.
    void initTestCase()
    {
        if (!mediaToolsInstalled())
            QSKIP("yt-dlp, ffmpeg or ffprobe is not installed");
        const QString folder = makeTestFolder(QStringLiteral("clips"));
        m_shortClip = folder + QStringLiteral("/short.mp4");
        m_longClip = folder + QStringLiteral("/long.mp4");
        QString error;
        QVERIFY2(makeVideoClip(m_shortClip, 3, &error), qPrintable(error));
        QVERIFY2(makeVideoClip(m_longClip, 30, &error), qPrintable(error));
    }

    void init()
    {
        useFreshAppPaths();
        m_registry = std::make_unique<ServiceRegistry>();
        CoreStartup::start(*m_registry);
        m_store = m_registry->get<LibraryStore>();
        m_downloads = m_registry->get<DownloadManager>();
        m_server = std::make_unique<LocalMediaServer>();
        QVERIFY(m_server->start());
        m_flow = std::make_unique<DownloadFlow>(*m_registry);
    }

    void cleanup()
    {
        auto ending = m_downloads->shutdown();
        finishes(ending, 30000);
        m_flow.reset();
        m_downloads.reset();
        m_store.reset();
        m_registry.reset();
        m_server.reset();
    }

    // An empty bound means that end is not cut, and seconds is the length the result must probe
    // to. For example, mkv from 00:00:10 to 00:00:20 of the 30 s clip gives 10 s, and mp4 from
    // 00:00:25 gives 30 − 25 = 5 s.
    void cutsAreExact_data()
    {
        QTest::addColumn<QString>("container");
        QTest::addColumn<QString>("from");
        QTest::addColumn<QString>("to");
        QTest::addColumn<double>("seconds");
        QTest::newRow("flv, whole media") << QStringLiteral("flv") << QString() << QString() << 30.0;
        QTest::newRow("mkv, 10 to 20 s") << QStringLiteral("mkv") << QStringLiteral("00:00:10")
                                         << QStringLiteral("00:00:20") << 10.0;
        QTest::newRow("webm, 5 to 15 s") << QStringLiteral("webm") << QStringLiteral("00:00:05")
                                         << QStringLiteral("00:00:15") << 10.0;
        QTest::newRow("mp4, from 25 s") << QStringLiteral("mp4") << QStringLiteral("00:00:25") << QString() << 5.0;
        QTest::newRow("avi, up to 7 s") << QStringLiteral("avi") << QString() << QStringLiteral("00:00:07") << 7.0;
    }
    void cutsAreExact()
    {
        QFETCH(QString, container);
        QFETCH(QString, from);
        QFETCH(QString, to);
        QFETCH(double, seconds);
        const QString url = servePage(QStringLiteral("lecture"), QStringLiteral("Lecture"), 30, m_longClip);
        // The container name is also a VideoFormat option value, so the same string sets the
        // format and is the expected file extension.
        m_flow->setVideoFormat(*optionFromValue<VideoFormat>(container));
        m_flow->setUseStartTime(from.isEmpty());
        m_flow->setUseEndTime(to.isEmpty());
        if (!from.isEmpty())
            m_flow->setStartTime(from);
        if (!to.isEmpty())
            m_flow->setEndTime(to);
        const qint64 id = download(url);
        const std::optional<YdlFile> record = m_store->getFile(id);
        QVERIFY2(record && record->status == valueOf(DownloadStatus::successful), qPrintable(describe(record)));
        QVERIFY(record->path.endsWith(QLatin1Char('.') + container));
        const std::optional<double> probed = probeDurationSeconds(record->path);
        QVERIFY(probed);
        // Allows 0.6 s of slack around the expected length; the probed value is printed on
        // failure.
        QVERIFY2(qAbs(*probed - seconds) <= 0.6, qPrintable(QString::number(*probed)));
        // The record holds the real length.
        QCOMPARE(record->duration, qint64(std::llround(*probed)));
    }

    void windowPastTheEndOfUnknownMediaFails_data()
    {
        QTest::addColumn<QString>("container");
        QTest::newRow("mp4") << QStringLiteral("mp4");
        QTest::newRow("webm") << QStringLiteral("webm");
    }
    void windowPastTheEndOfUnknownMediaFails()
    {
        QFETCH(QString, container);
        // The page gives no duration, and the clip is 3 s long. A start at 00:00:30 lies beyond
        // its end, so the download must fail with "past the end", keep no path and leave no
        // finished file behind.
        const QString url = servePage(QStringLiteral("untimed"), QStringLiteral("Untimed"), std::nullopt, m_shortClip);
        m_flow->setVideoFormat(*optionFromValue<VideoFormat>(container));
        m_flow->setUseStartTime(false);
        m_flow->setStartTime(QStringLiteral("00:00:30"));
        const qint64 id = download(url);
        const std::optional<YdlFile> record = m_store->getFile(id);
        QVERIFY2(record && record->status == valueOf(DownloadStatus::failed), qPrintable(describe(record)));
        QVERIFY2(record->error.contains(QStringLiteral("past the end")), qPrintable(record->error));
        QVERIFY(record->path.isEmpty());
        QVERIFY(finishedFiles().isEmpty());
    }

    void interruptedConversionIsRedoneOnResume_data()
    {
        QTest::addColumn<bool>("audio");
        QTest::newRow("audio extraction") << true;
        QTest::newRow("video recoding") << false;
    }
    void interruptedConversionIsRedoneOnResume()
    {
        QFETCH(bool, audio);
        // The page's media path is never requested in this test, which is what the last check
        // relies on.
        const QString url = servePage(QStringLiteral("talk"), QStringLiteral("Talk"), 30, m_longClip);
        // The state a download leaves when it is stopped while yt-dlp converts: the downloaded
        // media whole, the converted file begun.
        SettingDownloadMapper options = audio ? SettingDownloadMapper{}.set({.aFormat = AudioFormat::mp3, .dlAudio = true, .dlVideo = false})
                                              : SettingDownloadMapper{}.set({.vFormat = VideoFormat::mkv});
        // The record starts paused with the page's link, so that resume is the only thing that
        // runs it.
        YdlFile record(audio ? QStringLiteral("mp3") : QStringLiteral("mkv"), {}, 100,
                       valueOf(DownloadStatus::paused), {}, QStringLiteral("1-1-2025"), url, QStringLiteral("720"));
        record.setDownloadOptions(options);
        const QString baseDir = m_registry->get<FileService>()->usableBaseDir();
        // The record is stored before the work folder is named, because that name is built from
        // record.id, and is then updated to keep the folder.
        m_store->addFile(record, {RootFolderId::all, RootFolderId::download});
        record.workFolder = WorkFolder::newPath(baseDir, record.id);
        m_store->updateFile(record);
        QVERIFY(QDir().mkpath(record.workFolder));
        // input.mp4 stands for the fully downloaded media. The begun file is a 1.5 s audio-only
        // clip, so keeping it would give a result far shorter than 30 s.
        QVERIFY(QFile::copy(m_longClip, record.workFolder + QStringLiteral("/input.mp4")));
        const QString begun = record.workFolder + (audio ? QStringLiteral("/input.mp3") : QStringLiteral("/input.mkv"));
        QVERIFY(makeAudioClip(m_longClip, begun, 1.5));

        QVERIFY(m_downloads->resume(record.id));
        auto ended = m_downloads->waitForEnd(record.id);
        // A successful result that probes within 1 s of 30 s shows that the conversion was redone
        // from input.mp4 instead of keeping the begun file.
        QVERIFY(finishes(ended));
        const std::optional<YdlFile> done = m_store->getFile(record.id);
        QVERIFY2(done && done->status == valueOf(DownloadStatus::successful), qPrintable(describe(done)));
        const std::optional<double> probed = probeDurationSeconds(done->path);
        QVERIFY2(probed && qAbs(*probed - 30.0) <= 1.0, qPrintable(describe(done)));
        // The media was not fetched again.
        QVERIFY(!m_server->requestLog().contains(QStringLiteral("GET /media/talk.mp4")));
    }

    // "ID" in fileName is replaced by the record's id, and "LONG" marks the row checked by length
    // instead of by name. For example, ".hidden" must be saved as hidden.mp4, and ".." as the id
    // followed by .mp4.
    void awkwardTitlesAndFolders_data()
    {
        QTest::addColumn<QString>("title");
        QTest::addColumn<QString>("folder");
        QTest::addColumn<QString>("fileName");
        QTest::newRow("hidden title") << QStringLiteral(".hidden") << QString() << QStringLiteral("hidden.mp4");
        QTest::newRow("only dots") << QStringLiteral("..") << QString() << QStringLiteral("ID.mp4");
        QTest::newRow("line break and tab") << QStringLiteral("First line\nsecond\tpart") << QString()
                                            << QStringLiteral("First line second part.mp4");
        QTest::newRow("percent signs in the download folder")
            << QStringLiteral("Percent") << QStringLiteral("100% %(title)s") << QStringLiteral("Percent.mp4");
        QTest::newRow("title too long for a file name")
            << QString::fromUtf8("Ünïcödé ").repeated(30) << QString() << QStringLiteral("LONG");
    }
    void awkwardTitlesAndFolders()
    {
        QFETCH(QString, title);
        QFETCH(QString, folder);
        QFETCH(QString, fileName);
        auto files = m_registry->get<FileService>();
        // The download folder is moved to a subfolder whose name holds percent signs and yt-dlp's
        // %(title)s template syntax. The result must still land in that folder with the plain
        // title as its name.
        if (!folder.isEmpty())
            QVERIFY(files->init(files->baseDir() + QLatin1Char('/') + folder));
        const QString url = servePage(QStringLiteral("clip"), title, 3, m_shortClip);
        m_flow->setVideoFormat(VideoFormat::mp4);
        const qint64 id = download(url);
        const std::optional<YdlFile> record = m_store->getFile(id);
        QVERIFY2(record && record->status == valueOf(DownloadStatus::successful), qPrintable(describe(record)));
        QCOMPARE(QFileInfo(record->path).absolutePath(), files->baseDir());
        const QString name = QFileInfo(record->path).fileName();
        if (fileName == QLatin1String("LONG")) {
            // The name must fit in 255 bytes in the local file-name encoding, keep the .mp4
            // extension and be the start of the title, so the title is shortened, not replaced.
            QVERIFY2(QFile::encodeName(name).size() <= 255, qPrintable(name));
            QVERIFY(name.endsWith(QStringLiteral(".mp4")));
            QVERIFY(title.startsWith(QFileInfo(name).completeBaseName()));
        } else {
            QCOMPARE(name, QString(fileName).replace(QStringLiteral("ID"), QString::number(id)));
        }
        QVERIFY(QFileInfo(record->path).isFile());
        // Exactly one finished entry is left, so no stray copy or partial file remains next to it.
        QCOMPARE(finishedFiles(), QStringList{name});
    }

    void droppedConnectionSaysWhatHappened()
    {
        // The connection drops in the middle of the media, and the site refuses to go on.
        const QString media = QStringLiteral("/media/dropped.mp4");
        const QString url = servePage(QStringLiteral("dropped"), QStringLiteral("Dropped"), 30, m_longClip);
        // The server cuts the media response off after 20000 bytes.
        m_server->setCutOffAfter(media, 20000);
        QObject watcher;
        // A later request for the media that carries a Range header, which is a request to go on
        // from where the cut happened, makes the server answer 503. The connection is owned by
        // watcher, so it ends when watcher leaves scope.
        connect(m_server.get(), &LocalMediaServer::requestReceived, &watcher, [this, media](const QString &path) {
            if (path == media && !m_server->requests().constLast().range.isEmpty())
                m_server->addStatus(media, 503);
        });
        m_flow->setVideoFormat(VideoFormat::mp4);
        const qint64 id = download(url);
        const std::optional<YdlFile> record = m_store->getFile(id);
        QVERIFY2(record && record->status == valueOf(DownloadStatus::failed),
                 qPrintable(describe(record) + m_server->requestLog().join(QLatin1Char(' '))));
        // yt-dlp's own words, not a generic text.
        QVERIFY2(record->error.contains(QStringLiteral("503")), qPrintable(record->error));
    }

    void storedDownloadWhoseSiteIsGoneIsKept()
    {
        // The page answers 404, so the stored paused download cannot resolve its link when
        // resumed.
        m_server->addStatus(QStringLiteral("/watch/gone"), 404);
        YdlFile record(QStringLiteral("mp4"), {}, 40, valueOf(DownloadStatus::paused), {}, QStringLiteral("1-1-2025"),
                       m_server->url(QStringLiteral("/watch/gone")).toString(), QStringLiteral("720"));
        m_store->addFile(record, {RootFolderId::all, RootFolderId::download});
        QVERIFY(m_downloads->resume(record.id));
        auto ended = m_downloads->waitForEnd(record.id);
        QVERIFY(finishes(ended));
        const std::optional<YdlFile> done = m_store->getFile(record.id);
        QVERIFY2(done && done->status == valueOf(DownloadStatus::failed), qPrintable(describe(done)));
        QVERIFY2(done->error.contains(QStringLiteral("404")), qPrintable(done->error));
        // It can be tried again.
        QVERIFY(m_downloads->resume(record.id));
    }

private:
    // A nullopt seconds leaves the page's duration unset. The media is always served as video/mp4
    // under /media/<slug>.mp4.
    QString servePage(const QString &slug, const QString &title, std::optional<int> seconds, const QString &clip)
    {
        const QString media = QStringLiteral("/media/") + slug + QStringLiteral(".mp4");
        m_server->addFile(media, clip, QByteArrayLiteral("video/mp4"));
        VideoPage page;
        page.title = title;
        page.durationSeconds = seconds;
        page.contentPath = media;
        m_server->addVideoPage(QStringLiteral("/watch/") + slug, page);
        return m_server->url(QStringLiteral("/watch/") + slug).toString();
    }

    // Starts the link as a new download and waits for its end; the record id.
    qint64 download(const QString &url)
    {
        qint64 id = 0;
        auto task = m_flow->onDownloadVideo(url, &id);
        if (!finishes(task))
            QTest::qFail("the download did not end", __FILE__, __LINE__);
        return id;
    }

    // The download folder's entries that are not work folders.
    QStringList finishedFiles() const
    {
        QStringList names;
        const QString folder = m_registry->get<FileService>()->baseDir();
        for (const QString &name : QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot))
            if (!name.startsWith(QStringLiteral(".lumora-work-")))
                names.append(name);
        return names;
    }

    QString m_shortClip;
    QString m_longClip;
    std::unique_ptr<ServiceRegistry> m_registry;
    std::shared_ptr<LibraryStore> m_store;
    std::shared_ptr<DownloadManager> m_downloads;
    std::unique_ptr<LocalMediaServer> m_server;
    std::unique_ptr<DownloadFlow> m_flow;
};

LUMORA_TEST_MAIN(DownloadEdgeCasesEndToEndTest)
#include "DownloadEdgeCasesEndToEndTest.moc"
