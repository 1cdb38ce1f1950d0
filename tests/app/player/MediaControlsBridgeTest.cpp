// SPDX-License-Identifier: GPL-3.0-or-later
#include "LocalMediaServer.h"
#include "MediaFixtures.h"
#include "PictureChecks.h"
#include "PrivateSessionBus.h"
#include "TestEnvironment.h"
#include "data/LibraryStore.h"
#include "player/MediaControlsBridge.h"
#include "player/MusicPlayerProvider.h"
#include "player/VideoPlayerProvider.h"
#include "player/mpv/MpvAudioPlayer.h"
#include "player/mpv/MpvVideoEngine.h"
#include "net/HttpClient.h"
#include "widgets/ThumbnailCache.h"
#include "../../../src/platform/linux/MprisMediaControls.h"

#include <QDBusArgument>
#include <QDBusMessage>
#include <QDBusVariant>

namespace {
// The Player interface is named both in method calls and as the interface argument to Properties
// Get and Set.
const QString kPlayer = QStringLiteral("org.mpris.MediaPlayer2.Player");

// Null audio and video outputs let real mpv play the clips with no sound or display device.
MpvCore::Options silent()
{
    MpvCore::Options options;
    options.audioOutput = QStringLiteral("null");
    options.videoOutput = QStringLiteral("null");
    return options;
}
} // namespace

// The desktop's media controls drive the real players over MPRIS on a private session bus.
class MediaControlsBridgeTest : public QObject
{
    Q_OBJECT
    PrivateSessionBus m_bus;
    // A named, unconnected placeholder; initTestCase replaces it with a connection to the private
    // bus that plays the part of the desktop's media menu.
    QDBusConnection m_client{QStringLiteral("unset")};
    QString m_media;
    std::unique_ptr<LibraryStore> m_store;
    std::unique_ptr<MusicPlayerProvider> m_music;
    std::unique_ptr<VideoPlayerProvider> m_video;
    LocalMediaServer m_pictures;
    std::unique_ptr<HttpClient> m_http;
    std::shared_ptr<ThumbnailCache> m_thumbnails;
    std::unique_ptr<MediaControlsBridge> m_bridge;
    qint64 m_folder = 0;
    QList<qint64> m_songs;
    qint64 m_clip = 0;

    // Calls a Player method and fails the test unless a normal reply comes back. BlockWithGui runs
    // an event loop while waiting, which the bridge in this same process needs in order to answer.
    void send(const QString &method, const QVariantList &arguments = {})
    {
        QDBusMessage message = QDBusMessage::createMethodCall(MprisMediaControls::serviceName(), MprisMediaControls::objectPath(),
                                                              kPlayer, method);
        message.setArguments(arguments);
        QCOMPARE(m_client.call(message, QDBus::BlockWithGui).type(), QDBusMessage::ReplyMessage);
    }

    // Writes a Player property through the Properties interface. The value is wrapped in
    // QDBusVariant so it goes out as a D-Bus variant. The reply is not checked; each caller checks
    // the player's state instead.
    void set(const QString &name, const QVariant &value)
    {
        QDBusMessage message = QDBusMessage::createMethodCall(MprisMediaControls::serviceName(), MprisMediaControls::objectPath(),
                                                              QStringLiteral("org.freedesktop.DBus.Properties"), QStringLiteral("Set"));
        message.setArguments({kPlayer, name, QVariant::fromValue(QDBusVariant(value))});
        m_client.call(message, QDBus::BlockWithGui);
    }

    // The reply's one argument is a D-Bus variant and is unwrapped twice. An error reply carries
    // no arguments, so value(0) yields an empty QVariant rather than crashing.
    QVariant property(const QString &name)
    {
        QDBusMessage message = QDBusMessage::createMethodCall(MprisMediaControls::serviceName(), MprisMediaControls::objectPath(),
                                                              QStringLiteral("org.freedesktop.DBus.Properties"), QStringLiteral("Get"));
        message.setArguments({kPlayer, name});
        const QDBusMessage reply = m_client.call(message, QDBus::BlockWithGui);
        return reply.arguments().value(0).value<QDBusVariant>().variant();
    }

    // Metadata arrives still packed in a QDBusArgument; streaming it out gives a plain QVariantMap
    // keyed by xesam:/mpris: names.
    QVariantMap metadata()
    {
        QVariantMap metadata;
        property(QStringLiteral("Metadata")).value<QDBusArgument>() >> metadata;
        return metadata;
    }
    QString title() { return metadata().value(QStringLiteral("xesam:title")).toString(); }

