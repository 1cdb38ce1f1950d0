// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>

// Pictures of the players in the window, light and dark: the player bar with the playing
// list open, the video screen, and the mini player. Makes its own media with ffmpeg.
// Returns how many pictures were saved, or -1 on a failure (said on standard error).
int takePlayerShots(const QString &output, const QString &workFolder);
