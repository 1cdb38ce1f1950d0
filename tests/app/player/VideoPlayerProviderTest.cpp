// SPDX-License-Identifier: GPL-3.0-or-later
#include "MediaFixtures.h"
#include "TestEnvironment.h"
#include "data/LibraryStore.h"
#include "player/MusicPlayerProvider.h"
#include "player/VideoPlayerProvider.h"
#include "player/mpv/MpvAudioPlayer.h"
#include "player/mpv/MpvVideoEngine.h"

#include <QFile>
#include <QSignalSpy>

namespace {
// Record ids in list order, for comparing whole lists in one QCOMPARE.
QList<qint64> idsOf(const QList<YdlFile> &files)
{
    QList<qint64> ids;
    for (const YdlFile &file : files)
        ids.append(file.id);
    return ids;
}

// Null audio and video outputs let the real libmpv play without a display or a sound device.
MpvCore::Options silent()
{
    MpvCore::Options options;
    options.audioOutput = QStringLiteral("null");
    options.videoOutput = QStringLiteral("null");
    return options;
}
} // namespace

// The video player's playlist, its hand-over with the music player and its states, against
// the real libmpv without picture or sound.
class VideoPlayerProviderTest : public QObject
{
    Q_OBJECT
    QString m_media;
    std::unique_ptr<LibraryStore> m_store;
    std::unique_ptr<MusicPlayerProvider> m_music;
    std::unique_ptr<VideoPlayerProvider> m_video;
    qint64 m_folder = 0;

    QString media(const QString &name) const { return m_media + QLatin1Char('/') + name; }

    // Each record goes into the "all" root and into the given folder; 0 means the test's own
    // folder, m_folder. The JSON title repeats the title argument.
    qint64 add(const QString &title, const QString &format, qint64 status, const QString &path, qint64 folder = 0)
    {
        YdlFile file(format, path, 100, status, title, QStringLiteral("1-1-2025"), QStringLiteral("https://x"), {});
        file.setMetaData(QStringLiteral(R"({"title": "%1"})").arg(title));
        m_store->addFile(file, {RootFolderId::all, folder ? folder : m_folder});
        return file.id;
    }

    // Five short finished videos, oldest first.
    QList<qint64> fiveVideos()
    {
        QList<qint64> ids;
        const QStringList names{QStringLiteral("a.mp4"), QStringLiteral("b.webm"), QStringLiteral("c.mkv"),
                                QStringLiteral("d.mp4"), QStringLiteral("e.webm")};
        for (const QString &name : names)
            ids.append(add(name, name.section(QLatin1Char('.'), 1), 3, media(name)));
        return ids;
    }

private Q_SLOTS:
    void initTestCase()
    {
        if (ffmpegProgram().isEmpty())
            QSKIP("ffmpeg is not installed");
        m_media = makeTestFolder(QStringLiteral("media"));
        QString error;
        for (const QString &name : {QStringLiteral("a.mp4"), QStringLiteral("b.webm"), QStringLiteral("c.mkv"),
                                    QStringLiteral("d.mp4"), QStringLiteral("e.webm")})
            QVERIFY2(makeSmallVideoClip(media(name), 0.6, &error), qPrintable(error));
        QVERIFY(makeSmallVideoClip(media(QStringLiteral("long.mp4")), 4, &error));
        QVERIFY(makeAudioClip(media(QStringLiteral("song.mp3")), 4, &error));
        QFile broken(media(QStringLiteral("broken.mp4")));
        QVERIFY(broken.open(QIODevice::WriteOnly));
        // 3000 bytes of 'x' are not a media file, so libmpv fails to play it;
        // anUnplayableEntryIsSkipped relies on this.
        broken.write(QByteArray(3000, 'x'));
    }