    // Adds a record to both All and the Mix folder, with metadata JSON carrying the title and an
    // optional thumbnail URL, and returns the id the record holds after addFile.
    qint64 add(const QString &title, const QString &format, const QString &file, const QString &thumbnail = {})
    {
        YdlFile record(format, m_media + QLatin1Char('/') + file, 100, 3, title, QStringLiteral("1-1-2025"),
                       QStringLiteral("https://x"), {});
        record.setMetaData(QStringLiteral(R"({"title": "%1", "artists": ["Band"], "thumbnail": "%2"})").arg(title, thumbnail));
        m_store->addFile(record, {RootFolderId::all, m_folder});
        return record.id;
    }

private Q_SLOTS:
    void initTestCase()
    {
        // Without ffmpeg or a private dbus-daemon the whole case is skipped rather than failed.
        if (ffmpegProgram().isEmpty())
            QSKIP("ffmpeg is not installed");
        if (!m_bus.start())
            QSKIP("dbus-daemon is not available");
        m_client = QDBusConnection::connectToBus(m_bus.address(), QStringLiteral("sound-menu"));
        m_media = makeTestFolder(QStringLiteral("media"));
        QVERIFY(makeAudioClip(m_media + QStringLiteral("/song.mp3"), 4));
        QVERIFY(makeSmallVideoClip(m_media + QStringLiteral("/clip.mp4"), 4));

        m_store = LibraryStore::open(makeTestFolder(QStringLiteral("store")));
        YdlFolder folder(QStringLiteral("assets/svg/ic_folder.svg"), QStringLiteral("Mix"), qint64(YdlFolderType::defaultFolder));
        m_store->addFolder(folder);
        m_folder = folder.id;
        // Both songs point at the same file, so only their titles tell them apart in the published
        // metadata.
        m_songs = {add(QStringLiteral("First song"), QStringLiteral("mp3"), QStringLiteral("song.mp3")),
                   add(QStringLiteral("Second song"), QStringLiteral("mp3"), QStringLiteral("song.mp3"))};
        m_clip = add(QStringLiteral("A clip"), QStringLiteral("mp4"), QStringLiteral("clip.mp4"));
        m_music = std::make_unique<MusicPlayerProvider>(*m_store, std::make_unique<MpvAudioPlayer>(silent()));
        m_video = std::make_unique<VideoPlayerProvider>(*m_store, *m_music,
                                                        [] { return std::make_unique<MpvVideoEngine>(silent()); });
        QVERIFY(m_pictures.start());
        m_http = std::make_unique<HttpClient>();
        m_thumbnails = std::make_shared<ThumbnailCache>(*m_http, makeTestFolder(QStringLiteral("thumbnails")));
        // The bridge publishes on its own connection, separate from m_client, so every call really
        // travels across the private bus.
        m_bridge = std::make_unique<MediaControlsBridge>(
            std::make_unique<MprisMediaControls>(QDBusConnection::connectToBus(m_bus.address(), QStringLiteral("lumora"))),
            *m_music, *m_video, m_thumbnails);
    }

    // Teardown runs in dependency order: the bridge holds the players, the video provider holds
    // the music provider, and both hold the store.
    void cleanupTestCase()
    {
        m_bridge.reset();
        m_thumbnails.reset();
        m_http.reset();
        m_video.reset();
        m_music.reset();
        m_store.reset();
    }

    void speaksForTheMusicPlayer()
    {
        // Nothing has played yet in this case, so the bridge reports Stopped.
        QCOMPARE(property(QStringLiteral("PlaybackStatus")).toString(), QStringLiteral("Stopped"));
        m_music->play(m_songs.at(1), m_folder);
        QTRY_COMPARE(property(QStringLiteral("PlaybackStatus")).toString(), QStringLiteral("Playing"));
        QCOMPARE(title(), QStringLiteral("Second song"));
        // CanSeek is polled because it may only turn true some time after playback has started.
        QTRY_VERIFY(property(QStringLiteral("CanSeek")).toBool());

        send(QStringLiteral("PlayPause"));
        // send() blocks until the reply arrives, so the player's own state has already changed.
        // The published PlaybackStatus follows later, which is why that check retries.
        QCOMPARE(m_music->playerState(), PlayerState::paused);
        QTRY_COMPARE(property(QStringLiteral("PlaybackStatus")).toString(), QStringLiteral("Paused"));
        send(QStringLiteral("Play"));
        QCOMPARE(m_music->playerState(), PlayerState::playing);

        // The queue is newest first: the second song, then the first.
        send(QStringLiteral("Next"));
        QCOMPARE(m_music->currentFileId(), m_songs.at(0));
        QTRY_COMPARE(title(), QStringLiteral("First song"));
        send(QStringLiteral("Previous"));
        QCOMPARE(m_music->currentFileId(), m_songs.at(1));

        QTRY_VERIFY(m_music->player().position().value_or(0) > 0);
        // The Seek argument is a relative offset in microseconds: 2'000'000 µs is 2 s, which the
        // player reports as at least 2000 in its milliseconds.
        send(QStringLiteral("Seek"), {qlonglong(2'000'000)});
        QTRY_VERIFY(m_music->player().position().value_or(0) >= 2000);
        QTRY_VERIFY(property(QStringLiteral("Position")).toLongLong() >= 2'000'000);

        set(QStringLiteral("LoopStatus"), QStringLiteral("Playlist"));
        // LoopStatus Playlist maps to repeatAll and Track to repeatOne; the property read back
        // follows asynchronously.
        QCOMPARE(m_music->loopType(), int(MusicPlayerProvider::repeatAll));
        set(QStringLiteral("LoopStatus"), QStringLiteral("Track"));
        QCOMPARE(m_music->loopType(), int(MusicPlayerProvider::repeatOne));
        QTRY_COMPARE(property(QStringLiteral("LoopStatus")).toString(), QStringLiteral("Track"));
        set(QStringLiteral("Shuffle"), true);
        QVERIFY(m_music->isShuffle());
        set(QStringLiteral("Volume"), 0.3);
        // The volume passes through unchanged at 0.3, since it is inside the player's 0..1 range.
        QCOMPARE(m_music->player().volume(), 0.3);

        send(QStringLiteral("Stop"));
        QCOMPARE(m_music->playerState(), PlayerState::stopped);
        QTRY_COMPARE(property(QStringLiteral("PlaybackStatus")).toString(), QStringLiteral("Stopped"));
    }

