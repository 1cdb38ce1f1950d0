// SPDX-License-Identifier: GPL-3.0-or-later
#include "player/PlaybackStartup.h"

#include "data/LibraryStore.h"
#include "platform/MediaControls.h"
#include "player/MediaControlsBridge.h"
#include "player/MusicPlayerProvider.h"
#include "player/VideoPlayerProvider.h"
#include "player/mpv/MpvAudioPlayer.h"
#include "player/mpv/MpvVideoEngine.h"
#include "registry/ServiceRegistry.h"
#include "widgets/ThumbnailCache.h"

#include <QPointer>
#include <QWidget>

// The registry's LibraryStore is dereferenced without a check, so it must be registered before
// start runs. The music player is built first because the video player and the media-controls
// bridge both take it by reference.
void PlaybackStartup::start(ServiceRegistry &registry, Options options)
{
    LibraryStore &store = *registry.get<LibraryStore>();
    auto music = std::make_shared<MusicPlayerProvider>(store, std::make_unique<MpvAudioPlayer>(options.audio));
    registry.registerService(music);
    // Each player is registered twice, under its concrete type and under its playback interface,
    // so a lookup by either type gets the same shared object.
    registry.registerService(std::static_pointer_cast<MusicPlayback>(music));

    // Only a factory is handed over here: no engine exists until the provider calls it, and each
    // call builds one from the copy of the video options held by the lambda.
    auto video = std::make_shared<VideoPlayerProvider>(
        store, *music, [videoOptions = options.video] { return std::make_unique<MpvVideoEngine>(videoOptions); });
    registry.registerService(video);
    registry.registerService(std::static_pointer_cast<VideoPlayback>(video));

    // Controls passed in through the options win; otherwise the platform's own are made.
    std::unique_ptr<MediaControls> controls =
        options.mediaControls ? std::move(options.mediaControls) : createPlatformMediaControls();
    registry.registerService(
        std::make_shared<MediaControlsBridge>(std::move(controls), *music, *video, ThumbnailCache::shared(registry)));
}

// Does nothing unless start has already registered the bridge. The QPointer lets the handler skip
// the work once the window has been destroyed instead of touching a dangling widget.
void PlaybackStartup::setRaiseWindow(ServiceRegistry &registry, QWidget *window)
{
    if (!registry.contains<MediaControlsBridge>())
        return;
    registry.get<MediaControlsBridge>()->setRaiseHandler([window = QPointer<QWidget>(window)] {
        if (!window)
            return;
        window->showNormal();
        window->raise();
        window->activateWindow();
    });
}
