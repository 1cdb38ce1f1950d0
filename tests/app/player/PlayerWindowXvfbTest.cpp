// SPDX-License-Identifier: GPL-3.0-or-later
#include "MediaFixtures.h"
#include "PictureChecks.h"
#include "SilentPlayback.h"
#include "TestEnvironment.h"
#include "XvfbDesktop.h"
#include "base/Router.h"
#include "data/LibraryStore.h"
#include "explorer/ExplorerPage.h"
#include "player/AdaptiveVideoControls.h"
#include "player/MiniSizeVideo.h"
#include "window/PlaybackStartup.h"
#include "player/PlayerIconButton.h"
#include "player/PlayerOverlays.h"
#include "player/VideoFrame.h"
#include "player/VideoPlayerProvider.h"
#include "player/VideoPlayerScreen.h"
#include "player/VideoPlayerView.h"
#include "player/mpv/MpvVideoEngine.h"
#include "registry/ServiceRegistry.h"
#include "widgets/FolderListRoles.h"
#include "widgets/FolderListView.h"
#include "window/AppServices.h"
#include "window/LumoraApp.h"
#include "window/MyHomePage.h"

#include <QApplication>
#include <QLabel>
#include <QLayout>
#include <QMainWindow>
#include <QScreen>
#include <QSignalSpy>
#include <QStyleHints>

// The home window with the players as the program starts them, on a private desktop (Xvfb
// with Mesa and a window manager): the video screen draws the video, Back hands the same
// picture to the mini player over the pages without a new render context, expand takes it
// back; full screen covers the screen and gives the picture back to its place.
class PlayerWindowXvfbTest : public QObject
{
    Q_OBJECT
    std::unique_ptr<ServiceRegistry> m_registry;
    // The app is built over this window and is reset before it in cleanupTestCase, and the
    // registry whose services both use is reset last.
    std::unique_ptr<QMainWindow> m_window;
    std::unique_ptr<LumoraApp> m_app;
    // Ids the store fills in when initTestCase adds the folder and the clip; every route and row
    // lookup in the tests is built from them.
    qint64 m_folder = 0;
    qint64 m_clip = 0;

