// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "model/SettingDownloadMapper.h"

#include <QString>
#include <optional>

// The stored form of download options: the last used ones (record 1, overwritten whole), and
// the options each download was started with, kept with its file record.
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
    // Only in the JSON form: the last used options (record 1) do not keep it.
    bool embedTags = true;
    // Kept with a record's options only: record 1's table has no place for it, the settings
    // hold the current choice.
    SubtitleChoice subtitles;
    // Kept in a file record's options only; record 1 has no place for it.
    SponsorBlockChoice sponsorBlockChoice;

    SettingDownloadMapper toSettingMapper() const;
    // Record 1 for these options (the link is never stored).
    static SettingDownload fromSettingMapper(const SettingDownloadMapper &options);

    // A JSON object with the fields above (without id and isDownloadYdl); reading is as lenient
    // as toSettingMapper: what cannot be read takes its fallback. None for a text that is not
    // a JSON object.
    QString toJson() const;
    static std::optional<SettingDownload> fromJson(const QString &text);

    bool operator==(const SettingDownload &) const = default;
};
