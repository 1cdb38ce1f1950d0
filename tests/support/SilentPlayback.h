// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "window/PlaybackStartup.h"

// The players as the program starts them, without sound (and, since no test window publishes
// them, without the desktop's media controls); with `drawsVideo` false nothing is drawn
// either (no display needed).
inline PlaybackStartup::Options silentPlaybackOptions(bool drawsVideo)
{
    PlaybackStartup::Options options;
    options.audio.audioOutput = QStringLiteral("null");
    options.video.audioOutput = QStringLiteral("null");
    if (!drawsVideo)
        options.video.videoOutput = QStringLiteral("null");
    return options;
}
