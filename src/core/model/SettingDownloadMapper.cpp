// SPDX-License-Identifier: GPL-3.0-or-later
#include "model/SettingDownloadMapper.h"


namespace {
// Gives toString its "true" or "false" words for a flag.
QString boolText(bool value)
{
    return value ? QStringLiteral("true") : QStringLiteral("false");
}
} // namespace

SettingDownloadMapper SettingDownloadMapper::set(const Changes &changes) const
{
    // Starts from a full copy, so fields that Changes lacks (dlThumbnail, sponsorBlock,
    // sponsorBlockChoice, embedTags, subtitles) and those left empty in it carry over unchanged.
    SettingDownloadMapper next = *this;
    if (changes.aBitrate)
        next.aBitrate = *changes.aBitrate;
    if (changes.dlAudio)
        next.dlAudio = *changes.dlAudio;
    if (changes.dlSubtitles)
        next.dlSubtitles = *changes.dlSubtitles;
    if (changes.dlVideo)
        next.dlVideo = *changes.dlVideo;
    if (changes.endTime)
        next.endTime = *changes.endTime;
    if (changes.startTime)
        next.startTime = *changes.startTime;
    if (changes.useEndTime)
        next.useEndTime = *changes.useEndTime;
    if (changes.useStartTime)
        next.useStartTime = *changes.useStartTime;
    if (changes.vSize)
        next.vSize = *changes.vSize;
    if (changes.ytUrl)
        next.ytUrl = *changes.ytUrl;
    // Each format looks at both changes. With vFormat alone given, aFormat becomes none; with
    // aFormat alone, vFormat becomes none; with both given, both end up none; with neither, both
    // stay as they were.
    next.vFormat = changes.aFormat ? std::nullopt : (changes.vFormat ? changes.vFormat : vFormat);
    next.aFormat = changes.vFormat ? std::nullopt : (changes.aFormat ? changes.aFormat : aFormat);
    return next;
}

// Prints dlThumbnail, which set cannot change, but not useStartTime, useEndTime, sponsorBlock,
// embedTags or subtitles, so two values that differ only there print alike.
QString SettingDownloadMapper::toString() const
{
    return QStringLiteral("YtDlpConfig{ytUrl: ") + ytUrl + QStringLiteral(", startTime: ") + startTime +
           QStringLiteral(", endTime: ") + endTime + QStringLiteral(", dlVideo: ") + boolText(dlVideo) +
           QStringLiteral(", dlAudio: ") + boolText(dlAudio) + QStringLiteral(", dlThumbnail: ") +
           boolText(dlThumbnail) + QStringLiteral(", dlSubtitles: ") + boolText(dlSubtitles) +
           QStringLiteral(", vSize: ") + optionText<VideoSize>(vSize) + QStringLiteral(", aBitrate: ") +
           optionText<AudioBitrate>(aBitrate) + QStringLiteral(", vFormat: ") + optionText(vFormat) +
           QStringLiteral(", aFormat: ") + optionText(aFormat) + QLatin1Char('}');
}
