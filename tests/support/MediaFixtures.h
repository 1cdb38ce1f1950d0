#pragma once

#include <QString>

#include <optional>

// Test media made with the system's ffmpeg. The tools run while a local event loop spins,
// so an in-process LocalMediaServer keeps serving meanwhile.

// Empty when the tool is not on PATH.
QString ffmpegProgram();
QString ffprobeProgram();
QString ytDlpProgram();

// H.264 + AAC MP4, 320x240 at 25 fps, a keyframe every second (stream-copy cuts land within
// about a second), moov atom first.
bool makeVideoClip(const QString &path, int seconds, QString *error = nullptr);
// About this many MiB of barely compressible H.264 + AAC, for throughput benchmarks.
bool makeLargeVideoClip(const QString &path, int megabytes, QString *error = nullptr);
std::optional<double> probeDurationSeconds(const QString &path);
