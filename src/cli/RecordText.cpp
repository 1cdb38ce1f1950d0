// SPDX-License-Identifier: GPL-3.0-or-later
#include "RecordText.h"

#include <stdexcept>

QString RecordText::statusName(qint64 status)
{
    try {
        // downloadStatusFromValue throws std::invalid_argument for a value no status has, which
        // gives "unknown". Otherwise only the dot-separated field after the first dot of the name
        // is kept.
        return toString(downloadStatusFromValue(status)).section(QLatin1Char('.'), 1);
    } catch (const std::invalid_argument &) {
        return QStringLiteral("unknown");
    }
}

QString RecordText::shownStatus(const YdlFile &file, bool ownedElsewhere)
{
    const bool running = file.status == valueOf(DownloadStatus::fetching) ||
                         file.status == valueOf(DownloadStatus::downloading) ||
                         file.status == valueOf(DownloadStatus::processing);
    // A record that is fetching, downloading or processing and not run by another program is shown
    // as paused. Any other status is shown as stored.
    if (!running || ownedElsewhere)
        return statusName(file.status);
    return statusName(valueOf(DownloadStatus::paused));
}

QString RecordText::title(const YdlFile &file)
{
    const QString shown = file.shownTitle();
    // Falls back to the record's link when it has no title to show.
    return shown.isEmpty() ? file.url : shown;
}
