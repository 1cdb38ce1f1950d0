// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "model/SettingDownloadMapper.h"

#include <QtGlobal>
#include <optional>

// The part of the media a download keeps, in whole seconds. A time the options carry that
// cannot be read counts as its default (the start, or the end of the media); a time the
// options do not use is never read.
struct TimeWindow
{
    qint64 start = 0;
    std::optional<qint64> end; // none: to the end of the media

    // The window the options ask for, for a media of `mediaLength` seconds (0: unknown). An end
    // at or past the end of a known media, or of 0, means the end of the media.
    static TimeWindow of(const SettingDownloadMapper &options, qint64 mediaLength);

    // A start before the end (always, without an end).
    bool isValid() const { return !end || start < *end; }
    // Seconds the result should last; none when it depends on a media of unknown length.
    std::optional<qint64> length() const;
    // Whether ffmpeg must be told where to stop: an end before the end of the media.
    bool cutsEnd(qint64 mediaLength) const { return end && (mediaLength <= 0 || *end < mediaLength); }

    // A span of the media, from `from` to `to` seconds, as it lies in the kept part: clipped to
    // the window and moved to start with it; none when nothing of it is kept.
    struct Span
    {
        double from = 0;
        double to = 0;
    };
    std::optional<Span> keptSpan(double from, double to) const;

    bool operator==(const TimeWindow &) const = default;
};
