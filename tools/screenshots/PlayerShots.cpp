// SPDX-License-Identifier: GPL-3.0-or-later
#include "PlayerShots.h"
#include "ShotHome.h"

#include "data/LibraryStore.h"
#include "window/AppServices.h"
#include "base/AppTheme.h"
#include "window/LumoraApp.h"
#include "window/MyHomePage.h"
#include "base/Router.h"
#include "player/MiniSizeVideo.h"
#include "player/MusicPlayerProvider.h"
#include "window/PlaybackStartup.h"
#include "player/PlayerOverlays.h"
#include "player/VideoPlayerProvider.h"
#include "registry/ServiceRegistry.h"
#include "startup/AppPaths.h"

#include <QDir>
#include <QMainWindow>
#include <QProcess>
#include <QTest>
#include <cstdio>

namespace {
// Runs ffmpeg to write a test file at path, replacing any file already there. For video it is a
// generated 1280x720, 30 fps, 30-second H.264 picture; otherwise it is a 200-second 440 Hz sine
// tone.
bool makeMedia(const QString &path, bool video)
{
    // -nostdin keeps ffmpeg from reading the terminal, -y keeps it from stopping to ask about an
    // existing file, and only errors are logged.
    QStringList arguments{QStringLiteral("-hide_banner"), QStringLiteral("-loglevel"), QStringLiteral("error"),
                          QStringLiteral("-nostdin"), QStringLiteral("-y")};
    if (video)
        arguments << QStringLiteral("-f") << QStringLiteral("lavfi") << QStringLiteral("-i")
                  << QStringLiteral("testsrc2=size=1280x720:rate=30:duration=30") << QStringLiteral("-pix_fmt")
                  << QStringLiteral("yuv420p") << QStringLiteral("-c:v") << QStringLiteral("libx264")
                  << QStringLiteral("-preset") << QStringLiteral("veryfast");
    else
        arguments << QStringLiteral("-f") << QStringLiteral("lavfi") << QStringLiteral("-i")
                  << QStringLiteral("sine=frequency=440:duration=200");
    arguments << path;
    QProcess ffmpeg;
    ffmpeg.start(QStringLiteral("ffmpeg"), arguments);
    // True only when ffmpeg ends by itself within two minutes with exit code 0; a program that
    // cannot start also fails the wait.
    return ffmpeg.waitForFinished(120000) && ffmpeg.exitStatus() == QProcess::NormalExit && ffmpeg.exitCode() == 0;
}

// Renders the window into a picture. On success it prints the file name on standard output and
// counts it in shots; on failure it says so on standard error and leaves shots as it was.
bool save(QWidget &window, const QString &name, int &shots)
{
    if (!window.grab().save(name)) {
        std::fprintf(stderr, "cannot save %s\n", qPrintable(name));
        return false;
    }
    std::printf("%s\n", qPrintable(name));
    ++shots;
    return true;
}
} // namespace

int takePlayerShots(const QString &output, const QString &workFolder)
{
    // Both media files are made once and shared by the two theme passes; if either fails, the run
    // ends with -1 before any picture is taken.
    const QString media = workFolder + QStringLiteral("/player-media");
    QDir().mkpath(media);
    if (!makeMedia(media + QStringLiteral("/song.mp3"), false) || !makeMedia(media + QStringLiteral("/clip.mp4"), true)) {
        std::fprintf(stderr, "ffmpeg could not make the media for the player pictures\n");
        return -1;
    }
    int shots = 0;
    // Each theme gets its own home folder, registry and window, so nothing stored or played in the
    // light pass carries into the dark one.
    for (const ThemeMode mode : {ThemeMode::light, ThemeMode::dark}) {
        const QString theme = mode == ThemeMode::dark ? QStringLiteral("dark") : QStringLiteral("light");
        const QString folder = workFolder + QStringLiteral("/player-") + theme;
        useShotHome(folder);
        ServiceRegistry registry;
        AppServices::start(registry);
        PlaybackStartup::start(registry);
        LibraryStore &store = *registry.get<LibraryStore>();
        YdlFolder trip(QStringLiteral("assets/svg/ic_folder.svg"), QStringLiteral("Road trip"), qint64(YdlFolderType::defaultFolder));
        trip.parentFolderId = RootFolderId::collections;
        store.addFolder(trip);
        // Adds a record pointing at one of the generated files, listed under All and the Road trip
        // folder, with a duration of 200 seconds (the song's length). The id read after addFile is
        // what the player and the route use.
        const auto add = [&](const QString &title, const QString &artist, const QString &format, const QString &file) {
            YdlFile record(format, media + QLatin1Char('/') + file, 100, 3, title, QStringLiteral("12-5-2025"),
                           QStringLiteral("https://example.org/watch"), QStringLiteral("720"));
            record.duration = 200;
            record.setMetaData(QStringLiteral(R"({"title": "%1", "artists": ["%2"]})").arg(title, artist));
            store.addFile(record, {RootFolderId::all, trip.id});
            return record.id;
        };
        // Two songs share song.mp3 and two clips share clip.mp4, so the folder holds four entries
        // with different titles.
        add(QStringLiteral("Morning drive"), QStringLiteral("The Open Road"), QStringLiteral("mp3"), QStringLiteral("song.mp3"));
        const qint64 song = add(QStringLiteral("Coastline at dusk"), QStringLiteral("Harbour Lights"), QStringLiteral("mp3"),
                                QStringLiteral("song.mp3"));
        add(QStringLiteral("Mountain pass, day two"), QString(), QStringLiteral("mp4"), QStringLiteral("clip.mp4"));
        const qint64 clip = add(QStringLiteral("Sunrise over the lake"), QString(), QStringLiteral("mp4"), QStringLiteral("clip.mp4"));

        QMainWindow window;
        // Declared after the registry, the window and the application are destroyed before it at
        // the end of each pass.
        LumoraApp lumora(registry, &window);
        lumora.theme().setMode(mode);
        setUpMainWindow(&window);
        QTest::qWait(600);

        auto music = registry.get<MusicPlayerProvider>();
        music->play(song, trip.id);
        music->toggleShowTrackList();
        QTest::qWait(1500);
        if (!save(window, QStringLiteral("%1/player-bar-list-%2.png").arg(output, theme), shots))
            return -1;
        music->close();

        // Opens the video screen for the last clip; for example, folder 7 and file 12 give
        // /ydl/video/7/12. The longer wait gives playback time before the grab.
        lumora.router().push(QStringLiteral("/ydl/video/%1/%2").arg(trip.id).arg(clip));
        QTest::qWait(2500);
        if (!save(window, QStringLiteral("%1/video-screen-%2.png").arg(output, theme), shots))
            return -1;

        // The video is left playing while the route moves to the Download folder, then the mini
        // player's list is expanded for its picture.
        lumora.router().replace(Router::sidebar(RootFolderId::download));
        QTest::qWait(500);
        lumora.home().players()->miniPlayer()->setListExpanded(true);
        QTest::qWait(1500);
        if (!save(window, QStringLiteral("%1/mini-player-%2.png").arg(output, theme), shots))
            return -1;
        // Stops the video before the pass ends and its registry is destroyed.
        registry.get<VideoPlayerProvider>()->stopPlayingVideo();
        QTest::qWait(200);
    }
    return shots;
}
