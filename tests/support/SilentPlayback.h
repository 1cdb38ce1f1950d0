// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "QuietMediaControls.h"
#include "player/PlaybackStartup.h"

// The players as the program starts them, without sound and without a desktop to publish to;
// with `drawsVideo` false nothing is drawn either (no display needed).
inline PlaybackStartup::Options silentPlaybackOptions(bool drawsVideo)
{
    PlaybackStartup::Options options;
    options.audio.audioOutput = QStringLiteral("null");
    options.video.audioOutput = QStringLiteral("null");
    if (!drawsVideo)
        options.video.videoOutput = QStringLiteral("null");
    options.mediaControls = std::make_unique<QuietMediaControls>();
    return options;
}
