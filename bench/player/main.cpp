// SPDX-License-Identifier: GPL-3.0-or-later
// The players as a user meets them, in the window under Xvfb: from a tap on a finished audio
// record to audible playback (the position advancing), a 720p30 H.264 clip for 20 s in the
// video screen (dropped frames, CPU time beside Debian's mpv player on the same file in the
// same display, resident memory while playing and after closing).
// With --after-approach, only the taps, the first one after the pointer has come onto the
// record's row in the Download folder (which loads libmpv in the background), as a person's
// pointer does before a click.
// Wall-clock figures grow with other work on the machine; the processor time beside them
// (all threads of the process) does not.
// Usage: lumora_player_bench WORK_FOLDER [--after-approach]   (run by bench/player.sh under xvfb-run)
#include "base/Router.h"
#include "data/LibraryStore.h"
#include "explorer/ExplorerPage.h"
#include "platform/ProcessMemory.h"
#include "player/AudioPlayer.h"
#include "player/MusicPlayerProvider.h"
#include "window/PlaybackStartup.h"
#include "player/VideoFrame.h"
#include "player/VideoPlayerProvider.h"
#include "player/VideoPlayerScreen.h"
#include "player/VideoPlayerView.h"
#include "player/mpv/MpvLibrary.h"
#include "player/mpv/MpvVideoEngine.h"
#include "registry/ServiceRegistry.h"
#include "startup/AppPaths.h"
#include "widgets/FolderListModel.h"
#include "widgets/FolderListView.h"
#include "window/AppServices.h"
#include "window/LumoraApp.h"
#include "window/MyHomePage.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QMainWindow>
#include <QMouseEvent>
#include <QProcess>
#include <QThread>
#include <QTimer>
#include <algorithm>
#include <cstdio>
#include <functional>
#include <malloc.h>
#include <sys/resource.h>
#include <unistd.h>

namespace {
double residentMegabytes(const QString &statusFile = QStringLiteral("/proc/self/status"))
{
    QFile status(statusFile);
    if (!status.open(QIODevice::ReadOnly))
        return 0;
    for (const QByteArray &line : status.readAll().split('\n'))
        if (line.startsWith("VmRSS:"))
            return line.mid(6).trimmed().split(' ').first().toDouble() / 1024.0;
    return 0;
}

// User and system CPU seconds of a process (all its threads).
double cpuSeconds(const QString &statFile = QStringLiteral("/proc/self/stat"))
{
    QFile stat(statFile);
    if (!stat.open(QIODevice::ReadOnly))
        return -1;
    const QByteArray line = stat.readAll();
    const QList<QByteArray> fields = line.mid(line.lastIndexOf(')') + 2).split(' ');
    return (fields.value(11).toDouble() + fields.value(12).toDouble()) / double(sysconf(_SC_CLK_TCK));
}

void wait(int ms)
{
    QEventLoop loop;
    QTimer::singleShot(ms, &loop, &QEventLoop::quit);
    loop.exec();
}

bool waitUntil(const std::function<bool()> &done, int timeoutMs)
{
    QElapsedTimer clock;
    clock.start();
    while (!done()) {
        if (clock.elapsed() > timeoutMs)
            return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
        QThread::msleep(1);
    }
    return true;
}

bool ffmpeg(const QStringList &arguments)
{
    QProcess process;
    process.start(QStringLiteral("ffmpeg"), QStringList{QStringLiteral("-hide_banner"), QStringLiteral("-loglevel"),
                                                        QStringLiteral("error"), QStringLiteral("-nostdin"),
                                                        QStringLiteral("-y")} + arguments);
    return process.waitForFinished(600000) && process.exitCode() == 0;
}

double median(QList<double> values)
{
    std::sort(values.begin(), values.end());
    const qsizetype n = values.size();
    return n == 0 ? 0 : (n % 2 ? values.at(n / 2) : (values.at(n / 2 - 1) + values.at(n / 2)) / 2);
}

qint64 mpvInteger(MpvVideoEngine &engine, const char *name)
{
    int64_t value = -1;
    mpv().getProperty(engine.core()->handle(), name, MPV_FORMAT_INT64, &value);
    return value;
}
} // namespace

