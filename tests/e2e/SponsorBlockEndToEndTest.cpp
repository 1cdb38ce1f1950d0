// SPDX-License-Identifier: GPL-3.0-or-later
#include "LocalMediaServer.h"
#include "MediaFixtures.h"
#include "SponsorBlockFixtures.h"
#include "TaggedMediaFixtures.h"
#include "TaskWait.h"
#include "TestEnvironment.h"
#include "data/LibraryStore.h"
#include "data/StorageService.h"
#include "model/DownloadStatus.h"
#include "registry/ServiceRegistry.h"
#include "services/DownloadFlow.h"
#include "services/DownloadManager.h"
#include "services/SponsorBlockSettings.h"
#include "startup/CoreStartup.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QTemporaryDir>
#include <QUrlQuery>

#include <memory>

// SponsorBlock with the real yt-dlp and ffmpeg: a clip of the local site whose metadata step
// says what YouTube's extractor would (see writeYouTubeMetadataStandIn), a stand-in API on
// 127.0.0.1 with two segments (sponsor 2–4 s, selfpromo 6–7 s of 10 s), and the whole
// pipeline from the queue to the finished file.
namespace {
// The video id that the metadata writer and the segment API are both given; verifyAsked hashes the
// same id to find the API request among the server's logged requests.
const QString kVideoId = QStringLiteral("lumoraClip1");

// The file's chapters as "start-end title", from ffprobe.
QStringList chaptersOf(const QString &path)
{
    QProcess probe;
    // Asks ffprobe for the container's chapters only, as JSON, with anything below error level
    // kept quiet.
    probe.start(ffprobeProgram(), {QStringLiteral("-v"), QStringLiteral("error"), QStringLiteral("-show_chapters"),
                                   QStringLiteral("-of"), QStringLiteral("json"), path});
    // A timeout or failed probe returns a one-item list instead of an empty one, so a comparison
    // against expected chapters fails and shows that text.
    if (!probe.waitForFinished(30000) || probe.exitCode() != 0)
        return {QStringLiteral("ffprobe failed")};
    QStringList chapters;
    const QJsonArray found = QJsonDocument::fromJson(probe.readAllStandardOutput()).object().value(QStringLiteral("chapters")).toArray();
    for (const QJsonValue &chapter : found) {
        const QJsonObject object = chapter.toObject();
        // Each entry reads like "2-4 [SponsorBlock]: Sponsor", the form the tests' expected lists
        // use.
        chapters.append(QStringLiteral("%1-%2 %3")
                            .arg(qRound(object.value(QStringLiteral("start_time")).toString().toDouble()))
                            .arg(qRound(object.value(QStringLiteral("end_time")).toString().toDouble()))
                            .arg(object.value(QStringLiteral("tags")).toObject().value(QStringLiteral("title")).toString()));
    }
    return chapters;
}
} // namespace

