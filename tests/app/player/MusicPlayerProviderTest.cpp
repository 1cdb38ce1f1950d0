// SPDX-License-Identifier: GPL-3.0-or-later
#include "MediaFixtures.h"
#include "TestEnvironment.h"
#include "data/LibraryStore.h"
#include "player/MusicPlayerProvider.h"
#include "player/mpv/MpvAudioPlayer.h"

#include <QFile>
#include <QSet>
#include <QSignalSpy>

namespace {
// Reduces records to their ids so that queues can be compared as plain lists.
QList<qint64> idsOf(const QList<YdlFile> &files)
{
    QList<qint64> ids;
    for (const YdlFile &file : files)
        ids.append(file.id);
    return ids;
}
} // namespace

// The music player's queue, modes and completion road, against the real libmpv without sound.
class MusicPlayerProviderTest : public QObject
{
    Q_OBJECT
    QString m_media;
    // The store and the provider are recreated for each slot by init() and dropped by cleanup().
    std::unique_ptr<LibraryStore> m_store;
    std::unique_ptr<MusicPlayerProvider> m_music;
    qint64 m_folder = 0;

    QString media(const QString &name) const { return m_media + QLatin1Char('/') + name; }

    // The status is stored as given. The queue test uses 3 for records it expects in the queue,
    // and 4 and 1 for those titled failed and running.
    qint64 add(const QString &title, const QString &format, qint64 status, const QString &path)
    {
        YdlFile file(format, path, 100, status, title, QStringLiteral("1-1-2025"), QStringLiteral("https://x"), {});
        file.setMetaData(QStringLiteral(R"({"title": "%1", "artists": ["Artist of %1"]})").arg(title));
        m_store->addFile(file, {RootFolderId::all, m_folder});
        return file.id;
    }

    // Three playable tracks of `seconds` each in a folder of their own; returns their ids
    // oldest first (the queue plays them newest first).
    QList<qint64> threeTracks(double seconds)
    {
        QList<qint64> ids;
        for (const QString &name : {QStringLiteral("one"), QStringLiteral("two"), QStringLiteral("three")}) {
            // The length is part of the file name, so clips of different lengths never share a
            // file.
            const QString path = media(name + QStringLiteral("-%1.wav").arg(seconds));
            // An existing clip is reused, so repeated calls only add new records for it.
            if (!QFile::exists(path))
                makeAudioClip(path, seconds);
            ids.append(add(name, QStringLiteral("wav"), 3, path));
        }
        return ids;
    }

private Q_SLOTS:
    void initTestCase()
    {
        if (ffmpegProgram().isEmpty())
            QSKIP("ffmpeg is not installed");
        m_media = makeTestFolder(QStringLiteral("media"));
        QString error;
        QVERIFY2(makeAudioClip(media(QStringLiteral("song.mp3")), 3, &error), qPrintable(error));
        QVERIFY(makeAudioClip(media(QStringLiteral("song.m4a")), 3, &error));
        QVERIFY(makeAudioClip(media(QStringLiteral("song.wav")), 3, &error));
        // The 0.6 s clip is used where a track must end quickly.
        QVERIFY(makeAudioClip(media(QStringLiteral("short.wav")), 0.6, &error));
    }

    void init()
    {
        // The Mix folder is placed under collections in a fresh store for each slot.
        m_store = LibraryStore::open(makeTestFolder(QStringLiteral("store")));
        YdlFolder folder(QStringLiteral("assets/svg/ic_folder.svg"), QStringLiteral("Mix"), qint64(YdlFolderType::defaultFolder));
        folder.parentFolderId = RootFolderId::collections;
        m_store->addFolder(folder);
        m_folder = folder.id;
        MpvCore::Options options;
        options.audioOutput = QStringLiteral("null");
        m_music = std::make_unique<MusicPlayerProvider>(*m_store, std::make_unique<MpvAudioPlayer>(options));
    }

    void cleanup()
    {
        // The provider goes first because it holds a reference to the store.
        m_music.reset();
        m_store.reset();
    }

