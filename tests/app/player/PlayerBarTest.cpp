// SPDX-License-Identifier: GPL-3.0-or-later
#include "LocalMediaServer.h"
#include "MediaFixtures.h"
#include "PictureChecks.h"
#include "WidgetTestMain.h"
#include "base/AppTheme.h"
#include "data/LibraryStore.h"
#include "net/HttpClient.h"
#include "player/CurrentTrack.h"
#include "player/ListTrack.h"
#include "player/MusicPlayerProvider.h"
#include "player/PlayerIconButton.h"
#include "player/PlayerTimeText.h"
#include "player/SeekBar.h"
#include "player/TrackThumbnail.h"
#include "player/mpv/MpvAudioPlayer.h"
#include "widgets/ThumbnailCache.h"

#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QSignalSpy>
#include <QSlider>

// The player bar and the playing list, driven as a user does, offscreen, against the real
// audio player without sound.
class PlayerBarTest : public QObject
{
    Q_OBJECT
    QString m_media;
    // Each test gets a new store in init(), which cleanup() drops, so records never carry over
    // from one test to the next.
    std::unique_ptr<LibraryStore> m_store;
    // The provider is built on *m_store, so cleanup() resets it before the store it was given.
    std::unique_ptr<MusicPlayerProvider> m_music;
    // Id of the "Mix" folder that init() creates; add() files every track into it, and every
    // play() call passes it as the playlist.
    qint64 m_folder = 0;
    // Its title is long enough to be cut short in a 1000 px wide bar; m_other has a short title
    // and uses the same audio file.
    qint64 m_song = 0;
    qint64 m_other = 0;

    // Records a wav entry for path in m_folder and returns its id. The metadata names two artists,
    // and the bar is expected to show only the first one in its artist tooltip.
    qint64 add(const QString &title, const QString &path)
    {
        YdlFile file(QStringLiteral("wav"), path, 100, 3, title, QStringLiteral("1-1-2025"), QStringLiteral("https://x"), {});
        // The title goes into the JSON through %1 without escaping, so the titles passed in here
        // contain no quotes or backslashes.
        file.setMetaData(QStringLiteral(R"({"title": "%1", "artists": ["First artist", "Second"]})").arg(title));
        m_store->addFile(file, {m_folder});
        // The id is read only after addFile has run, and the tests use it as the key for play().
        return file.id;
    }

    // This is the Highlight colour of the palette that initTestCase() sets. Buttons that are
    // switched on are expected to draw their icon in it.
    QColor accent() const { return QApplication::palette().color(QPalette::Highlight); }

private Q_SLOTS:
    void initTestCase()
    {
        // The palette is set before any widget exists, so the Highlight and PlaceholderText
        // colours that the tests compare against come from the light theme.
        QApplication::setPalette(AppTheme::lightTheme().palette);
        // The audio clip is made with ffmpeg, so when ffmpeg is missing, skipping here skips every
        // test in the class.
        if (ffmpegProgram().isEmpty())
            QSKIP("ffmpeg is not installed");
        m_media = makeTestFolder(QStringLiteral("media"));
        // A 3.5 s clip is long enough to reach a position of 0:00:01 and shows its duration as
        // 0:00:03. It also ends well inside the 10 s wait for the stop.
        QVERIFY(makeAudioClip(m_media + QStringLiteral("/song.wav"), 3.5));
    }

    void init()
    {
        // The store gets a new folder on each run, so the ids and file lists start empty in every
        // test.
        m_store = LibraryStore::open(makeTestFolder(QStringLiteral("store")));
        YdlFolder folder(QStringLiteral("assets/svg/ic_folder.svg"), QStringLiteral("Mix"), qint64(YdlFolderType::defaultFolder));
        m_store->addFolder(folder);
        m_folder = folder.id;
        m_song = add(QStringLiteral("A song with a title long enough to be cut short in the bar"), m_media + QStringLiteral("/song.wav"));
        m_other = add(QStringLiteral("Other"), m_media + QStringLiteral("/song.wav"));
        MpvCore::Options options;
        // With the "null" audio output, mpv decodes and reports positions without using any sound
        // device.
        options.audioOutput = QStringLiteral("null");
        // The provider gets the audio player by unique_ptr, so it owns it and destroys it in
        // cleanup().
        m_music = std::make_unique<MusicPlayerProvider>(*m_store, std::make_unique<MpvAudioPlayer>(options));
    }

