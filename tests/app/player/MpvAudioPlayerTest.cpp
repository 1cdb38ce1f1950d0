// SPDX-License-Identifier: GPL-3.0-or-later
#include "MediaFixtures.h"
#include "TestEnvironment.h"
#include "player/mpv/MpvAudioPlayer.h"

#include <QFile>
#include <QSignalSpy>

// The audio player against the real libmpv, without sound.
class MpvAudioPlayerTest : public QObject
{
    Q_OBJECT
    QString m_folder;

    // Every clip lives in the one folder made by initTestCase.
    QString clip(const QString &name) const { return m_folder + QLatin1Char('/') + name; }

    // Only the audio output is set to null, so the tests need no sound device while libmpv still
    // decodes each file.
    static std::unique_ptr<MpvAudioPlayer> makePlayer()
    {
        MpvCore::Options options;
        options.audioOutput = QStringLiteral("null");
        return std::make_unique<MpvAudioPlayer>(options);
    }

private Q_SLOTS:
    void initTestCase()
    {
        if (ffmpegProgram().isEmpty())
            QSKIP("ffmpeg is not installed");
        m_folder = makeTestFolder(QStringLiteral("audio"));
        QString error;
        // Each clip is 1.5 s long, which playsToTheEnd checks as a duration of about 1500 ms.
        for (const QString &name : {QStringLiteral("tone.mp3"), QStringLiteral("tone.m4a"), QStringLiteral("tone.wav")})
            QVERIFY2(makeAudioClip(clip(name), 1.5, &error), qPrintable(error));
        // Files that are not playable.
        QFile::copy(clip(QStringLiteral("tone.mp3")), clip(QStringLiteral("truncated.mp3")));
        // The copy is cut down to its first 200 bytes.
        QFile truncated(clip(QStringLiteral("truncated.mp3")));
        QVERIFY(truncated.resize(200));
        // Opening for writing and closing straight away leaves a file of zero bytes.
        QFile zero(clip(QStringLiteral("zero.mp3")));
        QVERIFY(zero.open(QIODevice::WriteOnly));
        zero.close();
        // A text file given an audio extension, so the name alone would not reveal that it is
        // unplayable.
        QFile text(clip(QStringLiteral("renamed.m4a")));
        QVERIFY(text.open(QIODevice::WriteOnly));
        text.write("This is a text file, not a song.\n");
        text.close();
    }

    void playsToTheEnd_data()
    {
        QTest::addColumn<QString>("name");
        QTest::newRow("mp3") << QStringLiteral("tone.mp3");
        QTest::newRow("m4a") << QStringLiteral("tone.m4a");
        QTest::newRow("wav") << QStringLiteral("tone.wav");
    }

    void playsToTheEnd()
    {
        QFETCH(QString, name);
        auto player = makePlayer();
        QSignalSpy completed(player.get(), &AudioPlayer::playbackCompleted);
        QSignalSpy failed(player.get(), &AudioPlayer::failed);
        QSignalSpy durations(player.get(), &AudioPlayer::durationChanged);
        player->play(clip(name));
        QCOMPARE(player->state(), PlayerState::playing);
        // Waits up to 10 s for the natural end of the clip.
        QVERIFY(completed.wait(10000));
        QCOMPARE(failed.count(), 0);
        QCOMPARE(player->state(), PlayerState::completed);
        QVERIFY(!durations.isEmpty());
        // The reported duration has to fall within 150 ms of the clip's 1.5 s.
        QVERIFY2(qAbs(*player->duration() - 1500) < 150, qPrintable(QString::number(*player->duration())));
        // Stays at the end with its source; playing on starts it again.
        QCOMPARE(player->source(), clip(name));
        QSignalSpy positions(player.get(), &AudioPlayer::positionChanged);
        player->resume();
        QCOMPARE(player->state(), PlayerState::playing);
        // A position between 100 and 1400 ms shows that resume restarted the clip from its start
        // rather than staying at its end.
        QTRY_VERIFY(player->position().value_or(-1) > 100 && player->position().value_or(-1) < 1400);
        QVERIFY(completed.wait(10000));
    }

    void unplayableFilesFailAndStop_data()
    {
        QTest::addColumn<QString>("name");
        QTest::newRow("truncated") << QStringLiteral("truncated.mp3");
        QTest::newRow("zero bytes") << QStringLiteral("zero.mp3");
        QTest::newRow("text renamed to m4a") << QStringLiteral("renamed.m4a");
        // This file is never created.
        QTest::newRow("missing") << QStringLiteral("gone.mp3");
    }

    void unplayableFilesFailAndStop()
    {
        QFETCH(QString, name);
        auto player = makePlayer();
        QSignalSpy failed(player.get(), &AudioPlayer::failed);
        QSignalSpy completed(player.get(), &AudioPlayer::playbackCompleted);
        player->play(clip(name));
        QVERIFY(failed.wait(10000));
        // A failure leaves the player stopped and never counts as a completion.
        QCOMPARE(player->state(), PlayerState::stopped);
        QCOMPARE(completed.count(), 0);
        // The player is still usable.
        player->play(clip(QStringLiteral("tone.wav")));
        QVERIFY(completed.wait(10000));
    }

    // Each name holds shell or mpv command syntax; playing it must only ever open that exact file.
    void pathsAreNeverParsed_data()
    {
        QTest::addColumn<QString>("name");
        QTest::newRow("spaces and quotes") << QStringLiteral("it's a \"quoted\" song.mp3");
        QTest::newRow("dollar and semicolon") << QStringLiteral("$HOME; quit 1.mp3");
        QTest::newRow("newline") << QStringLiteral("first line\nloadfile x.mp3");
        QTest::newRow("non-Latin script") << QStringLiteral("музыка 音楽 موسيقى.mp3");
        QTest::newRow("looks like an option") << QStringLiteral("--ao=alsa,start=5.mp3");
    }