    // Only mp3, m4a and wav qualify. The mp4, the failed and running records and the file removed
    // later are left out of the queue.
    void queueIsTheFoldersFinishedPresentAudioNewestFirst()
    {
        const QString copy = media(QStringLiteral("removed-later.mp3"));
        QFile::copy(media(QStringLiteral("song.mp3")), copy);
        const qint64 mp3 = add(QStringLiteral("mp3"), QStringLiteral("mp3"), 3, media(QStringLiteral("song.mp3")));
        add(QStringLiteral("video"), QStringLiteral("mp4"), 3, media(QStringLiteral("song.mp3")));
        const qint64 m4a = add(QStringLiteral("m4a"), QStringLiteral("m4a"), 3, media(QStringLiteral("song.m4a")));
        add(QStringLiteral("failed"), QStringLiteral("wav"), 4, media(QStringLiteral("song.wav")));
        const qint64 missing = add(QStringLiteral("missing"), QStringLiteral("mp3"), 3, copy);
        add(QStringLiteral("running"), QStringLiteral("mp3"), 1, media(QStringLiteral("song.mp3")));
        const qint64 wav = add(QStringLiteral("wav"), QStringLiteral("wav"), 3, media(QStringLiteral("song.wav")));
        // The file is removed after its record was added, so the record exists while its file does
        // not.
        QVERIFY(QFile::remove(copy));

        QSignalSpy current(m_music.get(), &MusicPlayback::currentFileChanged);
        m_music->play(m4a, m_folder);
        // Newest first: wav was added last and mp3 first among the qualifying records.
        QCOMPARE(idsOf(m_music->playList()), (QList<qint64>{wav, m4a, mp3}));
        QCOMPARE(m_music->currentFileId(), m4a);
        QCOMPARE(m_music->playListFolder()->id, m_folder);
        QCOMPARE(current.count(), 1);
        QTRY_VERIFY(m_music->isPlaying());

        // The tapped record plays even when it does not qualify; its failure is told.
        QSignalSpy failed(m_music.get(), &MusicPlayerProvider::playbackFailed);
        // The missing record is not in the queue but is still played when asked for directly, and
        // then fails.
        m_music->play(missing, m_folder);
        QCOMPARE(m_music->currentFileId(), missing);
        QVERIFY(failed.wait(10000));
        QCOMPARE(m_music->playerState(), PlayerState::stopped);
        QVERIFY(!m_music->isPlaying());
    }

    void loopTables_data()
    {
        QTest::addColumn<int>("loopType");
        QTest::addColumn<int>("from");     // queue position of the current track
        QTest::addColumn<bool>("forward"); // next or previous
        QTest::addColumn<int>("expected"); // queue position afterwards; -1: nothing happens
        // Loop types: 0 is no repeat, 1 is repeat one, 2 is repeat all. Example: "repeat all,
        // previous on the first" goes from position 0 back to position 2.
        QTest::newRow("no repeat, next in the middle") << 0 << 1 << true << 2;
        QTest::newRow("no repeat, next on the last") << 0 << 2 << true << -1;
        QTest::newRow("no repeat, previous in the middle") << 0 << 1 << false << 0;
        QTest::newRow("no repeat, previous on the first") << 0 << 0 << false << -1;
        QTest::newRow("repeat one, next") << 1 << 2 << true << 2;
        QTest::newRow("repeat one, previous") << 1 << 0 << false << 0;
        QTest::newRow("repeat all, next on the last") << 2 << 2 << true << 0;
        QTest::newRow("repeat all, previous on the first") << 2 << 0 << false << 2;
        QTest::newRow("repeat all, next in the middle") << 2 << 0 << true << 1;
    }

    void loopTables()
    {
        QFETCH(int, loopType);
        QFETCH(int, from);
        QFETCH(bool, forward);
        QFETCH(int, expected);
        threeTracks(3);
        // handleSetLoopType cycles 0→1→2→0, so calling it loopType times from 0 selects that type.
        for (int i = 0; i < loopType; ++i)
            m_music->handleSetLoopType();
        QCOMPARE(m_music->loopType(), loopType);
        // The folder's files are read oldest first while the queue is newest first. Example: from
        // 0 picks file index 2, the newest, which is queue position 0.
        m_music->play(m_store->getAllFileInParentFolder(m_folder).at(2 - from).id, m_folder);
        const QList<qint64> queue = idsOf(m_music->playList());
        QCOMPARE(queue.size(), 3);
        QCOMPARE(m_music->currentFileId(), queue.at(from));
        // Waiting past 300 ms lets the no-move rows tell a restart from staying put.
        QTRY_VERIFY(m_music->player().position().value_or(0) > 300);

        QSignalSpy states(&m_music->player(), &AudioPlayer::stateChanged);
        forward ? m_music->next() : m_music->previous();
        if (expected < 0) {
            QCOMPARE(m_music->currentFileId(), queue.at(from));
            QCOMPARE(states.count(), 0);
            QVERIFY(m_music->player().position().value_or(0) > 300);
            return;
        }
        QCOMPARE(m_music->currentFileId(), queue.at(expected));
        // Played from its start (also the same track with repeat one).
        QCOMPARE(states.count(), 2);
        QCOMPARE(states.at(0).first().value<PlayerState>(), PlayerState::stopped);
        QCOMPARE(states.at(1).first().value<PlayerState>(), PlayerState::playing);
        QTRY_VERIFY(m_music->player().position().has_value());
        // A position under 1500 ms shows the track started again from its beginning.
        QVERIFY(*m_music->player().position() < 1500);
    }

