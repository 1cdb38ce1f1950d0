// SPDX-License-Identifier: GPL-3.0-or-later
#include "MediaFixtures.h"
#include "PictureChecks.h"
#include "TestEnvironment.h"
#include "XvfbDesktop.h"
#include "data/LibraryStore.h"
#include "player/AdaptiveVideoControls.h"
#include "player/MusicPlayerProvider.h"
#include "player/VideoFrame.h"
#include "player/VideoPlayerProvider.h"
#include "player/mpv/MpvAudioPlayer.h"
#include "player/mpv/MpvLibrary.h"
#include "player/mpv/MpvVideoEngine.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QImage>
#include <QSignalSpy>

// The video drawn through libmpv's render API into one surface that moves between views of
// one window, on a private desktop (Xvfb with Mesa and a window manager).
class VideoFrameXvfbTest : public QObject
{
    Q_OBJECT
    QString m_media;
    std::unique_ptr<LibraryStore> m_store;
    std::unique_ptr<MusicPlayerProvider> m_music;
    std::unique_ptr<VideoPlayerProvider> m_video;
    qint64 m_folder = 0;
    qint64 m_clip = 0;

    // Holds only because every provider here is built by makePlayers with a factory that returns
    // an MpvVideoEngine; m_video must already exist.
    MpvVideoEngine &engine() { return static_cast<MpvVideoEngine &>(m_video->engine()); }
    // Players whose video is drawn by `renderer` ("opengl" or "software").
    // Each test runs with both of the engine's ways of drawing.
    static void addRendererRows()
    {
        // One data row per drawing path; each test fetches the "renderer" column and passes it to
        // makePlayers.
        QTest::addColumn<QString>("renderer");
        QTest::newRow("OpenGL") << QStringLiteral("opengl");
        QTest::newRow("software") << QStringLiteral("software");
    }

    void makePlayers(const QString &renderer)
    {
        // The video provider is built on *m_music, so it is released first and never outlives the
        // music provider it was handed.
        m_video.reset();
        m_music.reset();
        MpvCore::Options audio;
        // A null audio output lets the music player run on a machine with no sound device.
        audio.audioOutput = QStringLiteral("null");
        m_music = std::make_unique<MusicPlayerProvider>(*m_store, std::make_unique<MpvAudioPlayer>(audio));
        // The factory captures the row's renderer by value; it runs when the provider makes its
        // engine, so that engine draws the way this row asks.
        m_video = std::make_unique<VideoPlayerProvider>(*m_store, *m_music, [renderer] {
            MpvCore::Options options;
            options.audioOutput = QStringLiteral("null");
            // "libmpv" as the video output leaves the drawing to the application through the
            // render API, into the VideoFrame's surface.
            options.videoOutput = QStringLiteral("libmpv");
            options.videoRenderer = renderer;
            return std::make_unique<MpvVideoEngine>(options);
        });
    }
    QString mpvProperty(const char *name)
    {
        // The string is allocated by libmpv, so it goes back through the same library's free; the
        // QString made from it holds its own copy.
        char *value = mpv().getPropertyString(engine().core()->handle(), name);
        const QString text = QString::fromUtf8(value);
        mpv().free(value);
        return text;
    }

private Q_SLOTS:
    void initTestCase()
    {
        // Skipping in initTestCase skips every test of the class, which all need an X display.
        if (QGuiApplication::platformName() != QLatin1String("xcb"))
            QSKIP("Xvfb is not available");
        if (ffmpegProgram().isEmpty())
            QSKIP("ffmpeg is not installed");
        m_media = makeTestFolder(QStringLiteral("media"));
        // The clip is written by ffmpeg, which is why a missing ffmpeg skipped the case above.
        QVERIFY(makeSmallVideoClip(m_media + QStringLiteral("/clip.mp4"), 20));
        m_store = LibraryStore::open(makeTestFolder(QStringLiteral("store")));
        // The folder is added before the file so that its id, filled in by the store, can be given
        // to addFile.
        YdlFolder folder(QStringLiteral("assets/svg/ic_folder.svg"), QStringLiteral("Clips"), qint64(YdlFolderType::defaultFolder));
        m_store->addFolder(folder);
        m_folder = folder.id;
        // Status 3 is the finished state, the one the video playlist keeps.
        YdlFile clip(QStringLiteral("mp4"), m_media + QStringLiteral("/clip.mp4"), 100, 3, QStringLiteral("clip"),
                     QStringLiteral("1-1-2025"), QStringLiteral("https://x"), {});
        m_store->addFile(clip, {m_folder});
        m_clip = clip.id;
        // A first set of players exists even for tests without a data row, such as
        // controlsHideWhenThePointerRests.
        makePlayers(QStringLiteral("software"));
    }