    VideoPlayerProvider &video() { return *m_registry->get<VideoPlayerProvider>(); }
    // The cast relies on the engine that PlaybackStartup installs in the provider being an
    // MpvVideoEngine.
    MpvVideoEngine &engine() { return static_cast<MpvVideoEngine &>(video().engine()); }
    PlayerOverlays &players() { return *m_app->home().players(); }
    // Null whenever the current home page is not a VideoPlayerScreen, so QTRY_VERIFY(screen())
    // waits for the router to show the player and QTRY_VERIFY(!screen()) waits for it to leave.
    VideoPlayerView *screen() const
    {
        auto *page = qobject_cast<VideoPlayerScreen *>(m_app->home().currentPage());
        return page ? page->view() : nullptr;
    }
    // The video screen on the clip, drawing.
    void openTheVideoScreen()
    {
        // The waits go in order: page shown, playback running, surface held, then more than ten
        // frames drawn past the count taken here (up to 20 s), so frames drawn by an earlier test
        // don't count.
        m_app->router().push(QStringLiteral("/ydl/video/%1/%2").arg(m_folder).arg(m_clip));
        QTRY_VERIFY(screen());
        QTRY_VERIFY(video().isPlayingVideo());
        QTRY_VERIFY(screen()->videoFrame()->holdsSurface());
        const quint64 drawn = engine().framesDrawn();
        QTRY_VERIFY_WITH_TIMEOUT(engine().framesDrawn() > drawn + 10, 20000);
    }
    // A press or a release through the window system, at a time of our choosing (Qt tells a
    // double click by the times of its presses).
    void mouseAt(QEvent::Type type, const QPoint &global, int timestamp)
    {
        QWindow *window = m_window->windowHandle();
        const Qt::MouseButtons buttons = type == QEvent::MouseButtonPress ? Qt::LeftButton : Qt::NoButton;
        // Only a press carries Qt::LeftButton in the buttons state; a release reports no buttons
        // held, with LeftButton as the button that changed.
        qt_handleMouseEvent(window, window->mapFromGlobal(global), global, buttons, Qt::LeftButton, type, Qt::NoModifier,
                            timestamp);
        // Moving QTest's own clock a full double-click interval past this event keeps a later
        // QTest click from pairing with it; aDoubleClickOnAVideoRowOnlyPlaysIt also starts its
        // times from this value.
        QTest::lastMouseTimestamp = timestamp + QTest::mouseDoubleClickInterval;
    }
    bool isFullScreen() const { return m_window->windowState() & Qt::WindowFullScreen; }

private Q_SLOTS:
    void initTestCase()
    {
        if (QGuiApplication::platformName() != QLatin1String("xcb"))
            QSKIP("Xvfb is not available");
        if (ffmpegProgram().isEmpty())
            QSKIP("ffmpeg is not installed");
        const QString media = makeTestFolder(QStringLiteral("media"));
        QVERIFY(makeSmallVideoClip(media + QStringLiteral("/clip one.mp4"), 30));
        // Called before any service starts, so the registry's services all see the fresh paths.
        useFreshAppPaths();
        m_registry = std::make_unique<ServiceRegistry>();
        AppServices::start(*m_registry);
        PlaybackStartup::start(*m_registry, silentPlaybackOptions(true));
        LibraryStore &store = *m_registry->get<LibraryStore>();
        YdlFolder folder(QStringLiteral("assets/svg/ic_folder.svg"), QStringLiteral("Clips"), qint64(YdlFolderType::defaultFolder));
        // The folder goes under the collections root.
        folder.parentFolderId = RootFolderId::collections;
        store.addFolder(folder);
        m_folder = folder.id;
        YdlFile clip(QStringLiteral("mp4"), media + QStringLiteral("/clip one.mp4"), 100, 3, QStringLiteral("Clip"),
                     QStringLiteral("1-1-2025"), QStringLiteral("https://x"), {});
        // The clip is filed both under the all-files root and in the new folder.
        store.addFile(clip, {RootFolderId::all, m_folder});
        m_clip = clip.id;
        m_window = std::make_unique<QMainWindow>();
        m_app = std::make_unique<LumoraApp>(*m_registry, m_window.get());
        setUpMainWindow(m_window.get());
        // The player test checks the video at 65 % of this height: a 760-pixel window gives
        // int(760 * 0.65) = 494.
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
        // A plain check: the surface must already be in the frame once playback has started.
        QVERIFY(screen()->videoFrame()->holdsSurface());
        QTRY_VERIFY(engine().canDraw());
        // Xvfb has only Mesa's OpenGL on the processor: mpv's software renderer draws.
        QCOMPARE(engine().renderer(), QStringLiteral("software"));
        QTRY_VERIFY_WITH_TIMEOUT(engine().framesDrawn() > 20, 20000);
        QTRY_VERIFY(litShare(screen()->videoFrame()->grab().toImage()) > 0.3);
        // The video takes 65 % of the window's height at first.
        QCOMPARE(screen()->videoFrame()->height(), int(m_window->height() * 0.65));
        // Counts new drawing contexts from here on; it must stay at 0 through Back and Expand,
        // proving the same render context moves between the frames.
        QSignalSpy contexts(&engine(), &MpvVideoEngine::drawingReady);

        // Back: the mini player draws the same playback.
        QTRY_VERIFY(video().engine().position().value_or(0) > 500);
        const qint64 position = *video().engine().position();
        screen()->backButton()->click();
        QTRY_VERIFY(players().miniPlayer()->isVisible());
        VideoFrame *mini = players().miniPlayer()->videoFrame();
        QVERIFY(mini->holdsSurface());
        // A fresh baseline: only frames drawn after the mini player took the surface count.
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

        // Closing stops playback at once (a plain check), while the mini player may hide later (a
        // retrying one).
        screen()->closeButton()->click();
        QVERIFY(!video().isPlayingVideo());
        QTRY_VERIFY(!players().miniPlayer()->isVisible());
    }