    void theEndOfATrackMovesOnByTheMode()
    {
        // Tracks of 0.6 s let several natural ends happen within the timeout.
        const QList<qint64> ids = threeTracks(0.6);
        QList<qint64> played;
        // Logs every change of the current file, including restarts of the same track.
        connect(m_music.get(), &MusicPlayback::currentFileChanged, this, [&] { played.append(m_music->currentFileId()); });
        QSignalSpy completed(&m_music->player(), &AudioPlayer::playbackCompleted);
        // No repeat: newest to oldest, then it stops on the last with the bar still there.
        m_music->play(ids.at(2), m_folder);
        QTRY_VERIFY_WITH_TIMEOUT(completed.count() == 3, 20000);
        QCOMPARE(played, (QList<qint64>{ids.at(2), ids.at(1), ids.at(0)}));
        QCOMPARE(m_music->currentFileId(), ids.at(0));
        QTRY_COMPARE(m_music->playerState(), PlayerState::stopped);

        // Repeat one: the natural end starts the same track again.
        m_music->handleSetLoopType();
        played.clear();
        completed.clear();
        m_music->play(ids.at(1), m_folder);
        QTRY_VERIFY_WITH_TIMEOUT(completed.count() == 2, 20000);
        QCOMPARE(played.first(), ids.at(1));
        // Every change named the same track; the initial start plus two restarts after the two
        // completions gives at least three entries.
        QCOMPARE(QSet<qint64>(played.cbegin(), played.cend()), QSet<qint64>{ids.at(1)});
        QVERIFY(played.size() >= 3);
        QCOMPARE(m_music->currentFileId(), ids.at(1));

        // Repeat all: from the oldest (last in the queue) on to the newest.
        m_music->handleSetLoopType();
        played.clear();
        completed.clear();
        m_music->play(ids.at(0), m_folder);
        QTRY_VERIFY_WITH_TIMEOUT(completed.count() >= 1 && played.size() >= 2, 20000);
        // ids.at(0) is the oldest and last in the queue, so repeat all wraps to the first queue
        // entry, the newest, ids.at(2).
        QCOMPARE(played.mid(0, 2), (QList<qint64>{ids.at(0), ids.at(2)}));
    }

    void loopButtonCycles()
    {
        QSignalSpy changed(m_music.get(), &MusicPlayerProvider::loopTypeChanged);
        m_music->handleSetLoopType();
        m_music->handleSetLoopType();
        m_music->handleSetLoopType();
        QCOMPARE(changed.count(), 3);
        QCOMPARE(changed.at(0).first().toInt(), 1);
        QCOMPARE(changed.at(1).first().toInt(), 2);
        QCOMPARE(m_music->loopType(), 0);
    }

    void shuffleDrawsANewOrderOfTheSameTracks()
    {
        // Two calls give six records that share three files.
        QList<qint64> ids = threeTracks(3);
        ids.append(threeTracks(3));
        m_music->play(ids.first(), m_folder);
        const QList<qint64> plain = idsOf(m_music->playList());
        m_music->toggleShuffle();
        QVERIFY(m_music->isShuffle());
        QSet<QList<qint64>> orders;
        // Thirty draws over six tracks: at least two different orders must turn up, while each
        // order holds exactly the unshuffled set.
        for (int i = 0; i < 30; ++i) {
            m_music->play(ids.first(), m_folder);
            const QList<qint64> queue = idsOf(m_music->playList());
            QCOMPARE(QSet<qint64>(queue.cbegin(), queue.cend()), QSet<qint64>(plain.cbegin(), plain.cend()));
            orders.insert(queue);
        }
        QVERIFY(orders.size() > 1);
    }

    void recordsAndFoldersThatAreGoneAreSkipped()
    {
        const QList<qint64> ids = threeTracks(3);
        // For an id the store doesn't hold nothing becomes current, yet the folder's queue of 3 is
        // still built.
        m_music->play(999, m_folder);
        QCOMPARE(m_music->currentFileId(), 0);
        QCOMPARE(m_music->playList().size(), 3);

        // An unknown folder leaves no playlist folder, but the tapped record still plays.
        m_music->play(ids.at(1), 999);
        QVERIFY(!m_music->playListFolder());
        QCOMPARE(m_music->currentFileId(), ids.at(1));
        QTRY_VERIFY(m_music->isPlaying());
        m_music->next();
        m_music->previous();
        QCOMPARE(m_music->currentFileId(), ids.at(1));
    }

