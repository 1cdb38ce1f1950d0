// SPDX-License-Identifier: GPL-3.0-or-later
#include "MediaFixtures.h"
#include "SilentPlayback.h"
#include "WidgetTestMain.h"
#include "base/AppTheme.h"
#include "base/HomeProvider.h"
#include "base/Router.h"
#include "data/LibraryStore.h"
#include "data/StorageService.h"
#include "explorer/ExplorerPage.h"
#include "player/AudioPlayer.h"
#include "player/CurrentTrack.h"
#include "player/ListTrack.h"
#include "player/MiniSizeVideo.h"
#include "player/MusicPlayerProvider.h"
#include "window/PlaybackStartup.h"
#include "player/PlayerFileList.h"
#include "player/PlayerIconButton.h"
#include "player/PlayerOverlays.h"
#include "player/VideoEngine.h"
#include "player/VideoFrame.h"
#include "player/VideoPlayerProvider.h"
#include "player/VideoPlayerScreen.h"
#include "player/VideoPlayerView.h"
#include "registry/ServiceRegistry.h"
#include "widgets/CustomTextButton.h"
#include "widgets/DeleteDialog.h"
#include "widgets/FileMenuActions.h"
#include "widgets/FolderListDelegate.h"
#include "widgets/FolderListModel.h"
#include "widgets/FolderListView.h"
#include "window/AppServices.h"
#include "window/LumoraApp.h"
#include "window/MyHomePage.h"
#include "window/NavigationPane.h"

#include <QLabel>
#include <QMainWindow>
#include <QFile>
#include <QSignalSpy>

// The players in the home window: the bar in its slot, the video screen on its route, the
// mini player over the pages, and what the home window asks of them. Offscreen, with libmpv
// drawing nothing and playing no sound.
class PlayerShellTest : public QObject
{
    Q_OBJECT
    QString m_media;
    std::unique_ptr<ServiceRegistry> m_registry;
    std::unique_ptr<QMainWindow> m_window;
    std::unique_ptr<LumoraApp> m_app;
    qint64 m_folder = 0;
    qint64 m_song = 0;
    QList<qint64> m_clips;

    MusicPlayerProvider &music() { return *m_registry->get<MusicPlayerProvider>(); }
    VideoPlayerProvider &video() { return *m_registry->get<VideoPlayerProvider>(); }
    Router &router() { return m_app->router(); }
    PlayerOverlays &players() { return *m_app->home().players(); }
    VideoPlayerView *screen() const
    {
        auto *page = qobject_cast<VideoPlayerScreen *>(m_app->home().currentPage());
        return page ? page->view() : nullptr;
    }

    qint64 add(const QString &title, const QString &format, const QString &file)
    {
        YdlFile record(format, m_media + QLatin1Char('/') + file, 100, 3, title, QStringLiteral("1-1-2025"),
                       QStringLiteral("https://x"), {});
        record.setMetaData(QStringLiteral(R"({"title": "%1"})").arg(title));
        m_registry->get<LibraryStore>()->addFile(record, {RootFolderId::all, m_folder});
        return record.id;
    }

    // A click on a row where no button is, as the user taps it.
    static void clickRow(FolderListView *view, int row)
    {
        view->scrollTo(view->model()->index(row, 0));
        const QRect rect = view->visualRect(view->model()->index(row, 0));
        QVERIFY(view->viewport()->rect().contains(rect.center()));
        QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, QPoint(rect.left() + 8, rect.center().y()));
    }

    static QList<qint64> idsShown(const PlayerFileList &list)
    {
        QList<qint64> ids;
        for (int row = 0; row < list.rowCount(); ++row)
            ids.append(list.model()->index(row).data(FolderListRole::id).toLongLong());
        return ids;
    }

    static QList<qint64> rowsMarkedPlaying(const PlayerFileList &list)
    {
        QList<qint64> ids;
        for (int row = 0; row < list.rowCount(); ++row)
            if (list.model()->index(row).data(FolderListRole::playing).toBool())
                ids.append(list.model()->index(row).data(FolderListRole::id).toLongLong());
        return ids;
    }

    ExplorerPage *explorer() const { return qobject_cast<ExplorerPage *>(m_app->home().currentPage()); }