    void pathsAreNeverParsed()
    {
        QFETCH(QString, name);
        const QString path = clip(name);
        // Any copy from an earlier run is removed first, because QFile::copy refuses to overwrite
        // an existing file.
        QFile::remove(path);
        QVERIFY(QFile::copy(clip(QStringLiteral("tone.mp3")), path));
        auto player = makePlayer();
        QSignalSpy completed(player.get(), &AudioPlayer::playbackCompleted);
        QSignalSpy failed(player.get(), &AudioPlayer::failed);
        player->play(path);
        QVERIFY(completed.wait(10000));
        QCOMPARE(failed.count(), 0);
        // A known duration shows that the file itself was opened.
        QVERIFY(player->duration().has_value());
    }

    void pauseSeekStopAndResume()
    {
        auto player = makePlayer();
        QSignalSpy states(player.get(), &AudioPlayer::stateChanged);
        QSignalSpy seeked(player.get(), &AudioPlayer::seeked);
        player->play(clip(QStringLiteral("tone.wav")));
        // Pausing only once the position moves makes sure the seek acts on a loaded file.
        QTRY_VERIFY(player->position().value_or(0) > 0);
        player->pause();
        QCOMPARE(player->state(), PlayerState::paused);
        player->seek(1000);
        // seeked is emitted once, synchronously, during seek().
        QCOMPARE(seeked.count(), 1);
        QTRY_COMPARE(player->position().value_or(0), 1000);
        player->resume();
        QCOMPARE(player->state(), PlayerState::playing);
        player->stop();
        QCOMPARE(player->state(), PlayerState::stopped);
        // stop() resets the position to 0 but keeps the source, which resume() plays below.
        QCOMPARE(player->position().value_or(-1), 0);
        // A stopped player keeps its source and plays it anew.
        QSignalSpy completed(player.get(), &AudioPlayer::playbackCompleted);
        player->resume();
        QCOMPARE(player->state(), PlayerState::playing);
        QVERIFY(completed.wait(10000));
        // The first recorded state change is the move to playing.
        QCOMPARE(states.first().first().value<PlayerState>(), PlayerState::playing);
    }

    void startsWhereItIsTold()
    {
        auto player = makePlayer();
        // The second argument is a start position in ms, and up to 50 ms before it is accepted.
        player->play(clip(QStringLiteral("tone.mp3")), 1000);
        QTRY_VERIFY(player->position().has_value());
        QVERIFY2(*player->position() >= 950, qPrintable(QString::number(*player->position())));
    }

    void volume()
    {
        auto player = makePlayer();
        QSignalSpy changed(player.get(), &AudioPlayer::volumeChanged);
        player->setVolume(0.25);
        QCOMPARE(player->volume(), 0.25);
        player->setVolume(3.0);
        // 3.0 is clamped to 1.0. Both calls emit volumeChanged because each one changes the value.
        QCOMPARE(player->volume(), 1.0);
        QCOMPARE(changed.count(), 2);
    }

    void withoutAnAudioDeviceItPlaysSilently()
    {
        // No JACK server runs here: the output cannot open, the player goes on without sound
        // and says so once.
        MpvCore::Options options;
        options.audioOutput = QStringLiteral("jack");
        MpvAudioPlayer player(options);
        // ignoreMessage also makes the test fail if this warning is never printed.
        QTest::ignoreMessage(QtWarningMsg, "No audio device could be opened: media plays without sound (ao=null)");
        QSignalSpy completed(&player, &AudioPlayer::playbackCompleted);
        QSignalSpy failed(&player, &AudioPlayer::failed);
        player.play(clip(QStringLiteral("tone.m4a")));
        QVERIFY(completed.wait(10000));
        QCOMPARE(failed.count(), 0);
        // After the output failed, the core fell back to null audio and the file still completed.
        QVERIFY(player.core()->hasNullAudio());
        // The second file needs no second try and no second word.
        player.play(clip(QStringLiteral("tone.wav")));
        QVERIFY(completed.wait(10000));
        // Nor does the core started after a release.
        player.release();
        // release() drops the core; the next play() creates a new one.
        QVERIFY(!player.core());
        player.play(clip(QStringLiteral("tone.mp3")));
        // The new core starts on null audio straight away.
        QVERIFY(player.core()->hasNullAudio());
        QVERIFY(completed.wait(10000));
        QCOMPARE(failed.count(), 0);
    }

    void aNewSourceIsNotEndedByTheOldOne()
    {
        // The end of the first source, reported late, must not count for the second.
        auto player = makePlayer();
        QSignalSpy completed(player.get(), &AudioPlayer::playbackCompleted);
        player->play(clip(QStringLiteral("tone.wav")));
        QVERIFY(completed.wait(10000));
        player->play(clip(QStringLiteral("tone.mp3")));
        QCOMPARE(player->state(), PlayerState::playing);
        // The 200 ms wait gives a late end report from the first file time to arrive.
        QTest::qWait(200);
        QCOMPARE(completed.count(), 1);
        QCOMPARE(player->state(), PlayerState::playing);
        QVERIFY(completed.wait(10000));
    }
};

LUMORA_TEST_MAIN(MpvAudioPlayerTest)
#include "MpvAudioPlayerTest.moc"
