// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "platform/MediaControls.h"
#include "player/mpv/MpvCore.h"

#include <memory>

class QWidget;
class ServiceRegistry;

// Start-up of the players: the one audio player and the music player, the video player
// (its engine made on first use), registered under their own types and under MusicPlayback
// and VideoPlayback; then, apart, the desktop's media controls (with the artwork from the
// thumbnail cache, which needs the registry's HttpClient). Needs the library and the settings
// in the registry; with the runner's HostServices there, a playing video keeps the screen on.
// Nothing here loads libmpv: each player starts its mpv core on its first play.
namespace PlaybackStartup {
struct Options
{
    MpvCore::Options audio;                                          // mpv's own audio choice
    MpvCore::Options video{QString(), QStringLiteral("libmpv"), false}; // drawn into the views
};

void start(ServiceRegistry &registry, Options options = {});
// Publishes the players to the desktop's media controls (MPRIS on Linux unless `controls` is
// given), whose "Raise" brings `window` up. The window calls it after its first frame:
// reaching the session bus takes round trips. Does nothing without players.
void startMediaControls(ServiceRegistry &registry, QWidget *window, std::unique_ptr<MediaControls> controls = {});
} // namespace PlaybackStartup