    void init()
    {
        // Each test starts with a fresh store, folder and players, so records and playlists never
        // leak between tests.
        m_store = LibraryStore::open(makeTestFolder(QStringLiteral("store")));
        YdlFolder folder(QStringLiteral("assets/svg/ic_folder.svg"), QStringLiteral("Clips"), qint64(YdlFolderType::defaultFolder));
        folder.parentFolderId = RootFolderId::collections;
        m_store->addFolder(folder);
        m_folder = folder.id;
        m_music = std::make_unique<MusicPlayerProvider>(*m_store, std::make_unique<MpvAudioPlayer>(silent()));
        m_video = std::make_unique<VideoPlayerProvider>(*m_store, *m_music,
                                                        [] { return std::make_unique<MpvVideoEngine>(silent()); });
    }

    void cleanup()
    {
        m_video.reset();
        m_music.reset();
        m_store.reset();
    }

    void startsAtTheRecordAndLoopsAround()
    {
        const QList<qint64> ids = fiveVideos();
        // No engine exists until the provider first needs one.
        QVERIFY(!m_video->hasEngine()); // made on first use
        QList<qint64> seen;
        // The spy ignores the change to 0 between files, so seen lists only the records that
        // actually played.
        connect(m_video.get(), &VideoPlayback::playingFileChanged, this, [&] {
            if (m_video->playingFileId() != 0)
                seen.append(m_video->playingFileId());
        });
        // The third newest.
        m_video->playingVideo(ids.at(2), m_folder);
        // The list runs newest first: ids 4, 3, 2, 1, 0. The third newest, ids.at(2), is therefore
        // index 2.
        QCOMPARE(idsOf(m_video->videoFiles()), (QList<qint64>{ids.at(4), ids.at(3), ids.at(2), ids.at(1), ids.at(0)}));
        QCOMPARE(m_video->mediaPlaylist().index, 2);
        QCOMPARE(m_video->mediaPlaylist().medias.at(2).track, ids.at(2));
        QCOMPARE(m_video->mediaPlaylist().medias.at(2).title, QStringLiteral("c.mkv"));
        QCOMPARE(m_video->videoFolder()->name, QStringLiteral("Clips"));
        QTRY_VERIFY(m_video->isPlayingVideo());
        // It starts there; past the last entry the first plays again.
        QTRY_VERIFY_WITH_TIMEOUT(seen.size() >= 5, 20000);
        // Starting at index 2 the order is ids 2, 1, 0; past the end it wraps to index 0 (ids 4),
        // then 3.
        QCOMPARE(seen.mid(0, 5), (QList<qint64>{ids.at(2), ids.at(1), ids.at(0), ids.at(4), ids.at(3)}));
        QVERIFY(m_video->isPlayingVideo());
    }

    void onlyFinishedPresentVideosOfTheFolder()
    {
        const QString copy = media(QStringLiteral("deleted.mp4"));
        QFile::copy(media(QStringLiteral("a.mp4")), copy);
        // Of these records only "good" and "other" are finished, present video files; the song is
        // audio, "failed" has status 4, and "deleted" loses its file below.
        const qint64 good = add(QStringLiteral("good"), QStringLiteral("mp4"), 3, media(QStringLiteral("a.mp4")));
        add(QStringLiteral("song"), QStringLiteral("mp3"), 3, media(QStringLiteral("song.mp3")));
        add(QStringLiteral("failed"), QStringLiteral("mp4"), 4, media(QStringLiteral("a.mp4")));
        add(QStringLiteral("deleted"), QStringLiteral("mp4"), 3, copy);
        const qint64 other = add(QStringLiteral("other"), QStringLiteral("mkv"), 3, media(QStringLiteral("c.mkv")));
        QVERIFY(QFile::remove(copy));
        m_video->getPlayListVideo(good, m_folder);
        // Newest first, other (added last) comes before good, so good sits at index 1.
        QCOMPARE(idsOf(m_video->videoFiles()), (QList<qint64>{other, good}));
        QCOMPARE(m_video->mediaPlaylist().index, 1);
        // A record that is not among them starts the list at its first entry.
        m_video->getPlayListVideo(999, m_folder);
        QCOMPARE(m_video->mediaPlaylist().index, 0);
    }

