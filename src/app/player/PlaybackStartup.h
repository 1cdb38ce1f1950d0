#pragma once

#include "platform/MediaControls.h"
#include "player/mpv/MpvCore.h"

#include <memory>

class QWidget;
class ServiceRegistry;

// Start-up of the players: the one audio player and the music player, the video player
// (its engine made on first use), and the desktop's media controls (with the artwork from
// the thumbnail cache, which needs the registry's HttpClient). Registered under their own
// types and under MusicPlayback and VideoPlayback. Needs the library and the settings in the
// registry. Nothing here loads libmpv: each player starts its mpv core on its first play.
namespace PlaybackStartup {
struct Options
{
    MpvCore::Options audio;                                          // mpv's own audio choice
    MpvCore::Options video{QString(), QStringLiteral("libmpv"), false}; // drawn into the views
    // Defaults to the desktop's (MPRIS on Linux); tests hand in their own.
    std::unique_ptr<MediaControls> mediaControls;
};

void start(ServiceRegistry &registry, Options options = {});
// "Raise" from the desktop's media controls brings `window` up.
void setRaiseWindow(ServiceRegistry &registry, QWidget *window);
} // namespace PlaybackStartup