// Each test sets a SponsorBlock choice, optionally a time window, downloads through a DownloadFlow
// and checks the finished record, the file's chapters or its duration against the segments the
// local API returns.
class SponsorBlockEndToEndTest : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void initTestCase()
    {
        if (!mediaToolsInstalled())
            QSKIP("yt-dlp, ffmpeg or ffprobe is not installed");
        m_clip = makeTestFolder(QStringLiteral("clips")) + QStringLiteral("/ten.mp4");
        QString error;
        // Ten seconds, so both segments (2–4 s and 6–7 s) lie inside the clip with clip time
        // before, between and after them.
        QVERIFY2(makeVideoClip(m_clip, 10, &error), qPrintable(error));
        QVERIFY(m_tools.isValid());
        QVERIFY(writeYouTubeMetadataStandIn(m_tools.path(), ytDlpProgram(), kVideoId));
        // Prepends the folder holding the written metadata program to PATH with the POSIX ':'
        // separator, so a lookup by name finds it before other copies; m_tools lives for the whole
        // test case, so the entry stays valid.
        qputenv("PATH", m_tools.path().toLocal8Bit() + ':' + qgetenv("PATH"));
    }

    void init()
    {
        // Every test function gets fresh app paths, a new registry, store and server, so a choice
        // saved by one test cannot reach the next.
        useFreshAppPaths();
        m_registry = std::make_unique<ServiceRegistry>();
        CoreStartup::start(*m_registry);
        m_store = m_registry->get<LibraryStore>();
        m_server = std::make_unique<LocalMediaServer>();
        QVERIFY(m_server->start());
        m_server->addFile(QStringLiteral("/media/ten.mp4"), m_clip, QByteArrayLiteral("video/mp4"));
        m_server->addVideoPage(QStringLiteral("/watch/ten"),
                               VideoPage{QStringLiteral("Ten seconds"), 10, QStringLiteral("/media/ten.mp4"), {}, {}});
        // Sponsor 2–4 s and selfpromo 6–7 s of a 10 s video: removing both takes away 2 + 1 = 3 s.
        addSponsorBlockApi(*m_server, kVideoId, 10,
                           {{QStringLiteral("sponsor"), 2, 4}, {QStringLiteral("selfpromo"), 6, 7}});
        // The API root is written into the stored settings and points at this server, so the
        // segment request lands in m_server->requests(), where verifyAsked looks for it.
        m_registry->get<StorageService>()->write(SponsorBlockSettingsKey::sponsorBlockApi,
                                                 m_server->url(QString()).toString().chopped(1).toStdString());
        m_flow = std::make_unique<DownloadFlow>(*m_registry);
        // Every test downloads as mp4, so ffprobe reads the same container in each.
        m_flow->setVideoFormat(VideoFormat::mp4);
    }

    void cleanup()
    {
        // The manager's shutdown task is waited for first, so no download is still running when
        // the flow, store and registry it works with are destroyed below.
        if (auto downloads = m_registry->get<DownloadManager>()) {
            auto stopping = downloads->shutdown();
            finishes(stopping);
        }
        // The flow is built on the registry and the store is a shared handle from it, so both are
        // dropped before the registry itself; the server goes last.
        m_flow.reset();
        m_store.reset();
        m_registry.reset();
        m_server.reset();
    }

    void markAddsTheSegmentsAsChapters()
    {
        setChoice(SponsorBlockMode::mark);
        const std::optional<YdlFile> record = download();
        QVERIFY(record);
        QCOMPARE(record->duration, qint64(10));
        QCOMPARE(chaptersOf(record->path),
                 (QStringList{QStringLiteral("0-2 Ten seconds"), QStringLiteral("2-4 [SponsorBlock]: Sponsor"),
                              QStringLiteral("4-6 Ten seconds"),
                              QStringLiteral("6-7 [SponsorBlock]: Unpaid/Self Promotion"),
                              QStringLiteral("7-10 Ten seconds")}));
        // Both categories set by setChoice must appear in the API request; the list is given
        // sorted because verifyAsked sorts what was sent.
        verifyAsked({QStringLiteral("selfpromo"), QStringLiteral("sponsor")});
    }

    void removeCutsThemOutAndTheRecordSaysSo()
    {
        setChoice(SponsorBlockMode::remove);
        const std::optional<YdlFile> record = download();
        QVERIFY(record);
        // 10 s less the 3 s removed; the product check passed (it expected 7 s, not 10 s).
        QCOMPARE(record->duration, qint64(7));
        const std::optional<double> probed = probeDurationSeconds(record->path);
        QVERIFY(probed);
        QVERIFY2(qAbs(*probed - 7.0) < 0.5, qPrintable(QString::number(*probed)));
        // The choice is stored with the record's download options, so the mode can be read back
        // from it.
        QVERIFY(record->downloadOptions());
        QCOMPARE(record->downloadOptions()->sponsorBlockChoice.mode, SponsorBlockMode::remove);
    }

    // The window is chosen in the seconds of the whole video: 1–8 s keeps 7 s less the 3 s
    // removed in it.
    void removeWithAWindow()
    {
        setChoice(SponsorBlockMode::remove);
        setWindow(QStringLiteral("00:00:01"), QStringLiteral("00:00:08"));
        const std::optional<YdlFile> record = download();
        QVERIFY(record);
        // Worked: the window 1–8 s holds 7 s; inside it 2–4 s (2 s) and 6–7 s (1 s) are removed,
        // leaving 7 − 3 = 4 s.
        QCOMPARE(record->duration, qint64(4));
    }

    // The marked segments inside the part stay chapters, shifted with it: 1–8 s.
    void markWithAWindowKeepsTheMarkedChapters()
    {
        setChoice(SponsorBlockMode::mark);
        setWindow(QStringLiteral("00:00:01"), QStringLiteral("00:00:08"));
        const std::optional<YdlFile> record = download();
        QVERIFY(record);
        // The window keeps 7 s and nothing is cut; each segment moves back by the window's 1 s
        // start, e.g. sponsor 2–4 becomes 1–3 and selfpromo 6–7 becomes 5–6.
        QCOMPARE(record->duration, qint64(7));
        QCOMPARE(chaptersOf(record->path),
                 (QStringList{QStringLiteral("0-1 Ten seconds"), QStringLiteral("1-3 [SponsorBlock]: Sponsor"),
                              QStringLiteral("3-5 Ten seconds"),
                              QStringLiteral("5-6 [SponsorBlock]: Unpaid/Self Promotion"),
                              QStringLiteral("6-7 Ten seconds")}));
    }

    // The site's chapters (Opening 0–3, Middle 3–7, Closing 7–10) lose the removed 2–4 s and
    // 6–7 s first (Opening 0–2, Middle 2–4, Closing 4–7), then the part, 3–9 s of the whole
    // video (2–6 s of what is left), is taken from them.
    void removeWithAWindowCutsTheChaptersOfWhatIsLeft()
    {
        QString error;
        const QString page = serveTaggedPage(*m_server, makeTestFolder(QStringLiteral("sponsored-song")),
                                             QStringLiteral("song"), QStringLiteral("Song in three parts"), &error);
        QVERIFY2(!page.isEmpty(), qPrintable(error));
        setChoice(SponsorBlockMode::remove);
        setWindow(QStringLiteral("00:00:03"), QStringLiteral("00:00:09"));
        const std::optional<YdlFile> record = download(page);
        QVERIFY(record);
        // Worked: of 3–9 s, 4–6 s and 7–9 s survive the removal, 2 + 2 = 4 s; Middle keeps 2–4 of
        // what is left, shifted to 0–2, and Closing 4–6 becomes 2–4.
        QCOMPARE(record->duration, qint64(4));
        QCOMPARE(chaptersOf(record->path), (QStringList{QStringLiteral("0-2 Middle"), QStringLiteral("2-4 Closing")}));
    }

