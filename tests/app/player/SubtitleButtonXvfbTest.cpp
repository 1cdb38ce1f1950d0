// SPDX-License-Identifier: GPL-3.0-or-later
// Subtitles in the video player, drawn by libmpv on a private desktop: a track embedded in the
// media and a SubRip file beside it are both shown, and the controls' subtitle button (mouse,
// keyboard, the C key) turns mpv's sub-visibility off and on.
#include "MediaFixtures.h"
#include "TestEnvironment.h"
#include "XvfbDesktop.h"
#include "base/Localization.h"
#include "data/LibraryStore.h"
#include "player/AdaptiveVideoControls.h"
#include "player/MusicPlayerProvider.h"
#include "player/PlayerIconButton.h"
#include "player/VideoFrame.h"
#include "player/VideoPlayerProvider.h"
#include "player/mpv/MpvAudioPlayer.h"
#include "player/mpv/MpvLibrary.h"
#include "player/mpv/MpvVideoEngine.h"

#include <QApplication>
#include <QFile>
#include <QHBoxLayout>
#include <QProcess>

namespace {
// A SubRip file with one cue from 0 to 20 s and one line of text, used both beside a clip and as
// the source of the embedded track.
const QByteArray kSubRip = "1\n00:00:00,000 --> 00:00:20,000\nWords on the picture\n";

// True only if the file opens and every byte is written.
bool writeFile(const QString &path, const QByteArray &content)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(content) == content.size();
}
} // namespace

class SubtitleButtonXvfbTest : public QObject
{
    Q_OBJECT
    QString m_media;
    // Both providers take the store by reference, and the video provider also takes the music
    // provider, so cleanupTestCase resets them in the reverse order.
    std::unique_ptr<LibraryStore> m_store;
    std::unique_ptr<MusicPlayerProvider> m_music;
    std::unique_ptr<VideoPlayerProvider> m_video;
    qint64 m_folder = 0;
    // Record id for each media file name, as filled by addRecord.
    QHash<QString, qint64> m_records; // by file name

    MpvVideoEngine &engine() { return static_cast<MpvVideoEngine &>(m_video->engine()); }
    QString mpvProperty(const char *name)
    {
        // Reads the property as a string from mpv's handle, copies it into a QString, then frees
        // mpv's copy.
        char *value = mpv().getPropertyString(engine().core()->handle(), name);
        const QString text = QString::fromUtf8(value);
        mpv().free(value);
        return text;
    }
    void addRecord(const QString &name)
    {
        // The name also sets the title and the end of the URL, so the records differ.
        YdlFile clip(QStringLiteral("mp4"), m_media + QLatin1Char('/') + name, 100, 3, name,
                     QStringLiteral("1-1-2025"), QStringLiteral("https://x/") + name, {});
        // Filed only in the test folder.
        m_store->addFile(clip, {m_folder});
        m_records.insert(name, clip.id);
    }

private Q_SLOTS:
    void initTestCase()
    {
        if (QGuiApplication::platformName() != QLatin1String("xcb"))
            QSKIP("Xvfb is not available");
        if (ffmpegProgram().isEmpty())
            QSKIP("ffmpeg is not installed");
        m_media = makeTestFolder(QStringLiteral("media"));
        const QString plain = m_media + QStringLiteral("/beside.mp4");
        QVERIFY(makeSmallVideoClip(plain, 20));
        // Beside beside.mp4 with the same base name and an "en" part, this file is the external
        // subtitle the first row expects with language "en".
        QVERIFY(writeFile(m_media + QStringLiteral("/beside.en.srt"), kSubRip));
        QVERIFY(writeFile(m_media + QStringLiteral("/words.srt.in"), kSubRip));
        // ffmpeg muxes the plain clip with words.srt.in read as SubRip: both inputs mapped,
        // streams copied, the subtitle turned into mov_text for MP4 and tagged "deu"; execute
        // returns ffmpeg's exit code, and only 0 passes.
        const int made = QProcess::execute(
            ffmpegProgram(), {QStringLiteral("-v"), QStringLiteral("error"), QStringLiteral("-i"), plain,
                              QStringLiteral("-f"), QStringLiteral("srt"), QStringLiteral("-i"),
                              m_media + QStringLiteral("/words.srt.in"), QStringLiteral("-map"), QStringLiteral("0"),
                              QStringLiteral("-map"), QStringLiteral("1"), QStringLiteral("-c"), QStringLiteral("copy"),
                              QStringLiteral("-c:s"), QStringLiteral("mov_text"), QStringLiteral("-metadata:s:s:0"),
                              QStringLiteral("language=deu"), m_media + QStringLiteral("/embedded.mp4")});
        QCOMPARE(made, 0);
        m_store = LibraryStore::open(makeTestFolder(QStringLiteral("store")));
        YdlFolder folder(QStringLiteral("assets/svg/ic_folder.svg"), QStringLiteral("Clips"),
                         qint64(YdlFolderType::defaultFolder));
        m_store->addFolder(folder);
        m_folder = folder.id;
        addRecord(QStringLiteral("beside.mp4"));
        addRecord(QStringLiteral("embedded.mp4"));
        // Both providers play to mpv's null audio output, so no sound device is needed.
        MpvCore::Options audio;
        audio.audioOutput = QStringLiteral("null");
        m_music = std::make_unique<MusicPlayerProvider>(*m_store, std::make_unique<MpvAudioPlayer>(audio));
        // The factory builds the video engine to draw through libmpv's render API with the
        // software renderer, the one available under Xvfb.
        m_video = std::make_unique<VideoPlayerProvider>(*m_store, *m_music, [] {
            MpvCore::Options options;
            options.audioOutput = QStringLiteral("null");
            options.videoOutput = QStringLiteral("libmpv");
            options.videoRenderer = QStringLiteral("software");
            return std::make_unique<MpvVideoEngine>(options);
        });
    }