    void fullScreenCoversTheScreenAndGivesThePictureBackToItsPlace_data()
    {
        // Each row runs the full screen round trip from one frame: false for the video screen's,
        // true for the mini player's.
        QTest::addColumn<bool>("mini");
        QTest::newRow("video screen") << false;
        QTest::newRow("mini player") << true;
    }
    void fullScreenCoversTheScreenAndGivesThePictureBackToItsPlace()
    {
        QFETCH(bool, mini);
        openTheVideoScreen();
        VideoFrame *frame = screen()->videoFrame();
        if (mini) {
            screen()->backButton()->click();
            QTRY_VERIFY(players().miniPlayer()->isVisible());
            frame = players().miniPlayer()->videoFrame();
            QTRY_VERIFY(frame->holdsSurface());
        }
        // The parent, its layout and the frame's index in it are kept so that after Esc the frame
        // can be checked to be in the same column at the same place.
        QWidget *home = frame->parentWidget();
        QLayout *column = home->layout();
        const int place = column->indexOf(frame);
        QVERIFY(place >= 0);
        // A fixed pause before the geometry is read, so the size compared after Esc is the settled
        // one.
        QTest::qWait(200); // the layout settles
        const QRect before = frame->geometry();
        const QRect windowBefore = m_window->geometry();
        // The frame must start smaller than the window, so covering the screen is a visible
        // change.
        QVERIFY(before.height() < m_window->height());

        // The picture covers the whole screen, whatever height its view gave it.
        frame->controls()->fullScreenButton()->click();
        QTRY_VERIFY(isFullScreen());
        const QRect whole = m_window->screen()->geometry();
        QTRY_COMPARE(m_window->geometry(), whole);
        QTRY_COMPARE(frame->geometry(), m_window->rect());
        // The frame's top-left corner must sit at the screen's own origin, not just fill the
        // window.
        QCOMPARE(frame->mapToGlobal(QPoint(0, 0)), whole.topLeft());
        QVERIFY(frame->holdsSurface());
        // In the mini player the close button ends 9 pixels short of the screen's right edge.
        if (mini)
            QCOMPARE(players().miniPlayer()->closeButton()->geometry().right(), whole.width() - 9);
        // On screen: the 16:9 clip over the whole width, black above and below it (the screen
        // is 16:10), nothing of the page.
        frame->controls()->hideTimer().setInterval(100);
        frame->controls()->wake();
        QTRY_VERIFY(!frame->controls()->isVisible());
        // New frames after the controls hid, so the grab shows a current picture.
        const quint64 drawn = engine().framesDrawn();
        QTRY_VERIFY_WITH_TIMEOUT(engine().framesDrawn() > drawn + 10, 20000);
        const QImage shot = m_window->screen()->grabWindow(0).toImage();
        // Height of each black band, in integers: on a 1280×800 screen, 1280 * 9 / 16 = 720 and
        // (800 - 720) / 2 = 40; the bands checked are rows 0–35 and 764–799, the picture rows
        // 48–751, with margins of 4 and 8 kept clear of the picture's edges.
        const int bar = (whole.height() - whole.width() * 9 / 16) / 2;
        QVERIFY2(litShare(shot.copy(0, 0, whole.width(), bar - 4)) < 0.02, "the band above the picture is not black");
        QVERIFY2(litShare(shot.copy(0, whole.height() - bar + 4, whole.width(), bar - 4)) < 0.02,
                 "the band below the picture is not black");
        QVERIFY2(litShare(shot.copy(0, bar + 8, whole.width(), whole.height() - 2 * bar - 16)) > 0.6,
                 "the picture does not fill the screen's width");

        // Esc: back in the same place of its column, at the same size, still drawing.
        QTest::keyClick(frame, Qt::Key_Escape);
        // The frame leaves full screen at once on Esc; the window's state and geometry may follow
        // later.
        QVERIFY(!frame->isFullScreen());
        QTRY_VERIFY(!isFullScreen());
        QTRY_COMPARE(m_window->geometry(), windowBefore);
        QCOMPARE(frame->parentWidget(), home);
        QCOMPARE(column->indexOf(frame), place);
        QTRY_COMPARE(frame->geometry(), before);
        QVERIFY(frame->holdsSurface());
        // No child named VideoFrameStandIn may be left in the column after the frame returns.
        QVERIFY(!home->findChild<QWidget *>(QStringLiteral("VideoFrameStandIn")));
        if (!mini)
            QVERIFY(screen()->caption()->geometry().top() >= frame->geometry().bottom());
        const quint64 drawnBack = engine().framesDrawn();
        QTRY_VERIFY_WITH_TIMEOUT(engine().framesDrawn() > drawnBack + 10, 20000);
        QTRY_VERIFY(litShare(frame->grab().toImage()) > 0.3);

        if (mini)
            players().miniPlayer()->closeButton()->click();
        else
            screen()->closeButton()->click();
        QVERIFY(!video().isPlayingVideo());
        // Closing from either frame ends playback and leaves no video screen.
        QTRY_VERIFY(!screen());
    }

