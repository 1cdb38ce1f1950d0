// SPDX-License-Identifier: GPL-3.0-or-later
#include "LocalMediaServer.h"
#include "MediaFixtures.h"
#include "TaggedMediaFixtures.h"
#include "TaskWait.h"
#include "TestEnvironment.h"
#include "data/LibraryStore.h"
#include "data/StorageService.h"
#include "data/TagSettings.h"
#include "model/DownloadNotice.h"
#include "model/DownloadStatus.h"
#include "registry/ServiceRegistry.h"
#include "services/DownloadFlow.h"
#include "services/DownloadManager.h"
#include "startup/CoreStartup.h"

#include <QJsonArray>
#include <QJsonObject>
#include <QProcess>
#include <QScopeGuard>
#include <QTemporaryDir>

#include <memory>

// Title, artist, date, cover and chapters in the finished file, with the real yt-dlp and ffmpeg
// against a local page that carries them: every container that holds them, a cut that drops
// and shifts chapters, and the setting turned off.
namespace {
// One chapter, used both for the expected rows and for what ffprobe reports: title plus start and
// end in seconds.
struct Part
{
    QString title;
    double start;
    double end;
};

// A tag of the file's format, whatever case the container spells its key in.
QString tag(const QJsonObject &probe, const QString &key)
{
    // Reads the format-level tags; a key is matched without regard to case, so an uppercase
    // "ARTIST" answers for "artist", and a missing tag gives an empty string.
    const QJsonObject tags = probe.value(QStringLiteral("format")).toObject().value(QStringLiteral("tags")).toObject();
    for (auto it = tags.begin(); it != tags.end(); ++it)
        if (it.key().compare(key, Qt::CaseInsensitive) == 0)
            return it.value().toString();
    return {};
}

QList<Part> chaptersOf(const QJsonObject &probe)
{
    QList<Part> parts;
    for (const QJsonValue &value : probe.value(QStringLiteral("chapters")).toArray()) {
        const QJsonObject chapter = value.toObject();
        // Times come as JSON strings and are kept as doubles, unrounded, so the test can compare
        // them within a tolerance; a chapter without a title yields an empty one.
        parts.append({chapter.value(QStringLiteral("tags")).toObject().value(QStringLiteral("title")).toString(),
                      chapter.value(QStringLiteral("start_time")).toString().toDouble(),
                      chapter.value(QStringLiteral("end_time")).toString().toDouble()});
    }
    return parts;
}

int coversOf(const QJsonObject &probe)
{
    int covers = 0;
    // Adds each stream's attached_pic disposition, which is 0 or 1, so the sum is the number of
    // attached pictures.
    for (const QJsonValue &stream : probe.value(QStringLiteral("streams")).toArray())
        covers += stream.toObject()
                      .value(QStringLiteral("disposition"))
                      .toObject()
                      .value(QStringLiteral("attached_pic"))
                      .toInt();
    return covers;
}

int streamsOfType(const QJsonObject &probe, const QString &type)
{
    int count = 0;
    for (const QJsonValue &stream : probe.value(QStringLiteral("streams")).toArray()) {
        const QJsonObject object = stream.toObject();
        // Counts streams of the given codec type but skips attached pictures, so an mp3 with a
        // cover reports 0 video streams and 1 audio stream.
        if (object.value(QStringLiteral("codec_type")).toString() == type &&
            !object.value(QStringLiteral("disposition")).toObject().value(QStringLiteral("attached_pic")).toInt())
            ++count;
    }
    return count;
}
} // namespace

// Lets QList<Part> serve as a QTest data column and be fetched with QFETCH.
Q_DECLARE_METATYPE(QList<Part>)

class TaggedFilesEndToEndTest : public QObject
{
    Q_OBJECT

    std::unique_ptr<ServiceRegistry> m_registry;
    std::unique_ptr<LocalMediaServer> m_server;
    std::unique_ptr<DownloadFlow> m_flow;
    // Address of the tagged page served in init; every download in this class uses it.
    QString m_page;

private Q_SLOTS:
    void initTestCase()
    {
        if (!mediaToolsInstalled())
            QSKIP("yt-dlp, ffmpeg or ffprobe is not installed");
    }