    void aFolderThatIsGoneKeepsTheLastList()
    {
        const QList<qint64> ids = fiveVideos();
        m_video->getPlayListVideo(ids.at(1), m_folder);
        const MediaPlaylist before = m_video->mediaPlaylist();
        // Folder 999 does not exist: the folder reads back null, but the previous list and
        // playlist stay and the record still plays.
        m_video->playingVideo(ids.at(1), 999);
        QVERIFY(!m_video->videoFolder());
        QCOMPARE(m_video->mediaPlaylist(), before);
        QTRY_COMPARE(m_video->playingFileId(), ids.at(1));
    }

    void audioAndVideoExcludeEachOther()
    {
        const qint64 song = add(QStringLiteral("song"), QStringLiteral("mp3"), 3, media(QStringLiteral("song.mp3")));
        const qint64 clip = add(QStringLiteral("clip"), QStringLiteral("mp4"), 3, media(QStringLiteral("long.mp4")));
        m_music->play(song, m_folder);
        QTRY_VERIFY(m_music->isPlaying());
        m_video->playingVideo(clip, m_folder);
        // The hand-over happens after this turn of the event loop.
        QCOMPARE(m_music->currentFileId(), song);
        QTRY_COMPARE(m_music->currentFileId(), 0);
        QCOMPARE(m_music->playerState(), PlayerState::stopped);
        QVERIFY(m_video->isPlayingVideo());
        QTRY_VERIFY(m_video->isPlaying());

        // Music starting (as the rows do it): the video stops first.
        QSignalSpy state(m_video.get(), &VideoPlayback::stateChanged);
        // Set before the stop to check that stopping also clears the mini player flag.
        m_video->setIsMiniSizePlayingVideo(true);
        m_video->stopPlayingVideo();
        m_music->play(song, m_folder);
        QVERIFY(!m_video->isPlayingVideo());
        QVERIFY(!m_video->isMiniSizePlayingVideo());
        QCOMPARE(m_video->playingFileId(), 0);
        QTRY_VERIFY(!m_video->engine().isPlaying());
        QTRY_VERIFY(m_music->isPlaying());
        // The extra 100 ms would let any late event from the video side stop the music again; the
        // song must still be current.
        QTest::qWait(100);
        QCOMPARE(m_music->currentFileId(), song);
    }

    void aStopRightAfterTheStartWins()
    {
        const QList<qint64> ids = fiveVideos();
        m_video->playingVideo(ids.at(0), m_folder);
        m_video->stopPlayingVideo();
        // The wait gives a deferred start its chance to run; the stop must still hold afterwards.
        QTest::qWait(100);
        QVERIFY(!m_video->isPlayingVideo());
        QCOMPARE(m_video->playingFileId(), 0);
    }

    void expandKeepsThePlaybackRunning()
    {
        const qint64 clip = add(QStringLiteral("clip"), QStringLiteral("mp4"), 3, media(QStringLiteral("long.mp4")));
        m_video->playingVideo(clip, m_folder);
        QTRY_VERIFY(m_video->engine().position().value_or(0) > 500);
        const MediaPlaylist opened = m_video->engine().playlist();
        QSignalSpy index(&m_video->engine(), &VideoEngine::indexChanged);
        // Record 0 in folder 0 names no new video: the provider keeps the running playlist and
        // position instead of opening anything.
        m_video->playingVideo(0, 0);
        QCOMPARE(m_video->engine().playlist(), opened);
        QTest::qWait(200);
        // No index change at all means the engine was not sent to another entry, even on the same
        // file.
        QCOMPARE(index.count(), 0);
        QVERIFY(m_video->engine().position().value_or(0) > 500);
    }