private Q_SLOTS:
    void initTestCase()
    {
        if (ffmpegProgram().isEmpty())
            QSKIP("ffmpeg is not installed");
        m_media = makeTestFolder(QStringLiteral("media"));
        QVERIFY(makeAudioClip(m_media + QStringLiteral("/song.mp3"), 6));
        QVERIFY(makeSmallVideoClip(m_media + QStringLiteral("/one.mp4"), 6));
        QVERIFY(makeSmallVideoClip(m_media + QStringLiteral("/two.webm"), 6));
    }

    void init()
    {
        useFreshAppPaths();
        m_registry = std::make_unique<ServiceRegistry>();
        AppServices::start(*m_registry);
        PlaybackStartup::start(*m_registry, silentPlaybackOptions(false));
        YdlFolder folder(QStringLiteral("assets/svg/ic_folder.svg"), QStringLiteral("Trip"), qint64(YdlFolderType::defaultFolder));
        folder.parentFolderId = RootFolderId::collections;
        m_registry->get<LibraryStore>()->addFolder(folder);
        m_folder = folder.id;
        m_song = add(QStringLiteral("Song"), QStringLiteral("mp3"), QStringLiteral("song.mp3"));
        m_clips = {add(QStringLiteral("One"), QStringLiteral("mp4"), QStringLiteral("one.mp4")),
                   add(QStringLiteral("Two"), QStringLiteral("webm"), QStringLiteral("two.webm"))};
        m_window = std::make_unique<QMainWindow>();
        m_app = std::make_unique<LumoraApp>(*m_registry, m_window.get());
        setUpMainWindow(m_window.get());
    }

    void cleanup()
    {
        m_app.reset();
        m_window.reset();
        m_registry.reset();
    }

    void theBarShowsWhileATrackIsCurrent()
    {
        QWidget *slot = m_app->home().findChild<QWidget *>(QStringLiteral("PlayerBarSlot"));
        QVERIFY(slot);
        QVERIFY(!slot->isVisible());
        music().play(m_song, m_folder);
        QVERIFY(slot->isVisible());
        QVERIFY(players().playerBar()->isVisible());
        QCOMPARE(players().playerBar()->titleLabel()->toolTip(), QStringLiteral("Song"));
        players().playerBar()->closeButton()->click();
        QVERIFY(!slot->isVisible());
    }

    void theVideoScreenBackToTheMiniPlayerAndExpand()
    {
        router().push(QStringLiteral("/ydl/video/%1/%2").arg(m_folder).arg(m_clips.at(0)));
        QVERIFY(screen());
        QTRY_VERIFY(video().isPlayingVideo());
        QTRY_COMPARE(video().playingFileId(), m_clips.at(0));
        QVERIFY(screen()->videoFrame()->holdsSurface());
        QCOMPARE(screen()->caption()->toolTip(), QStringLiteral("Video List in folder Trip"));
        // Wide enough to be read whole.
        QTRY_COMPARE(screen()->caption()->text(), QStringLiteral("Video List in folder Trip"));
        QVERIFY(!players().miniPlayer()->isVisible());

        // Back: the same playback goes on in the mini player.
        QTRY_VERIFY(video().engine().position().value_or(0) > 300);
        const qint64 position = *video().engine().position();
        screen()->backButton()->click();
        QVERIFY(!screen());
        QTRY_VERIFY(players().miniPlayer()->isVisible());
        QVERIFY(players().miniPlayer()->videoFrame()->holdsSurface());
        QCOMPARE(players().miniPlayer()->titleLabel()->toolTip(), QStringLiteral("One"));
        QCOMPARE(players().miniPlayer()->geometry(),
                 QRect(m_app->home().width() - 430, m_app->home().height() - 10 - 302, 420, 302));
        QVERIFY(video().engine().position().value_or(0) >= position);
        QCOMPARE(video().playingFileId(), m_clips.at(0));

        // The buttons over the video show while the pointer is there.
        QVERIFY(!players().miniPlayer()->expandButton()->isVisible());
        QEnterEvent enter(QPointF(10, 10), QPointF(10, 10), QPointF(10, 10));
        QApplication::sendEvent(players().miniPlayer()->videoFrame(), &enter);
        QVERIFY(players().miniPlayer()->expandButton()->isVisible());
        QVERIFY(players().miniPlayer()->closeButton()->isVisible());

        // The list slides open and shut.
        players().miniPlayer()->listButton()->click();
        QTRY_COMPARE(players().miniPlayer()->height(), m_app->home().height() - 205);
        players().miniPlayer()->listButton()->click();
        QTRY_COMPARE(players().miniPlayer()->height(), 302);

        // Expand: the full screen on the running playback, not started again.
        const qint64 before = video().engine().position().value_or(0);
        QSignalSpy index(&video().engine(), &VideoEngine::indexChanged);
        players().miniPlayer()->expandButton()->click();
        QCOMPARE(router().location(), QStringLiteral("/ydl/video/0/0"));
        QVERIFY(screen());
        QVERIFY(!video().isMiniSizePlayingVideo());
        QVERIFY(!players().miniPlayer()->isVisible());
        QVERIFY(screen()->videoFrame()->holdsSurface());
        QTest::qWait(100);
        QCOMPARE(index.count(), 0);
        QVERIFY(video().engine().position().value_or(0) >= before);

        // Close: nothing plays and nothing shows.
        screen()->closeButton()->click();
        QVERIFY(!screen());
        QVERIFY(!video().isPlayingVideo());
        QTest::qWait(50);
        QVERIFY(!players().miniPlayer()->isVisible());
    }

    // The whole road as a user takes it: a video row of the folder opens the video screen with
    // the folder as its playlist, Back leaves it to the mini player over the pages, a row of
    // the mini player's list plays there, expand and close; an audio row opens the player bar
    // with its playing list.
    void explorerRowsOpenThePlayers()
    {
        router().push(QStringLiteral("/ydl/list/%1").arg(m_folder));
        QTRY_VERIFY(explorer());
        QTRY_COMPARE(explorer()->model()->fileCount(), 3);
        clickRow(explorer()->listView(), explorer()->model()->rowOfFile(m_clips.at(0)));
        QTRY_VERIFY(screen());
        QCOMPARE(router().location(), QStringLiteral("/ydl/video/%1/%2").arg(m_folder).arg(m_clips.at(0)));
        QTRY_COMPARE(video().playingFileId(), m_clips.at(0));
        // The folder's videos, newest first, the playing one marked; the song is not among them.
        PlayerFileList *screenList = screen()->list();
        QCOMPARE(idsShown(*screenList), (QList<qint64>{m_clips.at(1), m_clips.at(0)}));
        QTRY_COMPARE(rowsMarkedPlaying(*screenList), QList<qint64>{m_clips.at(0)});
        QCOMPARE(screenList->rowDelegate()->form(), FolderListStyle::Form::compact);
        QCOMPARE(screenList->rowDelegate()->scale(), 1.0);
        QCOMPARE(screenList->model()->index(0).data(FolderListRole::number).toInt(), 1);
        // Every row is there to scroll to: the column scrolls, not the list.
        QCOMPARE(screenList->view()->height(), 2 * screenList->view()->sizeHintForRow(0));

        // A row of the screen's list jumps to that video.
        clickRow(screenList->view(), 0);
        QTRY_COMPARE(video().playingFileId(), m_clips.at(1));
        QTRY_COMPARE(rowsMarkedPlaying(*screenList), QList<qint64>{m_clips.at(1)});

        // Back: the mini player over the folder, with the same list.
        screen()->backButton()->click();
        QTRY_VERIFY(players().miniPlayer()->isVisible());
        QVERIFY(explorer());
        PlayerFileList *miniList = players().miniPlayer()->list();
        QCOMPARE(miniList->rowDelegate()->scale(), 0.8);
        QCOMPARE(idsShown(*miniList), (QList<qint64>{m_clips.at(1), m_clips.at(0)}));
        QCOMPARE(rowsMarkedPlaying(*miniList), QList<qint64>{m_clips.at(1)});
        // Another page: the mini player stays over it.
        m_app->home().pane()->itemFor(QStringLiteral("/ydl/settings"))->click();
        QTRY_COMPARE(router().location(), QStringLiteral("/ydl/settings"));
        QVERIFY(players().miniPlayer()->isVisible());
        // A row of its list plays that video in the mini player.
        players().miniPlayer()->setListExpanded(true);
        QTRY_COMPARE(players().miniPlayer()->height(), m_app->home().height() - 205);
        clickRow(miniList->view(), 1);
        QTRY_COMPARE(video().playingFileId(), m_clips.at(0));
        QVERIFY(video().isMiniSizePlayingVideo());
        QVERIFY(players().miniPlayer()->isVisible());
        QTRY_COMPARE(rowsMarkedPlaying(*miniList), QList<qint64>{m_clips.at(0)});

        // Expand, then close.
        players().miniPlayer()->expandButton()->click();
        QVERIFY(screen());
        QCOMPARE(video().playingFileId(), m_clips.at(0));
        screen()->closeButton()->click();
        QVERIFY(!video().isPlayingVideo());
        QTRY_VERIFY(!players().miniPlayer()->isVisible());

        // An audio row: the player bar, its playing list with the song marked.
        router().push(QStringLiteral("/ydl/list/%1").arg(m_folder));
        QTRY_VERIFY(explorer());
        QTRY_COMPARE(explorer()->model()->fileCount(), 3);
        clickRow(explorer()->listView(), explorer()->model()->rowOfFile(m_song));
        QTRY_COMPARE(music().currentFileId(), m_song);
        QVERIFY(players().playerBar()->isVisible());
        QVERIFY(!screen());
        players().playerBar()->playingListButton()->click();
        QTRY_COMPARE(players().playingList()->height(), players().playingList()->openHeight());
        PlayerFileList *queue = players().playingList()->list();
        QCOMPARE(idsShown(*queue), QList<qint64>{m_song});
        QTRY_COMPARE(rowsMarkedPlaying(*queue), QList<qint64>{m_song});
        QTRY_VERIFY(queue->model()->index(0).data(FolderListRole::playingAnimated).toBool());
        players().playerBar()->playPauseButton()->click();
        QTRY_VERIFY(!queue->model()->index(0).data(FolderListRole::playingAnimated).toBool());
    }

    // The playing list follows the queue: newest first, the current track marked; a tap on a
    // row plays that track, as the explorer's row would.
    void thePlayingListPlaysItsRows()
    {
        const qint64 second = add(QStringLiteral("Second song"), QStringLiteral("mp3"), QStringLiteral("song.mp3"));
        music().play(m_song, m_folder);
        music().toggleShowTrackList();
        ListTrack *panel = players().playingList();
        QTRY_COMPARE(panel->height(), panel->openHeight());
        PlayerFileList *queue = panel->list();
        QCOMPARE(idsShown(*queue), (QList<qint64>{second, m_song}));
        QCOMPARE(rowsMarkedPlaying(*queue), QList<qint64>{m_song});
        QCOMPARE(queue->rowDelegate()->scale(), 0.8);
        QCOMPARE(queue->view()->accessibleName(), QStringLiteral("Playing list"));
        clickRow(queue->view(), 0);
        QTRY_COMPARE(music().currentFileId(), second);
        QTRY_COMPARE(rowsMarkedPlaying(*queue), QList<qint64>{second});
        // A title changed in the library shows at once.
        YdlFile renamed = *m_registry->get<LibraryStore>()->getFile(second);
        renamed.setMetaData(QStringLiteral(R"({"title": "Renamed song"})"));
        m_registry->get<LibraryStore>()->updateFile(renamed);
        QTRY_COMPARE(queue->model()->index(0).data(FolderListRole::title).toString(), QStringLiteral("Renamed song"));
    }

    // Deleting a video from the screen's list (its menu, then "Yes") removes the record and
    // its file, and the playlist plays on without it.
    void theVideoScreenDeletesARow()
    {
        const QString copy = m_media + QStringLiteral("/doomed.mp4");
        QFile::remove(copy);
        QVERIFY(QFile::copy(m_media + QStringLiteral("/one.mp4"), copy));
        const qint64 doomed = add(QStringLiteral("Doomed"), QStringLiteral("mp4"), QStringLiteral("doomed.mp4"));
        router().push(QStringLiteral("/ydl/video/%1/%2").arg(m_folder).arg(doomed));
        QTRY_COMPARE(video().playingFileId(), doomed);
        PlayerFileList *list = screen()->list();
        QCOMPARE(idsShown(*list), (QList<qint64>{doomed, m_clips.at(1), m_clips.at(0)}));

        // The Delete key asks first; "No" keeps everything.
        list->view()->setCurrentIndex(list->model()->index(0));
        QTest::keyClick(list->view(), Qt::Key_Delete);
        QTRY_VERIFY(screen()->menuActions()->deleteDialog());
        screen()->menuActions()->deleteDialog()->noButton()->click();
        QTest::qWait(50);
        QVERIFY(m_registry->get<LibraryStore>()->getFile(doomed));
        QVERIFY(QFile::exists(copy));

        QTest::keyClick(list->view(), Qt::Key_Delete);
        QTRY_VERIFY(screen()->menuActions()->deleteDialog());
        screen()->menuActions()->deleteDialog()->yesButton()->click();
        QTRY_VERIFY(!m_registry->get<LibraryStore>()->getFile(doomed));
        QVERIFY(!QFile::exists(copy));
        QTRY_COMPARE(idsShown(*list), (QList<qint64>{m_clips.at(1), m_clips.at(0)}));
        // The playing video was the one deleted: the first left plays.
        QTRY_COMPARE(video().playingFileId(), m_clips.at(1));
        QVERIFY(video().isPlayingVideo());
    }

    // The screen's list deletes by the explorer's rules: a file another record points to stays.
    void theVideoScreenKeepsAFileAnotherRecordPointsTo()
    {
        const QString copy = m_media + QStringLiteral("/shared.mp4");
        QFile::remove(copy);
        QVERIFY(QFile::copy(m_media + QStringLiteral("/one.mp4"), copy));
        const qint64 doomed = add(QStringLiteral("Doomed"), QStringLiteral("mp4"), QStringLiteral("shared.mp4"));
        YdlFile other(QStringLiteral("mp4"), copy, 100, 3, QStringLiteral("Other"), QStringLiteral("1-1-2025"),
                      QStringLiteral("https://y"), {});
        m_registry->get<LibraryStore>()->addFile(other, {RootFolderId::all});
        router().push(QStringLiteral("/ydl/video/%1/%2").arg(m_folder).arg(doomed));
        QTRY_COMPARE(video().playingFileId(), doomed);
        PlayerFileList *list = screen()->list();
        list->view()->setCurrentIndex(list->model()->index(0));
        QTest::keyClick(list->view(), Qt::Key_Delete);
        QTRY_VERIFY(screen()->menuActions()->deleteDialog());
        screen()->menuActions()->deleteDialog()->yesButton()->click();
        QTRY_VERIFY(!m_registry->get<LibraryStore>()->getFile(doomed));
        QVERIFY(QFile::exists(copy));
        QVERIFY(m_registry->get<LibraryStore>()->getFile(other.id));
        QTRY_COMPARE(idsShown(*list), (QList<qint64>{m_clips.at(1), m_clips.at(0)}));
        QTRY_COMPARE(video().playingFileId(), m_clips.at(1));
    }

    void aPageChangeLeavesTheVideoToTheMiniPlayer()
    {
        router().push(QStringLiteral("/ydl/video/%1/%2").arg(m_folder).arg(m_clips.at(1)));
        QTRY_VERIFY(video().isPlayingVideo());
        m_app->home().pane()->itemFor(QStringLiteral("/ydl/settings"))->click();
        QTRY_VERIFY(video().isMiniSizePlayingVideo());
        QVERIFY(players().miniPlayer()->isVisible());
        // A tap on another video while the mini player shows plays it there.
        video().playingVideo(m_clips.at(0), m_folder);
        QTRY_COMPARE(video().playingFileId(), m_clips.at(0));
        QVERIFY(video().isMiniSizePlayingVideo());
        // Music starting (as the rows do it) stops the video and hides the mini player.
        video().stopPlayingVideo();
        music().play(m_song, m_folder);
        QVERIFY(!players().miniPlayer()->isVisible());
        QVERIFY(players().playerBar()->isVisible());
    }

    void aVideoTakesTheBarAway()
    {
        music().play(m_song, m_folder);
        music().toggleShowTrackList();
        router().push(QStringLiteral("/ydl/video/%1/%2").arg(m_folder).arg(m_clips.at(0)));
        QTRY_COMPARE(music().currentFileId(), 0);
        QVERIFY(!players().playerBar()->isVisible());
        QCOMPARE(music().playerState(), PlayerState::stopped);
    }

    void aThemeOrLanguageSwitchKeepsPlaying()
    {
        router().push(QStringLiteral("/ydl/video/%1/%2").arg(m_folder).arg(m_clips.at(0)));
        QTRY_VERIFY(video().isPlayingVideo());
        QTRY_VERIFY(video().engine().position().value_or(0) > 300);
        QSignalSpy index(&video().engine(), &VideoEngine::indexChanged);
        VideoPlayerView *before = screen();
        m_app->theme().setMode(ThemeMode::dark);
        m_app->theme().setLocale(LocaleCode::fromString(QStringLiteral("de")));
        QTest::qWait(100);
        QVERIFY(screen());
        QVERIFY(screen() != before); // the page was built anew …
        QVERIFY(screen()->videoFrame()->holdsSurface());
        QCOMPARE(index.count(), 0); // … on the same playback
        QVERIFY(video().engine().position().value_or(0) > 300);
        QVERIFY(!video().isMiniSizePlayingVideo());
        QVERIFY(video().isPlayingVideo());

        // The music player goes on too, and its texts follow the language.
        screen()->closeButton()->click();
        music().play(m_song, m_folder);
        QTRY_VERIFY(music().player().position().value_or(0) > 300);
        m_app->theme().setLocale(LocaleCode::fromString(QStringLiteral("en")));
        m_app->theme().setMode(ThemeMode::light);
        QTest::qWait(50);
        QVERIFY(music().isPlaying());
        QCOMPARE(music().currentFileId(), m_song);
        QCOMPARE(players().playingList()->headerLabel()->text(), QStringLiteral("PLAYING NOW"));
    }

    void hidingToTheTrayStopsTheVideo()
    {
        m_registry->get<StorageService>()->setIsMinimizeToTray(true);
        router().push(QStringLiteral("/ydl/video/%1/%2").arg(m_folder).arg(m_clips.at(0)));
        QTRY_VERIFY(video().isPlayingVideo());
        m_app->home().onCloseRequested();
        QVERIFY(!video().isPlayingVideo());
        QTest::qWait(50);
        QVERIFY(!video().isMiniSizePlayingVideo());
        QCOMPARE(router().location(), QStringLiteral("/ydl/sidebar/6"));
    }

    void aNotificationClickLeavesTheFullScreen()
    {
        router().push(QStringLiteral("/ydl/video/%1/%2").arg(m_folder).arg(m_clips.at(0)));
        QTRY_VERIFY(video().isPlayingVideo());
        m_app->home().onNotificationClicked(QStringLiteral("x"));
        QCOMPARE(router().location(), QStringLiteral("/ydl/sidebar/6"));
        QTRY_VERIFY(video().isMiniSizePlayingVideo());
    }

    void theUpdateScreenStopsThePlayers()
    {
        router().push(QStringLiteral("/ydl/video/%1/%2").arg(m_folder).arg(m_clips.at(0)));
        QTRY_VERIFY(video().isPlayingVideo());
        music().toggleShowTrackList();
        m_registry->get<HomeProvider>()->setNeedUpdate(true);
        QVERIFY(!video().isPlayingVideo());
        QVERIFY(!music().isShowTrackList());
    }
};

LUMORA_WIDGET_TEST_MAIN(PlayerShellTest)
#include "PlayerShellTest.moc"
