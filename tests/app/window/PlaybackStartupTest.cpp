// SPDX-License-Identifier: GPL-3.0-or-later
#include "MediaFixtures.h"
#include "QuietMediaControls.h"
#include "SilentPlayback.h"
#include "WidgetTestMain.h"
#include "base/HostServices.h"
#include "base/Router.h"
#include "data/LibraryStore.h"
#include "explorer/ExplorerPage.h"
#include "player/MediaControlsBridge.h"
#include "player/MusicPlayerProvider.h"
#include "window/PlaybackStartup.h"
#include "player/VideoPlayerProvider.h"
#include "player/mpv/MpvAudioPlayer.h"
#include "player/mpv/MpvLibrary.h"
#include "player/mpv/MpvVideoEngine.h"
#include "registry/ServiceRegistry.h"
#include "widgets/FolderListModel.h"
#include "widgets/FolderListView.h"
#include "window/AppServices.h"
#include "window/LumoraApp.h"
#include "window/MyHomePage.h"

#include <QFile>
#include <QMainWindow>
#include <QPointer>

namespace {
// The runner's screen keeper as the application finds it: by name, through its methods.
class RecordingScreenKeeper final : public QObject
{
    Q_OBJECT
public:
    using QObject::QObject;
    Q_INVOKABLE void keepAwake(const QString &reason) { calls.append(QStringLiteral("keepAwake: ") + reason); }
    Q_INVOKABLE void release() { calls.append(QStringLiteral("release")); }
    QStringList calls;
};
} // namespace

// The players as the window starts them: libmpv is neither loaded nor running until a play
// comes near (then it is loaded in the background) or the first play, a closed player gives its mpv core back and plays again, mpv's own scripts stay
// off, and a playing video keeps the screen on through the runner's screen keeper. Offscreen, without sound; the functions run in order on one window.
class PlaybackStartupTest : public QObject
{
    Q_OBJECT
    QString m_media;
    std::unique_ptr<ServiceRegistry> m_registry;
    QObject m_nativeServices;
    QPointer<RecordingScreenKeeper> m_screenKeeper;
    std::unique_ptr<QMainWindow> m_window;
    std::unique_ptr<LumoraApp> m_app;
    qint64 m_folder = 0;
    qint64 m_song = 0;
    qint64 m_clip = 0;

    MusicPlayerProvider &music() { return *m_registry->get<MusicPlayerProvider>(); }
    VideoPlayerProvider &video() { return *m_registry->get<VideoPlayerProvider>(); }
    MpvAudioPlayer &audio() { return static_cast<MpvAudioPlayer &>(music().player()); }
    MpvVideoEngine &engine() { return static_cast<MpvVideoEngine &>(video().engine()); }

    static bool libmpvMapped()
    {
        QFile maps(QStringLiteral("/proc/self/maps"));
        return maps.open(QIODevice::ReadOnly) && maps.readAll().contains("/libmpv.so");
    }

    qint64 add(const QString &title, const QString &format, const QString &file)
    {
        YdlFile record(format, m_media + QLatin1Char('/') + file, 100, 3, title, QStringLiteral("1-1-2025"),
                       QStringLiteral("https://x"), {});
        m_registry->get<LibraryStore>()->addFile(record, {RootFolderId::all, m_folder});
        return record.id;
    }

private Q_SLOTS:
    void initTestCase()
    {
        if (ffmpegProgram().isEmpty())
            QSKIP("ffmpeg is not installed");
        m_media = makeTestFolder(QStringLiteral("media"));
        QVERIFY(makeAudioClip(m_media + QStringLiteral("/song.mp3"), 6));
        QVERIFY(makeSmallVideoClip(m_media + QStringLiteral("/clip.mp4"), 6));
        // The window as the program makes it.
        useFreshAppPaths();
        m_registry = std::make_unique<ServiceRegistry>();
        AppServices::start(*m_registry);
        m_screenKeeper = new RecordingScreenKeeper(&m_nativeServices);
        m_screenKeeper->setObjectName(QStringLiteral("keep_awake"));
        m_registry->registerService(std::make_shared<HostServices>(&m_nativeServices));
        PlaybackStartup::start(*m_registry, silentPlaybackOptions(false));
        YdlFolder folder(QStringLiteral("assets/svg/ic_folder.svg"), QStringLiteral("Trip"), qint64(YdlFolderType::defaultFolder));
        folder.parentFolderId = RootFolderId::collections;
        m_registry->get<LibraryStore>()->addFolder(folder);
        m_folder = folder.id;
        m_song = add(QStringLiteral("Song"), QStringLiteral("mp3"), QStringLiteral("song.mp3"));
        m_clip = add(QStringLiteral("Clip"), QStringLiteral("mp4"), QStringLiteral("clip.mp4"));
        m_window = std::make_unique<QMainWindow>();
        m_app = std::make_unique<LumoraApp>(*m_registry, m_window.get());
        setUpMainWindow(m_window.get());
        QVERIFY(QTest::qWaitForWindowExposed(m_window.get()));
    }

