#pragma once

#include <QString>
#include <optional>

class SettingDownloadMapper;

// The last used download options: one stored record, always id 1, overwritten whole.
struct SettingDownload
{
    qint64 id = 1;
    std::optional<QString> startTime;
    std::optional<QString> endTime;
    bool useStartTime = false;
    bool useEndTime = false;
    std::optional<bool> isDownloadYdl;
    bool dlVideo = false;
    bool dlAudio = false;
    bool dlThumbnail = false;
    bool dlSubtitles = false;
    QString vSize;
    QString aBitrate;
    std::optional<QString> vFormat;
    std::optional<QString> aFormat;
    bool sponsorBlock = false;

    SettingDownloadMapper toSettingMapper() const;
    bool operator==(const SettingDownload &) const = default;
};