    void init()
    {
        useFreshAppPaths();
        m_registry = std::make_unique<ServiceRegistry>();
        CoreStartup::start(*m_registry);
        m_server = std::make_unique<LocalMediaServer>();
        QVERIFY(m_server->start());
        QString error;
        // Each test gets a fresh tagged page in its own test folder on a new server.
        m_page = serveTaggedPage(*m_server, makeTestFolder(QStringLiteral("tagged")), QStringLiteral("song"),
                                 QStringLiteral("Song in three parts"), &error);
        QVERIFY2(!m_page.isEmpty(), qPrintable(error));
        m_flow = std::make_unique<DownloadFlow>(*m_registry);
    }

    void cleanup()
    {
        // Guards against a registry that was never built; the manager's shutdown is waited for
        // before anything is torn down.
        if (m_registry) {
            const QCoro::Task<void> stopped = m_registry->get<DownloadManager>()->shutdown();
            finishes(stopped);
        }
        m_flow.reset();
        m_registry.reset();
        m_server.reset();
    }

    void tagsChaptersAndCoverInTheFile_data()
    {
        QTest::addColumn<QString>("format");
        QTest::addColumn<QString>("from"); // empty: from the start
        QTest::addColumn<QString>("to");   // empty: to the end
        QTest::addColumn<QList<Part>>("chapters");
        // The page's chapters without a cut: Opening 0–3, Middle 3–7, Closing 7–10.
        const QList<Part> all{{QStringLiteral("Opening"), 0, 3}, {QStringLiteral("Middle"), 3, 7},
                              {QStringLiteral("Closing"), 7, 10}};
        // From 4 s to 8 s: Opening dropped, Middle clipped to 4-7, Closing to 7-8, both shifted.
        const QList<Part> cut{{QStringLiteral("Middle"), 0, 3}, {QStringLiteral("Closing"), 3, 4}};
        QTest::newRow("mp4") << QStringLiteral("mp4") << QString() << QString() << all;
        QTest::newRow("mkv") << QStringLiteral("mkv") << QString() << QString() << all;
        QTest::newRow("mp3") << QStringLiteral("mp3") << QString() << QString() << all;
        QTest::newRow("m4a") << QStringLiteral("m4a") << QString() << QString() << all;
        QTest::newRow("mp4 cut, re-encoded") << QStringLiteral("mp4") << QStringLiteral("00:00:04")
                                             << QStringLiteral("00:00:08") << cut;
        QTest::newRow("mp3 cut, copied") << QStringLiteral("mp3") << QStringLiteral("00:00:04")
                                         << QStringLiteral("00:00:08") << cut;
        // Ending at 5 s: Opening stays 0–3, Middle is clipped to 3–5 and Closing, which starts at
        // 7 s, is dropped.
        QTest::newRow("mkv, end only") << QStringLiteral("mkv") << QString() << QStringLiteral("00:00:05")
                                       << QList<Part>{{QStringLiteral("Opening"), 0, 3}, {QStringLiteral("Middle"), 3, 5}};
    }
    void tagsChaptersAndCoverInTheFile()
    {
        QFETCH(QString, format);
        QFETCH(QString, from);
        QFETCH(QString, to);
        QFETCH(QList<Part>, chapters);
        const QString path = download(format, from, to);
        QVERIFY(!path.isEmpty());
        const std::optional<QJsonObject> probe = probeTags(path);
        QVERIFY(probe);
        QCOMPARE(tag(*probe, QStringLiteral("title")), QStringLiteral("Song in three parts"));
        QCOMPARE(tag(*probe, QStringLiteral("artist")), QString::fromLatin1(kTaggedArtist));
        // Only the start of the date is compared, so a longer date form passes too.
        QVERIFY2(tag(*probe, QStringLiteral("date")).startsWith(QStringLiteral("2023")),
                 qPrintable(tag(*probe, QStringLiteral("date"))));
        QCOMPARE(coversOf(*probe), 1);
        // Only mp4 and mkv carry a video stream besides the cover; audio formats must show none.
        const bool video = format == QLatin1String("mp4") || format == QLatin1String("mkv");
        QCOMPARE(streamsOfType(*probe, QStringLiteral("video")), video ? 1 : 0);
        QCOMPARE(streamsOfType(*probe, QStringLiteral("audio")), 1);
        const QList<Part> found = chaptersOf(*probe);
        QCOMPARE(found.size(), chapters.size());
        // Titles must match exactly; start and end may differ by less than 0.1 s.
        for (qsizetype i = 0; i < chapters.size(); ++i) {
            QCOMPARE(found.at(i).title, chapters.at(i).title);
            QVERIFY2(qAbs(found.at(i).start - chapters.at(i).start) < 0.1, qPrintable(QString::number(found.at(i).start)));
            QVERIFY2(qAbs(found.at(i).end - chapters.at(i).end) < 0.1, qPrintable(QString::number(found.at(i).end)));
        }
    }