    void cleanupTestCase()
    {
        m_app.reset();
        m_window.reset();
        m_registry.reset();
    }

    void theShownWindowHasNoLibmpvUntilAPlayComesNear()
    {
        // Past the first frame and what follows it.
        QTest::qWait(200);
        QVERIFY(!libmpvMapped());
        QVERIFY(!MpvLibrary::isLoaded());
        QVERIFY(!audio().core());
        QVERIFY(!engine().core());
        QVERIFY(!engine().hasSurface());
        // Settings made before then wait for the core.
        audio().setVolume(0.4);
        QVERIFY(!audio().core());

        // The folder opens and the pointer rests in the list below its rows: still nothing.
        m_app->router().push(QStringLiteral("/ydl/list/%1").arg(m_folder));
        auto *page = qobject_cast<ExplorerPage *>(m_app->home().currentPage());
        QVERIFY(page);
        QTRY_COMPARE(page->model()->fileCount(), 2);
        FolderListView &list = *page->listView();
        const QPoint belowRows = list.visualRect(page->model()->index(page->model()->rowCount() - 1)).bottomLeft() + QPoint(20, 20);
        QVERIFY(list.viewport()->rect().contains(belowRows));
        QTest::mouseMove(list.viewport(), belowRows);
        QTest::qWait(100);
        QVERIFY(!MpvLibrary::isLoaded());

        // The pointer on a playable row loads libmpv on a worker thread; no player starts.
        const QModelIndex song = page->model()->index(page->model()->rowOfFile(m_song));
        QTest::mouseMove(list.viewport(), list.visualRect(song).center());
        QTRY_VERIFY_WITH_TIMEOUT(MpvLibrary::isLoaded(), 10000);
        QVERIFY(libmpvMapped());
        QVERIFY(!audio().core());
        QVERIFY(!engine().core());
        m_app->router().pop();
    }

    void theFirstPlayStartsTheCore()
    {
        music().play(m_song, m_folder);
        QVERIFY(audio().core());
        QVERIFY(libmpvMapped());
        QTRY_VERIFY_WITH_TIMEOUT(audio().position().value_or(0) > 200, 10000);
        char *volume = mpv().getPropertyString(audio().core()->handle(), "volume");
        QCOMPARE(QString::fromUtf8(volume).toDouble(), 40.0);
        mpv().free(volume);
        // The video engine stays without a core while only music plays.
        QVERIFY(!engine().core());
    }

    void theMediaControlsStartApartAndStartNoCore()
    {
        music().close();
        QVERIFY(!m_registry->contains<MediaControlsBridge>());
        auto controls = std::make_unique<QuietMediaControls>();
        QuietMediaControls *published = controls.get();
        PlaybackStartup::startMediaControls(*m_registry, m_window.get(), std::move(controls));
        QVERIFY(m_registry->contains<MediaControlsBridge>());
        QCOMPARE(&m_registry->get<MediaControlsBridge>()->controls(), published);
        QVERIFY(!audio().core());
        QVERIFY(!engine().core());
        // "Raise" brings the window up.
        m_window->showMinimized();
        QTRY_VERIFY(m_window->isMinimized());
        Q_EMIT published->raiseRequested();
        QTRY_VERIFY(!m_window->isMinimized());
    }

