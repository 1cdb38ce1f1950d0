#include "model/SettingDownloadMapper.h"

#include "data/LibraryStore.h"

namespace {
QString boolText(bool value)
{
    return value ? QStringLiteral("true") : QStringLiteral("false");
}
} // namespace

SettingDownloadMapper SettingDownloadMapper::set(const Changes &changes) const
{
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
    next.vFormat = changes.aFormat ? std::nullopt : (changes.vFormat ? changes.vFormat : vFormat);
    next.aFormat = changes.vFormat ? std::nullopt : (changes.aFormat ? changes.aFormat : aFormat);
    return next;
}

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

SettingDownload SettingDownloadMapper::toSettingDownload() const
{
    SettingDownload stored;
    stored.id = 1;
    stored.startTime = startTime;
    stored.endTime = endTime;
    stored.useStartTime = useStartTime;
    stored.useEndTime = useEndTime;
    stored.dlVideo = dlVideo;
    stored.dlAudio = dlAudio;
    stored.dlThumbnail = dlThumbnail;
    stored.dlSubtitles = dlSubtitles;
    stored.vSize = optionValue(vSize);
    stored.aBitrate = optionValue(aBitrate);
    stored.vFormat = vFormat ? std::optional<QString>(optionValue(*vFormat)) : std::nullopt;
    stored.aFormat = aFormat ? std::optional<QString>(optionValue(*aFormat)) : std::nullopt;
    stored.sponsorBlock = sponsorBlock;
    stored.isDownloadYdl = true;
    return stored;
}

SettingDownloadMapper SettingDownload::toSettingMapper() const
{
    SettingDownloadMapper options;
    options.ytUrl = QString();
    options.startTime = startTime.value_or(QStringLiteral("00:00:00"));
    options.endTime = endTime.value_or(QStringLiteral("00:00:00"));
    options.useStartTime = useStartTime;
    options.useEndTime = useEndTime;
    options.dlVideo = dlVideo;
    options.dlAudio = dlAudio;
    options.dlThumbnail = dlThumbnail;
    options.dlSubtitles = dlSubtitles;
    options.sponsorBlock = sponsorBlock;
    // Unknown stored sizes fall back to 1080p (not the default 720p), as earlier versions did.
    options.vSize = optionFromValue<VideoSize>(vSize).value_or(VideoSize::v1080p);
    options.aBitrate = optionFromValue<AudioBitrate>(aBitrate).value_or(AudioBitrate::a128k);
    options.vFormat = vFormat ? optionFromValue<VideoFormat>(*vFormat) : std::nullopt;
    options.aFormat = aFormat ? optionFromValue<AudioFormat>(*aFormat) : std::nullopt;
    return options;
}

SettingDownloadMapper SettingDownloadMapper::load(LibraryStore &store)
{
    const auto stored = store.getSettingDownload(1);
    return stored ? stored->toSettingMapper() : SettingDownloadMapper{};
}

void SettingDownloadMapper::save(LibraryStore &store) const
{
    store.putSettingDownload(toSettingDownload());
}