    void settingOffWritesNone()
    {
        // Turned off before the download, so the flow reads it when the job is made.
        TagSettings(*m_registry->get<StorageService>()).setEmbedTags(false);
        const QString path = download(QStringLiteral("mp4"), {}, {});
        QVERIFY(!path.isEmpty());
        const std::optional<QJsonObject> probe = probeTags(path);
        QVERIFY(probe);
        QCOMPARE(tag(*probe, QStringLiteral("artist")), QString());
        QCOMPARE(coversOf(*probe), 0);
        QCOMPARE(chaptersOf(*probe).size(), 0);
        // Kept with the download: a resume does the same.
        const std::optional<YdlFile> record = m_registry->get<LibraryStore>()->getFile(m_lastId);
        QVERIFY(record && record->downloadOptions());
        QVERIFY(!record->downloadOptions()->embedTags);
    }

    // A yt-dlp without mutagen (its zip application; Debian's without python3-mutagen) and no
    // AtomicParsley: the cover is still the file's one attached picture, beside the chapters,
    // and nothing fails.
    void coverWithoutMutagen_data()
    {
        QTest::addColumn<QString>("format");
        QTest::addColumn<QString>("to"); // empty: to the end
        QTest::addColumn<int>("chapters");
        // Three chapters in full files; cut at 5 s, two remain (Opening and Middle 3–5).
        QTest::newRow("m4a with chapters") << QStringLiteral("m4a") << QString() << 3;
        QTest::newRow("mp4: no second video track") << QStringLiteral("mp4") << QString() << 3;
        QTest::newRow("m4a cut") << QStringLiteral("m4a") << QStringLiteral("00:00:05") << 2;
        QTest::newRow("mp3: yt-dlp's own ffmpeg embedding") << QStringLiteral("mp3") << QString() << 3;
        QTest::newRow("mkv: attached") << QStringLiteral("mkv") << QString() << 3;
    }
    void coverWithoutMutagen()
    {
        QFETCH(QString, format);
        QFETCH(QString, to);
        QFETCH(int, chapters);
        // A directory for this row only; the program written into it is removed when the function
        // returns.
        QTemporaryDir tools;
        QVERIFY(tools.isValid());
        QVERIFY(writeYtDlpWithoutMutagen(tools.path(), ytDlpProgram()));
        // The stand-in really hides mutagen: yt-dlp's debug header lists its optional libraries.
        QProcess header;
        // A port-1 loopback address with --simulate; only the debug header on stderr is read, the
        // exit code is not checked.
        header.start(tools.path() + QStringLiteral("/yt-dlp"),
                     {QStringLiteral("-v"), QStringLiteral("--simulate"), QStringLiteral("http://127.0.0.1:1/")});
        QVERIFY(header.waitForFinished(60000));
        const QString debug = QString::fromUtf8(header.readAllStandardError());
        // The header must have its optional-libraries line and must not mention mutagen, or the
        // row would not test the case it names.
        QVERIFY2(debug.contains(QStringLiteral("Optional libraries")) && !debug.contains(QStringLiteral("mutagen")),
                 qPrintable(debug));
        const QByteArray path = qgetenv("PATH");
        qputenv("PATH", tools.path().toLocal8Bit() + ':' + path);
        // Restores PATH on every exit from the function, including the early returns a failed
        // QVERIFY or QCOMPARE makes.
        const auto restore = qScopeGuard([path] { qputenv("PATH", path); });

        const QString file = download(format, {}, to);
        QVERIFY(!file.isEmpty());
        const std::optional<QJsonObject> probe = probeTags(file);
        QVERIFY(probe);
        QCOMPARE(coversOf(*probe), 1);
        QCOMPARE(streamsOfType(*probe, QStringLiteral("video")),
                 format == QLatin1String("mp4") || format == QLatin1String("mkv") ? 1 : 0);
        QCOMPARE(chaptersOf(*probe).size(), chapters);
        QCOMPARE(tag(*probe, QStringLiteral("artist")), QString::fromLatin1(kTaggedArtist));
        const std::optional<YdlFile> record = m_registry->get<LibraryStore>()->getFile(m_lastId);
        QVERIFY(record);
        // An empty error text means no notice was recorded for this download.
        QCOMPARE(record->error, QString());
    }