    void mpvsOwnScriptsAreOff_data()
    {
        QTest::addColumn<QByteArray>("option");
        for (const char *option : MpvCore::builtInScriptOptions)
            QTest::newRow(option) << QByteArray(option);
        QTest::newRow("load-scripts") << QByteArray("load-scripts");
    }

    void mpvsOwnScriptsAreOff()
    {
        QFETCH(QByteArray, option);
        if (!audio().core())
            music().play(m_song, m_folder);
        const QByteArray name = "options/" + option;
        char *value = mpv().getPropertyString(audio().core()->handle(), name.constData());
        if (!value) {
            // Scripts newer than Debian 12's libmpv (0.35), and the console's two names.
            const QList<QByteArray> newer{"load-console", "load-osd-console", "load-select", "load-commands",
                                          "load-positioning", "load-context-menu"};
            QVERIFY2(newer.contains(option), "every libmpv has this option");
            QSKIP("not in this libmpv");
        }
        const QString text = QString::fromUtf8(value);
        mpv().free(value);
        QCOMPARE(text, QStringLiteral("no"));
    }

    void aClosedMusicPlayerGivesItsCoreBackAndPlaysAgain()
    {
        if (!audio().core())
            music().play(m_song, m_folder);
        QTRY_VERIFY_WITH_TIMEOUT(audio().position().value_or(0) > 300, 10000);
        QPointer<MpvCore> first = audio().core();
        music().close();
        QVERIFY(first.isNull());
        QVERIFY(!audio().core());
        QCOMPARE(audio().state(), PlayerState::stopped);
        QVERIFY(!music().currentFile());

        // The next play starts a new core and goes on where the track was closed.
        const qint64 kept = music().keptPosition(m_song).value_or(0);
        QVERIFY(kept > 300);
        music().play(m_song, m_folder);
        QVERIFY(audio().core());
        QCOMPARE(audio().state(), PlayerState::playing);
        QTRY_VERIFY_WITH_TIMEOUT(audio().position().value_or(0) > kept, 10000);
        QCOMPARE(audio().volume(), 0.4);
    }

    void aVideoTakesTheMusicCoreAwayAndAStoppedVideoGivesItsOwnBack()
    {
        if (!audio().core())
            music().play(m_song, m_folder);
        QPointer<MpvCore> musicCore = audio().core();
        m_screenKeeper->calls.clear();
        video().playingVideo(m_clip, m_folder);
        QVERIFY(engine().core());
        QTRY_VERIFY_WITH_TIMEOUT(engine().position().value_or(0) > 300, 10000);
        QVERIFY(musicCore.isNull());
        QVERIFY(!audio().core());
        // The playing video keeps the screen on (libmpv leaves that to us); stopped, it lets go.
        QCOMPARE(m_screenKeeper->calls, QStringList{QStringLiteral("keepAwake: Playing a video")});

        QPointer<MpvCore> first = engine().core();
        video().stopPlayingVideo();
        QCOMPARE(m_screenKeeper->calls.last(), QStringLiteral("release"));
        QVERIFY(first.isNull());
        QVERIFY(!engine().core());
        QVERIFY(!engine().isPlaying());
        QCOMPARE(engine().index(), -1);

        // Played again: a new core, from the start of the record.
        video().playingVideo(m_clip, m_folder);
        QVERIFY(engine().core());
        QTRY_VERIFY_WITH_TIMEOUT(engine().position().value_or(0) > 300, 10000);
        QTRY_COMPARE(video().playingFileId(), m_clip);
        video().stopPlayingVideo();
        QVERIFY(!engine().core());
    }
};

LUMORA_WIDGET_TEST_MAIN(PlaybackStartupTest)
#include "PlaybackStartupTest.moc"
