// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "model/OptionEnums.h"
#include "model/SubtitleChoice.h"
#include "model/SponsorBlockChoice.h"

#include <QString>
#include <optional>

// The options of a download, as the user set them. An immutable value: `set` makes a new one.
class SettingDownloadMapper
{
public:
    // Fields `set` may change; members in the order of its named arguments.
    struct Changes
    {
        std::optional<AudioBitrate> aBitrate;
        std::optional<AudioFormat> aFormat;
        std::optional<bool> dlAudio;
        std::optional<bool> dlSubtitles;
        std::optional<bool> dlVideo;
        std::optional<QString> endTime;
        std::optional<QString> startTime;
        std::optional<bool> useEndTime;
        std::optional<bool> useStartTime;
        std::optional<VideoFormat> vFormat;
        std::optional<VideoSize> vSize;
        std::optional<QString> ytUrl;
    };

    QString ytUrl;
    QString startTime = QStringLiteral("00:00:00");
    QString endTime = QStringLiteral("00:00:00");
    bool useStartTime = true; // start at the beginning of the media
    bool useEndTime = true;   // run to the end of the media
    bool dlVideo = true;
    bool dlAudio = false;
    bool dlThumbnail = false;
    bool dlSubtitles = false;
    VideoSize vSize = VideoSize::v720p;
    AudioBitrate aBitrate = AudioBitrate::a128k;
    std::optional<VideoFormat> vFormat = VideoFormat::mp4;
    std::optional<AudioFormat> aFormat;
    bool sponsorBlock = false; // set when sponsorBlockChoice asks yt-dlp for anything
    SponsorBlockChoice sponsorBlockChoice;
    // Title, artist, date, cover and chapters written into the file (a setting, not an
    // option of the download bar; kept with each download so a resumed one does the same).
    bool embedTags = true;
    // Not printed by toString; the settings give it to each new download.
    SubtitleChoice subtitles;

    // A copy with the given fields changed. The two formats exclude each other: giving one
    // clears the other, giving both clears both.
    SettingDownloadMapper set(const Changes &changes) const;
    QString toString() const;

    bool operator==(const SettingDownloadMapper &) const = default;
};