    void jumpAndFolderChangesFollowTheRecords()
    {
        const QList<qint64> ids = fiveVideos();
        m_video->playingVideo(ids.at(4), m_folder);
        QTRY_COMPARE(m_video->playingFileId(), ids.at(4));
        // Paused so the engine stays on ids.at(4) while the folder changes.
        m_video->engine().setPaused(true);
        // A new video lands in the folder: the list follows, the engine keeps its playlist and
        // the same record stays the one playing.
        QSignalSpy files(m_video.get(), &VideoPlayerProvider::videoFilesChanged);
        const qint64 newer = add(QStringLiteral("newer"), QStringLiteral("mp4"), 3, media(QStringLiteral("long.mp4")));
        // The list is read again after the store change, not inside add, so the test waits for the
        // signal.
        QVERIFY(files.wait(5000));
        QCOMPARE(m_video->videoFiles().first().id, newer);
        // The engine still has the five entries it was opened with; only the provider's list
        // gained the new record.
        QCOMPARE(m_video->engine().playlist().medias.size(), 5);
        QCOMPARE(m_video->playingFileId(), ids.at(4));
        // Rows are tapped by their place in the list on screen.
        m_video->jumpIndex(3); // ids.at(2)
        QTRY_COMPARE(m_video->playingFileId(), ids.at(2));
        // The new one is not in the engine's playlist yet: the playlist is opened again at it.
        m_video->jumpIndex(0);
        QTRY_COMPARE(m_video->playingFileId(), newer);
        // Reopening at the new record rebuilds the playlist from all six listed records.
        QCOMPARE(m_video->engine().playlist().medias.size(), 6);
    }

    void anUnplayableEntryIsSkipped()
    {
        const qint64 good = add(QStringLiteral("good"), QStringLiteral("mp4"), 3, media(QStringLiteral("long.mp4")));
        // Added after good, broken is the newest, so it heads the list and good follows it.
        const qint64 broken = add(QStringLiteral("broken"), QStringLiteral("mp4"), 3, media(QStringLiteral("broken.mp4")));
        QSignalSpy failed(&m_video->engine(), &VideoEngine::failed);
        m_video->playingVideo(broken, m_folder);
        QVERIFY(failed.wait(10000));
        // The failure carries the path of the file that could not be played.
        QCOMPARE(failed.first().first().toString(), media(QStringLiteral("broken.mp4")));
        // After the failure the provider moves on to the next entry, good.
        QTRY_COMPARE(m_video->playingFileId(), good);
        QTRY_VERIFY(m_video->isPlaying());
    }

    void leavingTheFullScreenHandsOverToTheMiniPlayer()
    {
        const qint64 clip = add(QStringLiteral("clip"), QStringLiteral("mp4"), 3, media(QStringLiteral("long.mp4")));
        QObject first;
        QObject second;
        m_video->attachFullView(&first);
        m_video->playingVideo(clip, m_folder);
        QTRY_VERIFY(m_video->isPlayingVideo());
        // A view rebuilt in place (theme or language): the new one takes over, no mini player.
        m_video->attachFullView(&second);
        m_video->detachFullView(&first);
        // Any deferred hand-over would have run within this wait; the mini player must still be
        // off.
        QTest::qWait(50);
        QVERIFY(!m_video->isMiniSizePlayingVideo());
        m_video->detachFullView(&second);
        // The mini player turns on only after this call returns, on a later turn of the event
        // loop.
        QVERIFY(!m_video->isMiniSizePlayingVideo());
        QTRY_VERIFY(m_video->isMiniSizePlayingVideo());
        // Closed: nothing takes over.
        m_video->setIsMiniSizePlayingVideo(false);
        m_video->attachFullView(&first);
        // After a stop, detaching the last view must not bring up the mini player.
        m_video->stopPlayingVideo();
        m_video->detachFullView(&first);
        QTest::qWait(50);
        QVERIFY(!m_video->isMiniSizePlayingVideo());
    }
};

LUMORA_TEST_MAIN(VideoPlayerProviderTest)
#include "VideoPlayerProviderTest.moc"
