// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>
#include <optional>

// What a finished download must be before it counts as one: a file that is there, is not
// empty, and whose length (read with ffprobe) is what its time window asked for.
namespace MediaCheck {
// Allowed difference between the length asked for and the length read, in seconds.
double tolerance(qint64 expectedSeconds);

// The problem with the result, in words for the user; none when it is sound. `probedSeconds`
// is none when ffprobe could not read the file; `expectedSeconds` none when the length is not
// known in advance (then any length above zero will do). `ffprobeAvailable` false: the length
// cannot be read here and is not checked. `startsLater`: the part asked for begins after the
// start of the media, so a result with nothing in it most likely means it lies past the end.
std::optional<QString> problem(bool exists, qint64 size, bool ffprobeAvailable, std::optional<double> probedSeconds,
                               std::optional<qint64> expectedSeconds, bool startsLater = false);

// ffprobe beside the ffmpeg in use, else the one on PATH; empty when there is none.
QString ffprobeFor(const QString &ffmpegPath);
// The arguments (after the quoted program) that make ffprobe print the file's length alone.
QString durationArguments(const QString &path);
// The length ffprobe printed; none for anything but a number. "N/A" (ffprobe read the file and
// found no length in it: no frames at all, as a part past the end of the media gives) is 0 s.
std::optional<double> readDuration(const QString &output);
} // namespace MediaCheck