    void cleanup()
    {
        m_music.reset();
        m_store.reset();
    }

    void timeTexts_data()
    {
        QTest::addColumn<qint64>("milliseconds");
        QTest::addColumn<QString>("text");
        // 187 400 ms is 187.4 s, which is 3 min 7 s plus 0.4 s. The extra fraction is dropped, not
        // rounded.
        QTest::newRow("three minutes seven") << qint64(187'400) << QStringLiteral("0:03:07");
        // 3 725 700 ms is 3600 + 120 + 5.7 s. The 0.7 s is cut off and gives 1:02:05, not 1:02:06.
        QTest::newRow("an hour, two minutes, 5.7 seconds") << qint64(3'725'700) << QStringLiteral("1:02:05");
        QTest::newRow("zero") << qint64(0) << QStringLiteral("0:00:00");
        // 36 061 000 ms is 10 h + 60 s + 1 s, so the hour field widens to two digits while minutes
        // and seconds stay at two.
        QTest::newRow("more than ten hours") << qint64(36'061'000) << QStringLiteral("10:01:01");
    }

    void timeTexts()
    {
        QFETCH(qint64, milliseconds);
        QFETCH(QString, text);
        QCOMPARE(playerTimeText(milliseconds), text);
        // With no value the text is empty, which is what the labels show before any track is
        // loaded.
        QCOMPARE(playerTimeText(std::nullopt), QString());
    }

    void showsTheTrackAndItsTimes()
    {
        QWidget window;
        window.resize(1000, 600);
        // The bar is built with no thumbnail cache, so this test does not use artwork.
        auto *bar = new CurrentTrack(*m_music, nullptr, &window);
        bar->setGeometry(0, 520, 1000, 80);
        window.show();
        QCOMPARE(bar->positionLabel()->text(), QString());
        QCOMPARE(bar->durationLabel()->text(), QString());
        // The seek bar stays disabled until a track is playing.
        QVERIFY(!bar->seekBar()->isEnabled());

        m_music->play(m_song, m_folder);
        // The shown title is elided and ends in the ellipsis character, while the tooltip keeps
        // the full text.
        QVERIFY(bar->titleLabel()->text().endsWith(QStringLiteral("…")));
        QCOMPARE(bar->titleLabel()->toolTip(), QStringLiteral("A song with a title long enough to be cut short in the bar"));
        QCOMPARE(bar->artistLabel()->toolTip(), QStringLiteral("First artist"));
        // The duration only becomes known once mpv has loaded the file on its own schedule, so the
        // check waits for it.
        QTRY_COMPARE(bar->durationLabel()->text(), QStringLiteral("0:00:03"));
        QTRY_COMPARE(bar->positionLabel()->text(), QStringLiteral("0:00:01"));
        // At 1 s of a 3.5 s clip, the fraction is about 0.29, which is above 0.2.
        QVERIFY(bar->seekBar()->fraction() > 0.2);
        QCOMPARE(bar->playPauseButton()->asset(), QStringLiteral("assets/svg/ic_pause.svg"));
        QCOMPARE(bar->playPauseButton()->iconColor(), accent());
        QCOMPARE(bar->playPauseButton()->accessibleName(), QStringLiteral("Pause"));

        // Play/pause by the button and by the space bar (on release).
        bar->playPauseButton()->click();
        // Pausing takes effect right away, so this is checked without waiting.
        QCOMPARE(m_music->playerState(), PlayerState::paused);
        QCOMPARE(bar->playPauseButton()->asset(), QStringLiteral("assets/svg/ic_play.svg"));
        // The bar needs focus for the key events below to reach it.
        bar->setFocus();
        QTest::keyPress(bar, Qt::Key_Space);
        // Pressing the space bar alone changes nothing; play/pause toggles only on release.
        QCOMPARE(m_music->playerState(), PlayerState::paused);
        QTest::keyRelease(bar, Qt::Key_Space);
        QCOMPARE(m_music->playerState(), PlayerState::playing);

        // At the end of the last track (no repeat) the bar stays, stopped at the start.
        QTRY_VERIFY_WITH_TIMEOUT(m_music->playerState() == PlayerState::stopped, 10000);
        // The bar's own copy of the state agrees with the provider's.
        QCOMPARE(bar->localState(), PlayerState::stopped);
        // After the stop, the seek bar is back at the start.
        QCOMPARE(bar->seekBar()->fraction(), 0.0);
        QCOMPARE(bar->playPauseButton()->asset(), QStringLiteral("assets/svg/ic_play.svg"));
    }

    void showsTheTracksArtworkFromTheThumbnailCache()
    {
        LocalMediaServer server;
        // The local server hands out the JPEG by URL, so the cache downloads it the same way it
        // would fetch remote artwork.
        QVERIFY(server.start());
        const QByteArray jpeg = solidJpeg(QColor(30, 160, 40));
        server.addBytes(QStringLiteral("/art.jpg"), jpeg, "image/jpeg");
        YdlFile withArt(QStringLiteral("wav"), m_media + QStringLiteral("/song.wav"), 100, 3, QStringLiteral("Art"),
                        QStringLiteral("1-1-2025"), QStringLiteral("https://x"), {});
        withArt.setMetaData(QStringLiteral(R"({"title": "Art", "thumbnail": "%1"})")
                                .arg(server.url(QStringLiteral("/art.jpg")).toString()));
        m_store->addFile(withArt, {m_folder});
        HttpClient http;
        // The cache writes into its own test folder and is shared with the bar by shared_ptr.
        auto thumbnails = std::make_shared<ThumbnailCache>(http, makeTestFolder(QStringLiteral("thumbnails")));

        QWidget window;
        window.resize(1000, 600);
        auto *bar = new CurrentTrack(*m_music, thumbnails, &window);
        bar->setGeometry(0, 520, 1000, 80);
        window.show();
        m_music->play(withArt.id, m_folder);
        // The picture arrives after an asynchronous download, so the check waits for it.
        QTRY_VERIFY(!bar->thumbnail()->picture().isNull());
        // On screen, in the box beside the title.
        const QImage shown = bar->thumbnail()->grab().toImage();
        // The tolerances on the centre pixel (green within 12 of 160, red below 50) allow for JPEG
        // loss and scaling. QVERIFY2 prints the colour it got if the check fails.
        const QColor middle = shown.pixelColor(shown.rect().center());
        QVERIFY2(qAbs(middle.green() - 160) < 12 && middle.red() < 50, qPrintable(middle.name()));

        // A track without artwork: an empty box.
        m_music->play(m_other, m_folder);
        // This track has no "thumbnail" entry, and the old picture is cleared as soon as it plays,
        // so no wait is needed.
        QVERIFY(bar->thumbnail()->picture().isNull());
    }

    void modesShowTheirColours()
    {
        QWidget window;
        auto *bar = new CurrentTrack(*m_music, nullptr, &window);
        window.show();
        // Controls that are switched off draw their icon in the PlaceholderText colour.
        const QColor grey = QApplication::palette().color(QPalette::PlaceholderText);
        QCOMPARE(bar->loopButton()->iconColor(), grey);
        QVERIFY(!bar->loopOneMark()->isVisible());
        // The loop button cycles through three states: the first click repeats one track (accent
        // colour plus the "1" mark), the second keeps the accent without the mark, and the third
        // turns looping off with loopType 0.
        bar->loopButton()->click();
        QCOMPARE(bar->loopButton()->iconColor(), accent());
        QVERIFY(bar->loopOneMark()->isVisible());
        QCOMPARE(bar->loopOneMark()->text(), QStringLiteral("1"));
        bar->loopButton()->click();
        QCOMPARE(bar->loopButton()->iconColor(), accent());
        QVERIFY(!bar->loopOneMark()->isVisible());
        bar->loopButton()->click();
        QCOMPARE(bar->loopButton()->iconColor(), grey);
        QCOMPARE(m_music->loopType(), 0);

        QCOMPARE(bar->shuffleButton()->iconColor(), grey);
        bar->shuffleButton()->click();
        QVERIFY(m_music->isShuffle());
        QCOMPARE(bar->shuffleButton()->iconColor(), accent());

        // This button flips the provider's show-list flag both ways.
        bar->playingListButton()->click();
        QVERIFY(m_music->isShowTrackList());
        QCOMPARE(bar->playingListButton()->iconColor(), accent());
        bar->playingListButton()->click();
        QVERIFY(!m_music->isShowTrackList());
    }

    void volumeAndMute()
    {
        QWidget window;
        auto *bar = new CurrentTrack(*m_music, nullptr, &window);
        window.show();
        // The slider runs from 0 to 100 and the volume from 0 to 1, so 40 maps to 0.4.
        bar->volumeSlider()->setValue(40);
        QCOMPARE(m_music->player().volume(), 0.4);
        bar->volumeButton()->click();
        QCOMPARE(m_music->player().volume(), 0.0);
        QCOMPARE(bar->volumeSlider()->value(), 0);
        QCOMPARE(bar->volumeButton()->asset(), QStringLiteral("assets/svg/ic_volume_mute.svg"));
        // Back to full, not to the volume before muting.
        bar->volumeButton()->click();
        // Unmuting goes to 1.0, even though the slider was at 40 before muting.
        QCOMPARE(m_music->player().volume(), 1.0);
        QCOMPARE(bar->volumeSlider()->value(), 100);
    }

    void draggingTheSeekBarPausesSeeksAndResumes()
    {
        QWidget window;
        window.resize(1000, 600);
        auto *bar = new CurrentTrack(*m_music, nullptr, &window);
        bar->setGeometry(0, 520, 1000, 80);
        window.show();
        m_music->play(m_song, m_folder);
        // The seek bar becomes enabled once the duration is known, and only then can it be
        // dragged.
        QTRY_VERIFY(bar->seekBar()->isEnabled());
        SeekBar *seek = bar->seekBar();
        const int y = seek->height() / 2;
        // Pressing on the seek bar pauses playback straight away.
        QTest::mousePress(seek, Qt::LeftButton, {}, QPoint(seek->width() / 4, y));
        QCOMPARE(m_music->playerState(), PlayerState::paused);
        QTest::mouseMove(seek, QPoint(seek->width() * 3 / 4, y));
        // The seek happens during the drag, before the release. Three quarters of 3.5 s is about
        // 2625 ms, so the check for more than 2300 leaves room for slack.
        QTRY_VERIFY(m_music->player().position().value_or(0) > 2300);
        QTest::mouseRelease(seek, Qt::LeftButton, {}, QPoint(seek->width() * 3 / 4, y));
        // Releasing the mouse resumes playback.
        QCOMPARE(m_music->playerState(), PlayerState::playing);
    }

    void closeRemovesTheTrackAndShutsTheList()
    {
        QWidget window;
        window.resize(1000, 600);
        auto *bar = new CurrentTrack(*m_music, nullptr, &window);
        auto *list = new ListTrack(*m_music, &window);
        window.show();
        m_music->play(m_other, m_folder);
        bar->playingListButton()->click();
        // The open panel is the window height minus 235, so 600 gives 365. It slides open, so the
        // check waits.
        QTRY_COMPARE(list->panelHeight(), 600 - 235);
        QVERIFY(list->isVisible());
        // The panel sits 10 px in from the right (x = 1000 − 10 − 400 = 590) and its bottom is 90
        // px above the window's bottom (y = 600 − 90 − 365 = 145).
        QCOMPARE(list->geometry(), QRect(1000 - 10 - 400, 600 - 90 - 365, 400, 365));
        QCOMPARE(list->headerLabel()->text(), QStringLiteral("PLAYING NOW"));
        // The window grows: the open panel follows.
        window.resize(1100, 700);
        // After the resize, 700 − 235 gives 465.
        QTRY_COMPARE(list->panelHeight(), 700 - 235);

        bar->closeButton()->click();
        // Closing the bar sets the current file id to 0, closes the list and stops playback, all
        // at once.
        QCOMPARE(m_music->currentFileId(), 0);
        QVERIFY(!m_music->isShowTrackList());
        QCOMPARE(m_music->playerState(), PlayerState::stopped);
        // The panel slides to a height of 0 and is then hidden.
        QTRY_COMPARE(list->panelHeight(), 0);
        QVERIFY(!list->isVisible());
    }

    void theCollapseButtonClosesTheList()
    {
        QWidget window;
        window.resize(1000, 600);
        // There is no bar here; the list is opened by calling the provider directly.
        auto *list = new ListTrack(*m_music, &window);
        window.show();
        m_music->toggleShowTrackList();
        QTRY_COMPARE(list->panelHeight(), 365);
        // The collapse button clears the provider's flag at once, but the panel hides only after
        // it has slid shut.
        list->collapseButton()->click();
        QVERIFY(!m_music->isShowTrackList());
        QTRY_VERIFY(!list->isVisible());
    }

    void aTrackThatCannotPlayIsShownSo()
    {
        const QString path = m_media + QStringLiteral("/gone.wav");
        // The record is added while the file exists and the file is removed afterwards, leaving a
        // track whose file is gone.
        QFile::copy(m_media + QStringLiteral("/song.wav"), path);
        const qint64 gone = add(QStringLiteral("Gone"), path);
        QFile::remove(path);
        // This file exists under a .wav name but contains text, so mpv cannot decode it.
        QFile text(m_media + QStringLiteral("/text.wav"));
        QVERIFY(text.open(QIODevice::WriteOnly));
        text.write("not a song");
        text.close();
        const qint64 broken = add(QStringLiteral("Broken"), m_media + QStringLiteral("/text.wav"));

        QWidget window;
        window.resize(1000, 600);
        auto *bar = new CurrentTrack(*m_music, nullptr, &window);
        bar->setGeometry(0, 520, 1000, 80);
        window.show();
        // wait() returns true once playbackFailed is emitted within the 10 s.
        QSignalSpy failed(m_music.get(), &MusicPlayerProvider::playbackFailed);
        m_music->play(gone, m_folder);
        QVERIFY(failed.wait(10000));
        // The error text takes the place of the artist in the tooltip.
        QCOMPARE(bar->artistLabel()->toolTip(), QStringLiteral("File does not exist"));
        QCOMPARE(bar->playPauseButton()->asset(), QStringLiteral("assets/svg/ic_play.svg"));
        // After a failure the play button stays enabled and shows the play icon.
        QVERIFY(bar->playPauseButton()->isEnabled());
        m_music->play(broken, m_folder);
        QVERIFY(failed.wait(10000));
        QCOMPARE(bar->artistLabel()->toolTip(), QStringLiteral("Can't resolve media source"));
        // The next good track clears it.
        m_music->play(m_song, m_folder);
        // Starting a good track restores the artist tooltip without waiting, while the pause icon
        // only appears once playback has begun.
        QCOMPARE(bar->artistLabel()->toolTip(), QStringLiteral("First artist"));
        QTRY_COMPARE(bar->playPauseButton()->asset(), QStringLiteral("assets/svg/ic_pause.svg"));
    }

    void focusFollowsThePointer()
    {
        QWidget window;
        window.resize(1000, 600);
        // A second widget that can take focus away from the bar.
        auto *other = new QLineEdit(&window);
        auto *bar = new CurrentTrack(*m_music, nullptr, &window);
        bar->setGeometry(0, 520, 1000, 80);
        window.show();
        // The bar takes focus on its own once it is shown.
        QTRY_VERIFY(bar->hasFocus());
        other->setFocus();
        QVERIFY(!bar->hasFocus());
        // Moving the pointer over the bar, with no click, brings focus back to it.
        QTest::mouseMove(bar, QPoint(500, 5));
        QTRY_VERIFY(bar->hasFocus());
    }
};

LUMORA_WIDGET_TEST_MAIN(PlayerBarTest)
#include "PlayerBarTest.moc"