    // One song and one video row run the same artwork checks through the two different players.
    void publishesTheArtworkThePlayerBarShows_data()
    {
        QTest::addColumn<QString>("format");
        QTest::addColumn<QString>("file");
        QTest::newRow("song") << QStringLiteral("mp3") << QStringLiteral("song.mp3");
        QTest::newRow("video") << QStringLiteral("mp4") << QStringLiteral("clip.mp4");
    }
    void publishesTheArtworkThePlayerBarShows()
    {
        QFETCH(QString, format);
        QFETCH(QString, file);
        // A path for each format gives each row its own served picture, so one row cannot pass on
        // the other's cache entry.
        const QString path = QStringLiteral("/art-") + format + QStringLiteral(".jpg");
        const QByteArray jpeg = solidJpeg(QColor(30, 160, 40));
        m_pictures.addBytes(path, jpeg, "image/jpeg");
        const QString address = m_pictures.url(path).toString();
        const qint64 id = add(QStringLiteral("With art"), format, file, address);
        // Songs go to the music player and videos to the video player; the bridge must publish the
        // artwork either way.
        if (format == QLatin1String("mp3"))
            m_music->play(id, m_folder);
        else
            m_video->playingVideo(id, m_folder);
        QTRY_COMPARE(title(), QStringLiteral("With art"));

        // The thumbnail cache's own copy, once it holds it: the picture the player bar shows.
        const QString artUrl = QUrl::fromLocalFile(m_thumbnails->diskPath(address)).toString();
        QTRY_COMPARE(metadata().value(QStringLiteral("mpris:artUrl")).toString(), artUrl);
        const QImage stored(QUrl(artUrl).toLocalFile());
        // The size, and the centre pixel at (240, 135) of 480×270, show that the cached file is
        // the served green picture, with slack for JPEG loss.
        QCOMPARE(stored.size(), QSize(480, 270));
        const QColor middle = stored.pixelColor(240, 135);
        QVERIFY2(qAbs(middle.green() - 160) < 12 && middle.red() < 50, qPrintable(middle.name()));

        // A track without artwork has none.
        if (format == QLatin1String("mp3")) {
            m_music->play(m_songs.at(0), m_folder);
            QTRY_COMPARE(title(), QStringLiteral("First song"));
            // A track without a thumbnail has no artUrl key at all, not an empty one.
            QVERIFY(!metadata().contains(QStringLiteral("mpris:artUrl")));
            m_music->stop();
        } else {
            m_video->stopPlayingVideo();
        }
        // Each row ends Stopped, so the next row and the next slot start from a known status.
        QTRY_COMPARE(property(QStringLiteral("PlaybackStatus")).toString(), QStringLiteral("Stopped"));
    }

    void speaksForTheVideoWhileOnePlays()
    {
        // Music starts first so that the video has a track to take over.
        m_music->play(m_songs.at(0), m_folder);
        m_video->playingVideo(m_clip, m_folder);
        QTRY_COMPARE(title(), QStringLiteral("A clip"));
        QTRY_COMPARE(property(QStringLiteral("PlaybackStatus")).toString(), QStringLiteral("Playing"));
        // While the video plays, LoopStatus reads Playlist even though an earlier slot left the
        // music player on Track.
        QCOMPARE(property(QStringLiteral("LoopStatus")).toString(), QStringLiteral("Playlist"));
        send(QStringLiteral("PlayPause"));
        QTRY_VERIFY(m_video->engine().isPaused());
        QTRY_COMPARE(property(QStringLiteral("PlaybackStatus")).toString(), QStringLiteral("Paused"));
        // The music player stays as the video left it.
        QCOMPARE(m_music->currentFileId(), 0);
        QCOMPARE(m_music->playerState(), PlayerState::stopped);

        m_video->stopPlayingVideo();
        QTRY_COMPARE(property(QStringLiteral("PlaybackStatus")).toString(), QStringLiteral("Stopped"));
        QCOMPARE(title(), QString());
    }
};

LUMORA_TEST_MAIN(MediaControlsBridgeTest)
#include "MediaControlsBridgeTest.moc"