    void aFolderDeletedWhilePlayingEndsTheQueueQuietly()
    {
        const QList<qint64> ids = threeTracks(0.6);
        QSignalSpy completed(&m_music->player(), &AudioPlayer::playbackCompleted);
        m_music->play(ids.at(2), m_folder);
        // The folder is deleted while its first track plays.
        m_store->deleteFolder(m_folder);
        // The next track still plays from the queue; after it there is no folder to go on with.
        QTRY_VERIFY_WITH_TIMEOUT(completed.count() == 2, 20000);
        QCOMPARE(m_music->currentFileId(), ids.at(1));
        QVERIFY(!m_music->playListFolder());
        QTRY_COMPARE(m_music->playerState(), PlayerState::stopped);
    }

    void aFileGoneBetweenTapAndStartIsShownAsFailed()
    {
        const QString path = media(QStringLiteral("vanishing.wav"));
        QVERIFY(QFile::copy(media(QStringLiteral("short.wav")), path));
        const qint64 id = add(QStringLiteral("vanishing"), QStringLiteral("wav"), 3, path);
        // The record exists but its file is gone before play() is called.
        QVERIFY(QFile::remove(path));
        QSignalSpy failed(m_music.get(), &MusicPlayerProvider::playbackFailed);
        m_music->play(id, m_folder);
        QCOMPARE(m_music->currentFileId(), id);
        QVERIFY(failed.wait(10000));
        QCOMPARE(m_music->playerState(), PlayerState::stopped);
        // Play/pause tries again and fails again, without hanging.
        m_music->playPause();
        QVERIFY(failed.wait(10000));
    }

    void closingKeepsThePlaceForTheSameTrack()
    {
        const qint64 id = add(QStringLiteral("long"), QStringLiteral("mp3"), 3, media(QStringLiteral("song.mp3")));
        const qint64 other = add(QStringLiteral("other"), QStringLiteral("m4a"), 3, media(QStringLiteral("song.m4a")));
        // The track list is turned on first so that the check below can show close() hiding it.
        if (!m_music->isShowTrackList())
            m_music->toggleShowTrackList();
        m_music->play(id, m_folder);
        QTRY_VERIFY(m_music->player().position().value_or(0) > 1000);
        m_music->close();
        QCOMPARE(m_music->currentFileId(), 0);
        QVERIFY(!m_music->isShowTrackList());
        QCOMPARE(m_music->playerState(), PlayerState::stopped);
        // close() remembered how far the track had played.
        const qint64 kept = m_music->keptPosition(id).value_or(0);
        QVERIFY(kept > 1000);

        // Another track starts at its beginning; the closed one where it was.
        m_music->play(other, m_folder);
        QTRY_VERIFY(m_music->player().position().has_value());
        // Another track starts from its beginning, which is below the kept position.
        QVERIFY(*m_music->player().position() < kept);
        m_music->play(id, m_folder);
        QTRY_VERIFY(m_music->player().position().has_value());
        // The closed track resumes no more than 50 ms before where it was closed.
        QVERIFY2(*m_music->player().position() >= kept - 50, qPrintable(QString::number(*m_music->player().position())));
        // The kept position is used up once it has been resumed.
        QVERIFY(!m_music->keptPosition(id));
    }

    void aVideoTakesTheTrackAway()
    {
        const qint64 id = add(QStringLiteral("song"), QStringLiteral("mp3"), 3, media(QStringLiteral("song.mp3")));
        m_music->play(id, m_folder);
        QTRY_VERIFY(m_music->isPlaying());
        QSignalSpy playing(m_music.get(), &MusicPlayback::playingChanged);
        m_music->clearCurrentFile();
        QCOMPARE(m_music->currentFileId(), 0);
        QCOMPARE(m_music->playerState(), PlayerState::stopped);
        // Clearing the current file stops playback and emits playingChanged exactly once.
        QCOMPARE(playing.count(), 1);
    }

    void playPauseToggles()
    {
        const qint64 id = add(QStringLiteral("song"), QStringLiteral("wav"), 3, media(QStringLiteral("song.wav")));
        // With nothing current, play/pause does nothing.
        m_music->playPause(); // nothing current: nothing happens
        QCOMPARE(m_music->playerState(), PlayerState::stopped);
        m_music->play(id, m_folder);
        QTRY_VERIFY(m_music->isPlaying());
        m_music->playPause();
        QCOMPARE(m_music->playerState(), PlayerState::paused);
        const qint64 at = m_music->player().position().value_or(0);
        QTest::qWait(300);
        // While paused, the position moves less than 100 ms over 300 ms.
        QVERIFY(qAbs(m_music->player().position().value_or(0) - at) < 100);
        m_music->playPause();
        QCOMPARE(m_music->playerState(), PlayerState::playing);
        // After play/pause again, the position advances more than 200 ms beyond where it was
        // paused.
        QTRY_VERIFY(m_music->player().position().value_or(0) > at + 200);
    }
};

LUMORA_TEST_MAIN(MusicPlayerProviderTest)
#include "MusicPlayerProviderTest.moc"