    void aDoubleClickOnAVideoRowOnlyPlaysIt()
    {
        // replace, not push: the explorer page for the folder becomes the current route.
        m_app->router().replace(Router::sidebar(m_folder));
        ExplorerPage *explorer = nullptr;
        QTRY_VERIFY((explorer = qobject_cast<ExplorerPage *>(m_app->home().currentPage())));
        FolderListView *list = explorer->listView();
        QModelIndex row;
        // match returns an empty list until the clip's row is in the model, and value(0) then
        // yields an invalid index, so the retry waits for the row.
        QTRY_VERIFY((row = list->model()->match(list->model()->index(0, 0), FolderListRole::id, m_clip).value(0)).isValid());
        // The title part's centre, in global coordinates, where both clicks land.
        const QPoint onRow = list->viewport()->mapToGlobal(list->partRect(row, FolderListRowPart::title).center());

        // The first click opens the video screen; its picture comes under the pointer before
        // the second click.
        const int at = QTest::lastMouseTimestamp + 1000;
        mouseAt(QEvent::MouseButtonPress, onRow, at);
        mouseAt(QEvent::MouseButtonRelease, onRow, at + 20);
        QTRY_VERIFY(screen());
        VideoFrame *frame = screen()->videoFrame();
        // Waits until the widget under the pointer is inside the new video frame, so the second
        // click falls on the picture.
        QTRY_VERIFY(frame->isAncestorOf(QApplication::widgetAt(onRow)));
        // Half the system double-click interval after the first press (400 ms gives 200 ms), so Qt
        // takes it as a double click; the test requires that this only plays the clip and does not
        // switch to full screen.
        const int second = at + QGuiApplication::styleHints()->mouseDoubleClickInterval() / 2;
        mouseAt(QEvent::MouseButtonPress, onRow, second);
        mouseAt(QEvent::MouseButtonRelease, onRow, second + 20);
        // Time for any delayed reaction to the double click to show before the checks.
        QTest::qWait(300);
        QVERIFY(!frame->isFullScreen());
        QVERIFY(!isFullScreen());
        QTRY_COMPARE(video().playingFileId(), m_clip);

        // Both clicks on the picture: full screen.
        const QPoint onPicture = frame->mapToGlobal(frame->rect().center());
        // 2000 ms past the row's double click, so these presses pair only with each other; 100 ms
        // apart, they make a double click on the picture, and full screen must follow without
        // waiting.
        mouseAt(QEvent::MouseButtonPress, onPicture, second + 2000);
        mouseAt(QEvent::MouseButtonRelease, onPicture, second + 2020);
        mouseAt(QEvent::MouseButtonPress, onPicture, second + 2100);
        mouseAt(QEvent::MouseButtonRelease, onPicture, second + 2120);
        QVERIFY(frame->isFullScreen());
        QTest::keyClick(frame, Qt::Key_Escape);
        QTRY_VERIFY(!isFullScreen());

        screen()->closeButton()->click();
        QVERIFY(!video().isPlayingVideo());
    }
};

LUMORA_XVFB_DESKTOP_TEST_MAIN(PlayerWindowXvfbTest)
#include "PlayerWindowXvfbTest.moc"
