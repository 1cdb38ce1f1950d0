// SPDX-License-Identifier: GPL-3.0-or-later
#include "shell/TimeWindow.h"

#include "util/TimeUtils.h"

TimeWindow TimeWindow::of(const SettingDownloadMapper &options, qint64 mediaLength)
{
    TimeWindow window;
    window.start = options.useStartTime ? 0 : readClockTime(options.startTime).value_or(0);
    const qint64 requestedEnd = options.useEndTime ? 0 : readClockTime(options.endTime).value_or(0);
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