    void cleanupTestCase()
    {
        // Released in the reverse of the order they depend on each other: video, music, then the
        // store.
        m_video.reset();
        m_music.reset();
        m_store.reset();
    }

    void drawsAndMovesBetweenViewsWithoutStopping_data()
    {
        addRendererRows();
    }
    void drawsAndMovesBetweenViewsWithoutStopping()
    {
        QFETCH(QString, renderer);
        // Fresh players per row, so the engine made for this row uses the renderer just fetched.
        makePlayers(renderer);
        QWidget window;
        window.resize(900, 400);
        auto *row = new QHBoxLayout(&window);
        auto *left = new QWidget(&window);
        auto *right = new QWidget(&window);
        (new QHBoxLayout(left))->addWidget(new VideoFrame(*m_video, left));
        (new QHBoxLayout(right))->addWidget(new VideoFrame(*m_video, right));
        row->addWidget(left);
        row->addWidget(right);
        auto *first = left->findChild<VideoFrame *>();
        auto *second = right->findChild<VideoFrame *>();
        // With the right view hidden, only the first VideoFrame is shown, and it must be the one
        // holding the surface.
        right->hide();
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        QVERIFY(first->holdsSurface());
        // The spy starts before the engine can draw, so the render context made now is counted;
        // later counts must stay equal to it.
        QSignalSpy ready(&engine(), &MpvVideoEngine::drawingReady);
        QTRY_VERIFY(engine().canDraw());
        // Fails if the engine fell back to another renderer than the one the row asked for.
        QCOMPARE(engine().renderer(), renderer);

        // The playlist waits for a surface that can draw, then plays.
        m_video->playingVideo(m_clip, m_folder);
        // More than 20 frames within 20 s shows playback is really running and drawn.
        QTRY_VERIFY_WITH_TIMEOUT(engine().framesDrawn() > 20, 20000);
        QCOMPARE(mpvProperty("vo-configured"), QStringLiteral("yes"));
        // A blank or black surface would fail this: at least 30% of the grabbed view must be lit.
        QTRY_VERIFY(litShare(first->grab().toImage()) > 0.3);
        const int contexts = ready.count();

        // Into the other view: the same playback goes on, drawn there.
        const qint64 before = engine().position().value_or(0);
        const quint64 drawn = engine().framesDrawn();
        // Hiding the left view before showing the right moves the one surface across; the asserts
        // below check that exactly one view holds it.
        left->hide();
        right->show();
        QVERIFY(second->holdsSurface());
        QVERIFY(!first->holdsSurface());
        QTRY_VERIFY_WITH_TIMEOUT(engine().framesDrawn() > drawn + 20, 20000);
        QVERIFY(engine().position().value_or(0) > before);
        // An unchanged count of drawingReady means the move reused the render context instead of
        // making a new one.
        QCOMPARE(ready.count(), contexts); // the render context was kept
        QCOMPARE(mpvProperty("vo-configured"), QStringLiteral("yes"));
        QTRY_VERIFY(litShare(second->grab().toImage()) > 0.3);

        // Full screen over the whole window, and back where it was.
        second->setFullScreen(true);
        // Full screen reparents the frame onto the top-level window and stretches it over the
        // whole window rect.
        QCOMPARE(second->parentWidget(), &window);
        QTRY_COMPARE(second->geometry(), window.rect());
        QVERIFY(window.windowState() & Qt::WindowFullScreen);
        const quint64 drawnFull = engine().framesDrawn();
        QTRY_VERIFY_WITH_TIMEOUT(engine().framesDrawn() > drawnFull + 20, 20000);
        // Escape must undo all three: the full-screen state, the parent and the window state,
        // while keeping the surface and the context.
        QTest::keyClick(second, Qt::Key_Escape);
        QVERIFY(!second->isFullScreen());
        QCOMPARE(second->parentWidget(), right);
        QVERIFY(!(window.windowState() & Qt::WindowFullScreen));
        QVERIFY(second->holdsSurface());
        QCOMPARE(ready.count(), contexts);
        QCOMPARE(mpvProperty("vo-configured"), QStringLiteral("yes"));

        // F11 and a double click on the picture toggle it too.
        QTest::keyClick(second, Qt::Key_F11);
        QVERIFY(second->isFullScreen());
        // The double click goes to the window handle at the frame's centre mapped into window
        // coordinates, as a real click would arrive.
        QTest::mouseDClick(window.windowHandle(), Qt::LeftButton, {}, second->mapTo(&window, second->rect().center()));
        QVERIFY(!second->isFullScreen());
        // Stopped so the next data row starts with an idle engine.
        m_video->stopPlayingVideo();
    }

