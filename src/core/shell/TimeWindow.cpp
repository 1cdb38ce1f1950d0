// SPDX-License-Identifier: GPL-3.0-or-later
#include "shell/TimeWindow.h"

#include "util/TimeUtils.h"

#include <algorithm>

TimeWindow TimeWindow::of(const SettingDownloadMapper &options, qint64 mediaLength)
{
    TimeWindow window;
    window.start = options.useStartTime ? 0 : readClockTime(options.startTime).value_or(0);
    const qint64 requestedEnd = options.useEndTime ? 0 : readClockTime(options.endTime).value_or(0);
    // With a known length, an end of 0 or one at or past the length becomes the length. For a
    // 600-second media, an end of 900 gives 600 and an end of 120 stays 120. With an unknown
    // length, an end of 0 leaves end empty.
    if (mediaLength > 0)
        window.end = (requestedEnd == 0 || requestedEnd >= mediaLength) ? mediaLength : requestedEnd;
    else if (requestedEnd > 0)
        window.end = requestedEnd;
    return window;
}

std::optional<qint64> TimeWindow::length() const
{
    if (!end)
        return std::nullopt;
    return *end - start;
}

std::optional<TimeWindow::Span> TimeWindow::keptSpan(double from, double to) const
{
    const double windowStart = double(start);
    // For a window of 30 to 90 and a span of 20 to 50, the kept part is 30 to 50, returned as 0 to
    // 20. A span of 95 to 100 gives keptTo 90, which is not past keptFrom 95, so none.
    const double keptFrom = std::max(from, windowStart);
    const double keptTo = end ? std::min(to, double(*end)) : to;
    if (keptTo <= keptFrom)
        return std::nullopt;
    return Span{keptFrom - windowStart, keptTo - windowStart};
}