private:
    void setChoice(SponsorBlockMode mode)
    {
        // Both categories are always chosen together; only the mode differs between tests.
        SponsorBlockSettings(*m_registry->get<StorageService>())
            .setChoice({mode, {QStringLiteral("sponsor"), QStringLiteral("selfpromo")}});
    }

    void setWindow(const QString &from, const QString &to)
    {
        // The window tests expect cut durations with these flags passed as false, so false goes
        // with the given times being applied.
        m_flow->setUseStartTime(false);
        m_flow->setStartTime(from);
        m_flow->setUseEndTime(false);
        m_flow->setEndTime(to);
    }

    // The finished record of `page` (the ten-second clip without one), or none (with the test
    // failed).
    std::optional<YdlFile> download(const QString &page = {})
    {
        qint64 id = 0;
        // onDownloadVideo fills `id` with the new record's id; without a page argument the
        // ten-second clip's page is used.
        auto task = m_flow->onDownloadVideo(page.isEmpty() ? m_server->url(QStringLiteral("/watch/ten")).toString() : page,
                                            &id, true);
        // An id still at 0 means no record was made; qFail marks the test failed and the empty
        // result lets the caller's QVERIFY(record) stop it.
        if (!finishes(task) || id == 0) {
            QTest::qFail("the download did not end", __FILE__, __LINE__);
            return std::nullopt;
        }
        std::optional<YdlFile> record = m_store->getFile(id);
        // A record that vanished reports "gone" instead of an error text.
        if (!record || record->status != valueOf(DownloadStatus::successful)) {
            QTest::qFail(qPrintable(QStringLiteral("not successful: ") + (record ? record->error : QStringLiteral("gone"))),
                         __FILE__, __LINE__);
            return std::nullopt;
        }
        return record;
    }

    // `categories` sorted.
    void verifyAsked(const QStringList &categories)
    {
        // The API is queried by hash prefix: the first four hex characters of the SHA-256 of the
        // video id form the last path part.
        const QString hashPrefix = QString::fromLatin1(
            QCryptographicHash::hash(kVideoId.toLatin1(), QCryptographicHash::Sha256).toHex().left(4));
        // Only the first request to that path is checked; the loop returns after it.
        for (const LocalMediaServer::Request &request : m_server->requests()) {
            if (request.path != QStringLiteral("/api/skipSegments/") + hashPrefix)
                continue;
            const QUrlQuery query(request.query);
            // The service parameter must name YouTube, the site whose extractor the metadata
            // mimics.
            QCOMPARE(query.queryItemValue(QStringLiteral("service"), QUrl::FullyDecoded), QStringLiteral("YouTube"));
            // yt-dlp keeps the categories in a set: their order varies from run to run.
            QStringList asked;
            // Form encoding: "+" for a space.
            const QByteArray sent = query.queryItemValue(QStringLiteral("categories"), QUrl::FullyDecoded)
                                        .replace(QLatin1Char('+'), QLatin1Char(' '))
                                        .toUtf8();
            // The categories parameter is a JSON array of strings, read after the '+' signs are
            // turned back into spaces.
            for (const QJsonValue &category : QJsonDocument::fromJson(sent).array())
                asked.append(category.toString());
            asked.sort();
            QCOMPARE(asked, categories);
            return;
        }
        // Reached only when no request matched; the whole request log goes into the failure text.
        QFAIL(qPrintable(QStringLiteral("the API was not asked: ") + m_server->requestLog().join(QLatin1Char('\n'))));
    }

    QString m_clip;
    // Holds the metadata program written in initTestCase; its directory is removed when the test
    // object is destroyed.
    QTemporaryDir m_tools;
    std::unique_ptr<ServiceRegistry> m_registry;
    std::shared_ptr<LibraryStore> m_store;
    std::unique_ptr<LocalMediaServer> m_server;
    std::unique_ptr<DownloadFlow> m_flow;
};

LUMORA_TEST_MAIN(SponsorBlockEndToEndTest)
#include "SponsorBlockEndToEndTest.moc"
