// SPDX-License-Identifier: GPL-3.0-or-later
#include "window/PlaybackStartup.h"

#include "base/HostServices.h"
#include "data/LibraryStore.h"
#include "platform/MediaControls.h"
#include "player/MediaControlsBridge.h"
#include "player/MusicPlayerProvider.h"
#include "player/VideoPlayerProvider.h"
#include "player/mpv/MpvAudioPlayer.h"
#include "player/mpv/MpvVideoEngine.h"
#include "registry/ServiceRegistry.h"
#include "widgets/ThumbnailCache.h"
#include "window/ScreenParts.h"

#include <QPointer>
#include <QWidget>

void PlaybackStartup::start(ServiceRegistry &registry, Options options)
{
    // LibraryStore must already be registered; it is dereferenced without a check.
    LibraryStore &store = *registry.get<LibraryStore>();
    auto music = std::make_shared<MusicPlayerProvider>(store, std::make_unique<MpvAudioPlayer>(options.audio));
    // The same object is registered twice, under its own type and under MusicPlayback, so both
    // lookups return one player.
    registry.registerService(music);
    registry.registerService(std::static_pointer_cast<MusicPlayback>(music));

    // The factory keeps its own copy of the video options, so it can build an engine after start()
    // has returned.
    auto video = std::make_shared<VideoPlayerProvider>(
        store, *music, [videoOptions = options.video] { return std::make_unique<MpvVideoEngine>(videoOptions); });
    registry.registerService(video);
    registry.registerService(std::static_pointer_cast<VideoPlayback>(video));
    // Without HostServices in the registry the screen saver is left alone.
    if (registry.contains<HostServices>()) {
        // The screen stays on while a video plays, as in any desktop player; paused or
        // stopped, the screen saver has its way again.
        QObject::connect(video.get(), &VideoPlayerProvider::isPlayingChanged, video.get(),
                         [host = registry.get<HostServices>()](bool playing) { host->keepScreenAwake(playing); });
    }
}

void PlaybackStartup::startMediaControls(ServiceRegistry &registry, QWidget *window, std::unique_ptr<MediaControls> controls)
{
    // Both players must be registered, so this has to run after start().
    if (!registry.contains<MusicPlayerProvider>() || !registry.contains<VideoPlayerProvider>())
        return;
    // The given controls are used when there are any; otherwise the platform's own.
    auto bridge = std::make_shared<MediaControlsBridge>(controls ? std::move(controls) : createPlatformMediaControls(),
                                                        *registry.get<MusicPlayerProvider>(),
                                                        *registry.get<VideoPlayerProvider>(),
                                                        ScreenParts::thumbnails(registry));
    // The window is held by QPointer, so Raise does nothing once it is gone.
    bridge->setRaiseHandler([window = QPointer<QWidget>(window)] {
        if (!window)
            return;
        window->showNormal();
        window->raise();
        window->activateWindow();
    });
    // Registering the bridge in the registry keeps it alive after this function returns.
    registry.registerService(bridge);
}