    void keepsDrawingWhileTheWindowIsMinimised_data()
    {
        addRendererRows();
    }
    void keepsDrawingWhileTheWindowIsMinimised()
    {
        QFETCH(QString, renderer);
        // A fresh engine for this row's renderer, as in the test above.
        makePlayers(renderer);
        QWidget window;
        window.resize(640, 360);
        auto *frame = new VideoFrame(*m_video, &window);
        (new QHBoxLayout(&window))->addWidget(frame);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        QTRY_VERIFY(engine().canDraw());
        m_video->playingVideo(m_clip, m_folder);
        QTRY_VERIFY_WITH_TIMEOUT(engine().framesDrawn() > 10, 20000);

        // Nothing shows the picture: each frame mpv announces is drawn all the same, so that
        // playback keeps its pace.
        window.showMinimized();
        // Waits until the window is really unexposed, so the frame count is taken only once
        // nothing is on screen.
        QTRY_VERIFY(!window.windowHandle()->isExposed());
        const quint64 drawn = engine().framesDrawn();
        const qint64 position = engine().position().value_or(0);
        QTRY_VERIFY_WITH_TIMEOUT(engine().framesDrawn() > drawn + 25, 20000);
        QVERIFY(engine().position().value_or(0) > position);

        // Shown again: drawn on screen.
        window.showNormal();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        const quint64 drawnAgain = engine().framesDrawn();
        QTRY_VERIFY_WITH_TIMEOUT(engine().framesDrawn() > drawnAgain + 10, 20000);
        // After the window is shown again, the frame must show the picture once more, not only
        // count frames.
        QTRY_VERIFY(litShare(frame->grab().toImage()) > 0.3);
        m_video->stopPlayingVideo();
    }

    void controlsHideWhenThePointerRests()
    {
        QWidget window;
        window.resize(640, 360);
        auto *frame = new VideoFrame(*m_video, &window);
        (new QHBoxLayout(&window))->addWidget(frame);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        AdaptiveVideoControls *controls = frame->controls();
        QVERIFY(controls->isVisible());
        // A 100 ms interval keeps the QTRY waits short; wake restarts the timer with it.
        controls->hideTimer().setInterval(100);
        controls->wake();
        QTRY_VERIFY(!controls->isVisible());
        // Two moves to different points, so the frame sees real pointer motion and wakes the
        // controls.
        QTest::mouseMove(frame, QPoint(100, 100));
        QTest::mouseMove(frame, QPoint(120, 110));
        QTRY_VERIFY(controls->isVisible());
        // Shown by the motion, then hidden again once the pointer stays still for the interval.
        QTRY_VERIFY(!controls->isVisible());
    }
};

// Runs the test under the private desktop described in the class comment.
LUMORA_XVFB_DESKTOP_TEST_MAIN(VideoFrameXvfbTest)
#include "VideoFrameXvfbTest.moc"