    // A cover ffmpeg cannot read costs the file its cover, not the download; the row says so.
    void unreadableCoverIsLeftOutAndTold()
    {
        // The path is served with bytes that are not an image under a JPEG type, so the cover step
        // has nothing it can read.
        m_server->addBytes(QStringLiteral("/covers/song.jpg"), QByteArrayLiteral("not a picture at all"),
                           QByteArrayLiteral("image/jpeg"));
        const QString file = download(QStringLiteral("mp4"), {}, {});
        QVERIFY(!file.isEmpty());
        const std::optional<QJsonObject> probe = probeTags(file);
        QVERIFY(probe);
        QCOMPARE(coversOf(*probe), 0);
        QCOMPARE(streamsOfType(*probe, QStringLiteral("video")), 1);
        QCOMPARE(chaptersOf(*probe).size(), 3);
        QCOMPARE(tag(*probe, QStringLiteral("title")), QStringLiteral("Song in three parts"));
        const std::optional<YdlFile> record = m_registry->get<LibraryStore>()->getFile(m_lastId);
        QVERIFY(record);
        // The record's error text is parsed into notices: exactly one, of kind coverLeftOut with
        // an empty detail, while the download itself succeeded.
        QCOMPARE(DownloadNotice::read(record->error),
                 (QList<DownloadNotice>{{DownloadNotice::Kind::coverLeftOut, {}}}));
    }

private:
    qint64 m_lastId = 0;

    // The finished file's path; empty (and the test failed) when the download did not succeed.
    QString download(const QString &format, const QString &from, const QString &to)
    {
        // The format is tried as an audio format first; otherwise as a video format, with mp4 when
        // neither parses.
        if (const auto audio = optionFromValue<AudioFormat>(format))
            m_flow->setAudioFormat(*audio);
        else
            m_flow->setVideoFormat(optionFromValue<VideoFormat>(format).value_or(VideoFormat::mp4));
        // An empty time passes true with "00:00:00"; a given time passes false with the time, e.g.
        // from "00:00:04" gives false and "00:00:04".
        m_flow->setUseStartTime(from.isEmpty());
        m_flow->setStartTime(from.isEmpty() ? QStringLiteral("00:00:00") : from);
        m_flow->setUseEndTime(to.isEmpty());
        m_flow->setEndTime(to.isEmpty() ? QStringLiteral("00:00:00") : to);
        qint64 id = 0;
        const QCoro::Task<void> task = m_flow->onDownloadVideo(m_page, &id, true);
        // When the task does not finish, the result is empty and m_lastId keeps the previous
        // download's id.
        if (!finishes(task))
            return {};
        m_lastId = id;
        const std::optional<YdlFile> record = m_registry->get<LibraryStore>()->getFile(id);
        if (!record || record->status != valueOf(DownloadStatus::successful)) {
            // Only a warning here; the caller's QVERIFY on the empty path fails the test.
            qWarning() << "download failed:" << (record ? record->error : QStringLiteral("record gone"));
            return {};
        }
        return record->path;
    }
};

LUMORA_TEST_MAIN(TaggedFilesEndToEndTest)
#include "TaggedFilesEndToEndTest.moc"