int main(int argc, char **argv)
{
    ProcessMemory::limitArenas(); // as the program's runner does
    QApplication app(argc, argv);
    const QString work = argc > 1 ? QString::fromLocal8Bit(argv[1]) : QDir::tempPath() + QStringLiteral("/lumora-player-bench");
    const bool afterApproach = argc > 2 && qstrcmp(argv[2], "--after-approach") == 0;
    QDir().mkpath(work);
    const QString media = work + QStringLiteral("/media");
    QDir().mkpath(media);
    std::printf("making the media…\n");
    std::fflush(stdout);
    for (const QString &format : {QStringLiteral("mp3"), QStringLiteral("m4a"), QStringLiteral("wav")})
        if (!ffmpeg({QStringLiteral("-f"), QStringLiteral("lavfi"), QStringLiteral("-i"),
                     QStringLiteral("sine=frequency=440:duration=30"), media + QStringLiteral("/tone.") + format})) {
            std::fprintf(stderr, "ffmpeg failed\n");
            return 1;
        }
    const QString clipPath = media + QStringLiteral("/clip-720p30.mp4");
    if (!afterApproach && !QFile::exists(clipPath)
        && !ffmpeg({QStringLiteral("-f"), QStringLiteral("lavfi"), QStringLiteral("-i"),
                    QStringLiteral("testsrc2=size=1280x720:rate=30:duration=30"), QStringLiteral("-f"), QStringLiteral("lavfi"),
                    QStringLiteral("-i"), QStringLiteral("sine=frequency=300:duration=30"), QStringLiteral("-c:v"),
                    QStringLiteral("libx264"), QStringLiteral("-preset"), QStringLiteral("medium"), QStringLiteral("-b:v"),
                    QStringLiteral("3M"), QStringLiteral("-pix_fmt"), QStringLiteral("yuv420p"), QStringLiteral("-c:a"),
                    QStringLiteral("aac"), QStringLiteral("-shortest"), clipPath})) {
        std::fprintf(stderr, "ffmpeg failed\n");
        return 1;
    }

    // The window as the program makes it, with the players as they start there.
    AppPaths::set(work + QStringLiteral("/resources"), work + QStringLiteral("/documents"));
    ServiceRegistry registry;
    AppServices::start(registry);
    PlaybackStartup::start(registry);
    LibraryStore &store = *registry.get<LibraryStore>();
    YdlFolder folder(QStringLiteral("assets/svg/ic_folder.svg"), QStringLiteral("Bench"), qint64(YdlFolderType::defaultFolder));
    store.addFolder(folder);
    QList<qint64> tones;
    for (const QString &format : {QStringLiteral("mp3"), QStringLiteral("m4a"), QStringLiteral("wav")}) {
        YdlFile tone(format, media + QStringLiteral("/tone.") + format, 100, 3, QStringLiteral("Tone ") + format,
                     QStringLiteral("1-1-2025"), QStringLiteral("https://x"), {});
        store.addFile(tone, {folder.id});
        tones.append(tone.id);
    }
    YdlFile clip(QStringLiteral("mp4"), clipPath, 100, 3, QStringLiteral("Clip"), QStringLiteral("1-1-2025"),
                 QStringLiteral("https://x"), QStringLiteral("720"));
    store.addFile(clip, {folder.id});

    QMainWindow window;
    LumoraApp lumora(registry, &window);
    setUpMainWindow(&window);
    window.resize(1280, 800);
    wait(1500);
    const double idleRss = residentMegabytes();

    // 0. The pointer comes onto the first tone's row in the Download folder.
    double approachLoadMs = -1;
    double approachProcessorMs = -1;
    if (afterApproach) {
        auto *page = qobject_cast<ExplorerPage *>(lumora.home().currentPage());
        const int row = page ? page->model()->rowOfFile(tones.first()) : -1;
        if (row < 0 || MpvLibrary::isLoaded()) {
            std::fprintf(stderr, "the Download folder does not show the tone, or libmpv is loaded already\n");
            return 1;
        }
        QWidget *viewport = page->listView()->viewport();
        const QPoint at = page->listView()->visualRect(page->model()->index(row)).center();
        QMouseEvent move(QEvent::MouseMove, at, viewport->mapToGlobal(at), Qt::NoButton, Qt::NoButton, Qt::NoModifier);
        const double processorBefore = cpuSeconds();
        QElapsedTimer clock;
        clock.start();
        QApplication::sendEvent(viewport, &move);
        if (!waitUntil([] { return MpvLibrary::isLoaded(); }, 5000)) {
            std::fprintf(stderr, "libmpv was not loaded when the pointer came onto a playable row\n");
            return 1;
        }
        approachLoadMs = double(clock.nsecsElapsed()) / 1e6;
        approachProcessorMs = (cpuSeconds() - processorBefore) * 1000.0;
        wait(300);
    }
    const double approachedRss = residentMegabytes();

    // 1. Tap on a finished audio record → the position advances.
    auto music = registry.get<MusicPlayerProvider>();
    QList<double> latencies;
    double firstTapProcessorMs = -1;
    for (int run = 0; run < 15; ++run) {
        const qint64 id = tones.at(run % 3);
        QElapsedTimer clock;
        double at = -1;
        auto connection = QObject::connect(&music->player(), &AudioPlayer::positionChanged, [&](qint64 position) {
            if (position > 0 && at < 0)
                at = double(clock.nsecsElapsed()) / 1e6;
        });
        const double processorBefore = cpuSeconds();
        clock.start();
        registry.get<VideoPlayerProvider>()->stopPlayingVideo(); // as the row does before audio
        music->play(id, folder.id);
        const bool ok = waitUntil([&] { return at >= 0; }, 5000);
        QObject::disconnect(connection);
        if (!ok) {
            std::fprintf(stderr, "the audio did not start\n");
            return 1;
        }
        latencies.append(at);
        if (run == 0)
            firstTapProcessorMs = (cpuSeconds() - processorBefore) * 1000.0;
        music->close();
        wait(300);
    }
    // Without an approach the first tap loads libmpv; every tap starts an mpv core, since
    // closing gives it back.
    if (afterApproach) {
        std::printf("pointer onto a playable row → libmpv loaded on a worker thread: %.1f ms, processor time %.0f ms;"
                    " resident memory %.1f MB idle, %.1f MB after it\n",
                    approachLoadMs, approachProcessorMs, idleRss, approachedRss);
        std::printf("first tap after that → audible playback (position advancing), the player started then: %.1f ms"
                    " (target < 150 ms), processor time meanwhile %.0f ms (all threads, in clock ticks)\n",
                    latencies.first(), firstTapProcessorMs);
    } else {
        std::printf("first tap with nothing before it → audible playback (position advancing), libmpv loaded and the"
                    " player started then: %.1f ms (target < 150 ms), processor time meanwhile %.0f ms (all threads,"
                    " in clock ticks)\n",
                    latencies.first(), firstTapProcessorMs);
    }
    std::printf("tap → audible playback, 15 runs over mp3/m4a/wav, each starting a new mpv core: median %.1f ms, max"
                " %.1f ms (target < 150 ms)\n",
                median(latencies), *std::max_element(latencies.cbegin(), latencies.cend()));

    if (afterApproach)
        return 0;

    // 2. The clip for 20 s in the video screen.
    auto video = registry.get<VideoPlayerProvider>();
    lumora.router().push(QStringLiteral("/ydl/video/%1/%2").arg(folder.id).arg(clip.id));
    auto &engine = static_cast<MpvVideoEngine &>(video->engine());
    if (!waitUntil([&] { return engine.position().value_or(0) > 500; }, 20000)) {
        std::fprintf(stderr, "the video did not start\n");
        return 1;
    }
    auto *screen = qobject_cast<VideoPlayerScreen *>(lumora.home().currentPage());
    const QSize frameSize = screen ? screen->view()->videoFrame()->size() : QSize(1000, 520);
    const double cpuBefore = cpuSeconds();
    QElapsedTimer wall;
    wall.start();
    double playingRss = 0;
    while (wall.elapsed() < 20000) {
        wait(500);
        playingRss = std::max(playingRss, residentMegabytes());
    }
    const double ourCpu = cpuSeconds() - cpuBefore;
    const double ourWall = wall.elapsed() / 1000.0;
    const qint64 drops = mpvInteger(engine, "frame-drop-count");
    const qint64 decoderDrops = mpvInteger(engine, "decoder-frame-drop-count");
    const qint64 delayed = mpvInteger(engine, "vo-delayed-frame-count");

    // 3. Close the player and let it settle.
    video->stopPlayingVideo();
    lumora.router().pop();
    wait(3000);
    const double closedRss = residentMegabytes();
    // How much of that is free memory the allocator keeps rather than memory still in use.
    malloc_trim(0);
    const double trimmedRss = residentMegabytes();

    // 4. Debian's mpv on the same file, in the same display, drawing the same size.
    QProcess mpv;
    mpv.start(QStringLiteral("mpv"), {QStringLiteral("--no-config"), QStringLiteral("--ao=null"), QStringLiteral("--vo=gpu"),
                                      QStringLiteral("--gpu-context=x11egl"), // under Xvfb its probing stops at DRM
                                      QStringLiteral("--hwdec=no"), QStringLiteral("--really-quiet"),
                                      QStringLiteral("--geometry=%1x%2").arg(frameSize.width()).arg(frameSize.height()),
                                      QStringLiteral("--length=24"), clipPath});
    double mpvCpu = -1;
    if (mpv.waitForStarted(10000)) {
        const QString stat = QStringLiteral("/proc/%1/stat").arg(mpv.processId());
        wait(2000); // past its start, as above
        const double before = cpuSeconds(stat);
        QElapsedTimer mpvWall;
        mpvWall.start();
        wait(20000);
        mpvCpu = (cpuSeconds(stat) - before) * ourWall / (mpvWall.elapsed() / 1000.0);
        mpv.waitForFinished(30000);
    }

    std::printf("720p30 H.264 for %.1f s in the video screen (%dx%d): frame-drop-count %lld, decoder-frame-drop-count %lld,"
                " vo-delayed-frame-count %lld (target 0 and 0)\n",
                ourWall, frameSize.width(), frameSize.height(), qlonglong(drops), qlonglong(decoderDrops),
                qlonglong(delayed));
    if (mpvCpu > 0)
        std::printf("CPU time over those seconds: Lumora %.2f s, mpv %.2f s: %.2f × (target ≤ 1.3 ×)\n", ourCpu, mpvCpu,
                    ourCpu / mpvCpu);
    else
        std::printf("CPU time over those seconds: Lumora %.2f s; mpv could not run\n", ourCpu);
    std::printf("resident memory: idle %.1f MB (target < 50 MB), playing the clip %.1f MB, after closing %.1f MB (%+.1f MB against idle;"
                " target within 20 MB); %.1f MB once the allocator has returned its free memory\n",
                idleRss, playingRss, closedRss, closedRss - idleRss, trimmedRss);
    return 0;
}