    void cleanupTestCase()
    {
        m_video.reset();
        m_music.reset();
        m_store.reset();
    }

    void buttonTurnsTheSubtitlesOffAndOn_data()
    {
        QTest::addColumn<QString>("file");
        QTest::addColumn<QString>("external");
        // external and language are the strings mpv reports for the chosen subtitle track: "yes"
        // or "no", and the language code.
        QTest::addColumn<QString>("language");
        QTest::newRow("a SubRip file beside the media") << QStringLiteral("beside.mp4") << QStringLiteral("yes")
                                                        << QStringLiteral("en");
        QTest::newRow("a track inside the media") << QStringLiteral("embedded.mp4") << QStringLiteral("no")
                                                  << QStringLiteral("deu");
    }
    void buttonTurnsTheSubtitlesOffAndOn()
    {
        QFETCH(QString, file);
        QFETCH(QString, external);
        QFETCH(QString, language);
        QWidget window;
        window.resize(640, 360);
        // The window owns the frame, so each row's frame is destroyed with the local window when
        // the row ends.
        auto *frame = new VideoFrame(*m_video, &window);
        (new QHBoxLayout(&window))->addWidget(frame);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        // The engine must be able to draw before playback starts.
        QTRY_VERIFY(engine().canDraw());
        m_video->playingVideo(m_records.value(file), m_folder);
        QTRY_VERIFY_WITH_TIMEOUT(engine().framesDrawn() > 5, 20000);

        // The subtitle is chosen and shown.
        QTRY_COMPARE(mpvProperty("current-tracks/sub/external"), external);
        QCOMPARE(mpvProperty("current-tracks/sub/lang"), language);
        QCOMPARE(mpvProperty("sub-visibility"), QStringLiteral("yes"));
        AdaptiveVideoControls *controls = frame->controls();
        // With the hide timer stopped, the controls stay shown for the button checks.
        controls->hideTimer().stop();
        PlayerIconButton *button = controls->subtitlesButton();
        QVERIFY(button->isVisible());
        QCOMPARE(button->accessibleName(), l10n().hideSubtitles());

        // A click hides them; the button now offers to show them.
        QTest::mouseClick(button, Qt::LeftButton);
        QTRY_COMPARE(mpvProperty("sub-visibility"), QStringLiteral("no"));
        QCOMPARE(button->accessibleName(), l10n().showSubtitles());
        QCOMPARE(button->asset(), QStringLiteral("assets/svg/ic_subtitles_off.svg"));
        // The track stays chosen while hidden.
        QCOMPARE(mpvProperty("current-tracks/sub/lang"), language);

        // From the keyboard: Space on the focused button, then C anywhere on the picture.
        button->setFocus(Qt::TabFocusReason);
        QTest::keyClick(button, Qt::Key_Space);
        QTRY_COMPARE(mpvProperty("sub-visibility"), QStringLiteral("yes"));
        QCOMPARE(button->accessibleName(), l10n().hideSubtitles());
        // C works on the frame once the frame has focus, and each press flips sub-visibility.
        frame->setFocus(Qt::OtherFocusReason);
        QTest::keyClick(frame, Qt::Key_C);
        QTRY_COMPARE(mpvProperty("sub-visibility"), QStringLiteral("no"));
        QTest::keyClick(frame, Qt::Key_C);
        QTRY_COMPARE(mpvProperty("sub-visibility"), QStringLiteral("yes"));
        // Stopping here lets the next row start with nothing playing.
        m_video->stopPlayingVideo();
    }
};

LUMORA_XVFB_DESKTOP_TEST_MAIN(SubtitleButtonXvfbTest)
#include "SubtitleButtonXvfbTest.moc"
