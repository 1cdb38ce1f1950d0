// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>

// Facts about the operating system the program runs on.
namespace PlatformInfo {
// File name of the application's own yt-dlp executable in the tool folder.
QString ytDlpFileName();
QString ffmpegFileName();
// Name of yt-dlp and ffmpeg when installed by the system (looked up on PATH).
QString systemYtDlpName();
QString systemFfmpegName();
// The operating system's name as the update service knows it.
QString updateServiceOsName();
// Whether a graphics device that can draw is there at all (on Linux, a DRM render node).
// Without one, OpenGL can only be drawn by the processor.
bool hasGraphicsDevice();
} // namespace PlatformInfo
