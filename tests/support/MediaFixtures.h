// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>

#include <optional>

// Test media made with the system's ffmpeg. The tools run while a local event loop spins,
// so an in-process LocalMediaServer keeps serving meanwhile.

// Empty when the tool is not on PATH.
QString ffmpegProgram();
QString ffprobeProgram();
QString ytDlpProgram();
// yt-dlp, ffmpeg and ffprobe are all on PATH: what a real download needs.
bool mediaToolsInstalled();

// At the start of a test that runs real downloads.
#define REQUIRE_TOOLS()                                                                                    \
    do {                                                                                                   \
        if (!mediaToolsInstalled())                                                                        \
            QSKIP("yt-dlp, ffmpeg or ffprobe is not installed");                                          \
    } while (false)

// H.264 + AAC MP4, 320x240 at 25 fps, a keyframe every second (stream-copy cuts land within
// about a second), moov atom first.
bool makeVideoClip(const QString &path, int seconds, QString *error = nullptr);
// About this many MiB of barely compressible H.264 + AAC, for throughput benchmarks.
bool makeLargeVideoClip(const QString &path, int megabytes, QString *error = nullptr);
// A sine tone; the container and codec follow the extension: .mp3 (MP3), .m4a (AAC), .wav (PCM).
bool makeAudioClip(const QString &path, double seconds, QString *error = nullptr);
// A small picture with sound (320x180 at 25 fps, size and rate adjustable), by extension:
// .mp4 and .mkv (H.264 + AAC), .webm (VP8 + Vorbis).
bool makeSmallVideoClip(const QString &path, double seconds, QString *error = nullptr, const QString &size = QStringLiteral("320x180"),
                        int rate = 25);
std::optional<double> probeDurationSeconds(const QString &path);
