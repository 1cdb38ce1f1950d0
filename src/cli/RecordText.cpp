#include "RecordText.h"

#include <stdexcept>

QString RecordText::statusName(qint64 status)
{
    try {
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
    if (!running)
        return statusName(file.status);
    return ownedElsewhere ? statusName(file.status) + QStringLiteral(" elsewhere") : statusName(valueOf(DownloadStatus::paused));
}

QString RecordText::title(const YdlFile &file)
{
    if (!file.title.isEmpty())
        return file.title;
    if (!file.summary().title.isEmpty())
        return file.summary().title;
    return file.url;
}
