#include "MediaFixtures.h"
#include "PictureChecks.h"
#include "SilentPlayback.h"
#include "TestEnvironment.h"
#include "XvfbDisplay.h"
#include "data/LibraryStore.h"
#include "frame/AppServices.h"
#include "frame/LumoraApp.h"
#include "frame/MyHomePage.h"
#include "frame/Router.h"
#include "player/MiniSizeVideo.h"
#include "player/PlaybackStartup.h"
#include "player/PlayerIconButton.h"
#include "player/PlayerOverlays.h"
#include "player/VideoFrame.h"
#include "player/VideoPlayerProvider.h"
#include "player/VideoPlayerScreen.h"
#include "player/VideoPlayerView.h"
#include "player/mpv/MpvVideoEngine.h"
#include "registry/ServiceRegistry.h"

#include <QMainWindow>
#include <QSignalSpy>

// The home window with the players as the program starts them, under a private Xvfb with
// Mesa: the video screen draws the video, Back hands the same picture to the mini player
// over the pages without a new render context, expand takes it back.
class PlayerWindowXvfbTest : public QObject
{
    Q_OBJECT
    std::unique_ptr<ServiceRegistry> m_registry;
    std::unique_ptr<QMainWindow> m_window;
    std::unique_ptr<LumoraApp> m_app;
    qint64 m_folder = 0;
    qint64 m_clip = 0;

    VideoPlayerProvider &video() { return *m_registry->get<VideoPlayerProvider>(); }
    MpvVideoEngine &engine() { return static_cast<MpvVideoEngine &>(video().engine()); }
    PlayerOverlays &players() { return *m_app->home().players(); }
    VideoPlayerView *screen() const
    {
        auto *page = qobject_cast<VideoPlayerScreen *>(m_app->home().currentPage());
        return page ? page->view() : nullptr;
    }

private Q_SLOTS:
    void initTestCase()
    {
        if (QGuiApplication::platformName() != QLatin1String("xcb"))
            QSKIP("Xvfb is not available");
        if (ffmpegProgram().isEmpty())
            QSKIP("ffmpeg is not installed");
        const QString media = makeTestFolder(QStringLiteral("media"));
        QVERIFY(makeSmallVideoClip(media + QStringLiteral("/clip one.mp4"), 30));
        useFreshAppPaths();
        m_registry = std::make_unique<ServiceRegistry>();
        AppServices::start(*m_registry);
        PlaybackStartup::start(*m_registry, silentPlaybackOptions(true));
        LibraryStore &store = *m_registry->get<LibraryStore>();
        YdlFolder folder(QStringLiteral("assets/svg/ic_folder.svg"), QStringLiteral("Clips"), qint64(YdlFolderType::defaultFolder));
        folder.parentFolderId = RootFolderId::collections;
        store.addFolder(folder);
        m_folder = folder.id;
        YdlFile clip(QStringLiteral("mp4"), media + QStringLiteral("/clip one.mp4"), 100, 3, QStringLiteral("Clip"),
                     QStringLiteral("1-1-2025"), QStringLiteral("https://x"), {});
        store.addFile(clip, {RootFolderId::all, m_folder});
        m_clip = clip.id;
        m_window = std::make_unique<QMainWindow>();
        m_app = std::make_unique<LumoraApp>(*m_registry, m_window.get());
        setUpMainWindow(m_window.get());
        m_window->resize(1100, 760);
        m_window->show();
        QVERIFY(QTest::qWaitForWindowExposed(m_window.get()));
    }

    void cleanupTestCase()
    {
        m_app.reset();
        m_window.reset();
        m_registry.reset();
    }

    void theScreenAndTheMiniPlayerDrawOnePlayback()
    {
        m_app->router().push(QStringLiteral("/ydl/video/%1/%2").arg(m_folder).arg(m_clip));
        QTRY_VERIFY(screen());
        QTRY_VERIFY(video().isPlayingVideo());
        QVERIFY(screen()->videoFrame()->holdsSurface());
        QTRY_VERIFY(engine().canDraw());
        // Xvfb has only Mesa's OpenGL on the processor: mpv's software renderer draws.
        QCOMPARE(engine().renderer(), QStringLiteral("software"));
        QTRY_VERIFY_WITH_TIMEOUT(engine().framesDrawn() > 20, 20000);
        QTRY_VERIFY(litShare(screen()->videoFrame()->grab().toImage()) > 0.3);
        // The video takes 65 % of the window's height at first.
        QCOMPARE(screen()->videoFrame()->height(), int(m_window->height() * 0.65));
        QSignalSpy contexts(&engine(), &MpvVideoEngine::drawingReady);

        // Back: the mini player draws the same playback.
        QTRY_VERIFY(video().engine().position().value_or(0) > 500);
        const qint64 position = *video().engine().position();
        screen()->backButton()->click();
        QTRY_VERIFY(players().miniPlayer()->isVisible());
        VideoFrame *mini = players().miniPlayer()->videoFrame();
        QVERIFY(mini->holdsSurface());
        const quint64 drawn = engine().framesDrawn();
        QTRY_VERIFY_WITH_TIMEOUT(engine().framesDrawn() > drawn + 20, 20000);
        QTRY_VERIFY(litShare(mini->grab().toImage()) > 0.3);
        QVERIFY(video().engine().position().value_or(0) > position);
        QCOMPARE(contexts.count(), 0);

        // Expand: back on the screen, still the same playback.
        players().miniPlayer()->expandButton()->click();
        QTRY_VERIFY(screen());
        QVERIFY(screen()->videoFrame()->holdsSurface());
        const quint64 drawnAgain = engine().framesDrawn();
        QTRY_VERIFY_WITH_TIMEOUT(engine().framesDrawn() > drawnAgain + 20, 20000);
        QTRY_VERIFY(litShare(screen()->videoFrame()->grab().toImage()) > 0.3);
        QCOMPARE(contexts.count(), 0);

        screen()->closeButton()->click();
        QVERIFY(!video().isPlayingVideo());
        QTRY_VERIFY(!players().miniPlayer()->isVisible());
    }
};

LUMORA_XVFB_TEST_MAIN(PlayerWindowXvfbTest)
#include "PlayerWindowXvfbTest.moc"
