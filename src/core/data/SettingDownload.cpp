// SPDX-License-Identifier: GPL-3.0-or-later
#include "data/SettingDownload.h"

#include <nlohmann/json.hpp>

namespace {
// A missing key and a value of any other JSON type both read as none, so a number stored where
// text belongs is dropped instead of throwing.
std::optional<QString> optionalText(const nlohmann::json &object, const char *key)
{
    const auto it = object.find(key);
    if (it == object.end() || !it->is_string())
        return std::nullopt;
    return QString::fromStdString(it->get<std::string>());
}

// True only for a JSON true; a missing key, the string "true" or the number 1 all read as false.
bool flag(const nlohmann::json &object, const char *key)
{
    const auto it = object.find(key);
    return it != object.end() && it->is_boolean() && it->get<bool>();
}

// Leaves the key out for none, which optionalText reads back as none, so optional fields keep
// their state through toJson and fromJson.
void putOptional(nlohmann::json &object, const char *key, const std::optional<QString> &value)
{
    if (value)
        object[key] = value->toStdString();
}
} // namespace

SettingDownloadMapper SettingDownload::toSettingMapper() const
{
    SettingDownloadMapper options;
    // The link is left empty; stored options do not hold one.
    options.ytUrl = QString();
    // Missing times become "00:00:00" here, so going on through fromSettingMapper stores that text
    // where there was none.
    options.startTime = startTime.value_or(QStringLiteral("00:00:00"));
    options.endTime = endTime.value_or(QStringLiteral("00:00:00"));
    options.useStartTime = useStartTime;
    options.useEndTime = useEndTime;
    options.dlVideo = dlVideo;
    options.dlAudio = dlAudio;
    options.dlThumbnail = dlThumbnail;
    options.dlSubtitles = dlSubtitles;
    options.sponsorBlock = sponsorBlock;
    options.embedTags = embedTags;
    options.subtitles = subtitles;
    options.sponsorBlockChoice = sponsorBlockChoice;
    // Unknown stored sizes fall back to 1080p (not the default 720p), as earlier versions did.
    options.vSize = optionFromValue<VideoSize>(vSize).value_or(VideoSize::v1080p);
    // Empty or unknown bitrate text, which fromJson gives for a missing key, falls back to 128k.
    options.aBitrate = optionFromValue<AudioBitrate>(aBitrate).value_or(AudioBitrate::a128k);
    // A missing format stays none, and so does stored format text that optionFromValue cannot
    // read.
    options.vFormat = vFormat ? optionFromValue<VideoFormat>(*vFormat) : std::nullopt;
    options.aFormat = aFormat ? optionFromValue<AudioFormat>(*aFormat) : std::nullopt;
    return options;
}

SettingDownload SettingDownload::fromSettingMapper(const SettingDownloadMapper &options)
{
    SettingDownload stored;
    // Always record 1, and isDownloadYdl is set to true; the link in the options is not copied.
    stored.id = 1;
    stored.startTime = options.startTime;
    stored.endTime = options.endTime;
    stored.useStartTime = options.useStartTime;
    stored.useEndTime = options.useEndTime;
    stored.dlVideo = options.dlVideo;
    stored.dlAudio = options.dlAudio;
    stored.dlThumbnail = options.dlThumbnail;
    stored.dlSubtitles = options.dlSubtitles;
    stored.vSize = optionValue(options.vSize);
    stored.aBitrate = optionValue(options.aBitrate);
    stored.vFormat = options.vFormat ? std::optional<QString>(optionValue(*options.vFormat)) : std::nullopt;
    stored.aFormat = options.aFormat ? std::optional<QString>(optionValue(*options.aFormat)) : std::nullopt;
    stored.sponsorBlock = options.sponsorBlock;
    stored.embedTags = options.embedTags;
    stored.subtitles = options.subtitles;
    stored.sponsorBlockChoice = options.sponsorBlockChoice;
    stored.isDownloadYdl = true;
    return stored;
}

QString SettingDownload::toJson() const
{
    // Optional fields without a value are left out, not written as null; subtitles are written
    // only when wanted, and otherwise fromJson keeps the default SubtitleChoice.
    nlohmann::json object = nlohmann::json::object();
    putOptional(object, "startTime", startTime);
    putOptional(object, "endTime", endTime);
    object["useStartTime"] = useStartTime;
    object["useEndTime"] = useEndTime;
    object["dlVideo"] = dlVideo;
    object["dlAudio"] = dlAudio;
    object["dlThumbnail"] = dlThumbnail;
    object["dlSubtitles"] = dlSubtitles;
    object["vSize"] = vSize.toStdString();
    object["aBitrate"] = aBitrate.toStdString();
    putOptional(object, "vFormat", vFormat);
    putOptional(object, "aFormat", aFormat);
    object["sponsorBlock"] = sponsorBlock;
    object["embedTags"] = embedTags;
    if (subtitles.wanted())
        object["subtitles"] = nlohmann::json::parse(subtitles.toJson().toStdString());
    object["sponsorBlockMode"] = SponsorBlockChoice::modeValue(sponsorBlockChoice.mode).toStdString();
    // Categories are joined with commas into one string, so the categories a and b are stored as
    // "a,b".
    object["sponsorBlockCategories"] = sponsorBlockChoice.categories.join(QLatin1Char(',')).toStdString();
    return QString::fromStdString(object.dump());
}

std::optional<SettingDownload> SettingDownload::fromJson(const QString &text)
{
    // With exceptions off, bad text parses to a discarded value, which is not an object, so
    // malformed input returns none instead of throwing.
    const nlohmann::json object = nlohmann::json::parse(text.toStdString(), nullptr, false);
    if (!object.is_object())
        return std::nullopt;
    SettingDownload stored;
    stored.startTime = optionalText(object, "startTime");
    stored.endTime = optionalText(object, "endTime");
    stored.useStartTime = flag(object, "useStartTime");
    stored.useEndTime = flag(object, "useEndTime");
    stored.dlVideo = flag(object, "dlVideo");
    stored.dlAudio = flag(object, "dlAudio");
    stored.dlThumbnail = flag(object, "dlThumbnail");
    stored.dlSubtitles = flag(object, "dlSubtitles");
    // A missing size or bitrate becomes empty text, which toSettingMapper turns into 1080p and
    // 128k.
    stored.vSize = optionalText(object, "vSize").value_or(QString());
    stored.aBitrate = optionalText(object, "aBitrate").value_or(QString());
    stored.vFormat = optionalText(object, "vFormat");
    stored.aFormat = optionalText(object, "aFormat");
    stored.sponsorBlock = flag(object, "sponsorBlock");
    // Downloads stored before the setting existed write tags, as new ones do by default.
    stored.embedTags = !object.contains("embedTags") || flag(object, "embedTags");
    if (const auto it = object.find("subtitles"); it != object.end())
        stored.subtitles = SubtitleChoice::fromJson(QString::fromStdString(it->dump()));
    // Options stored before the choice existed, or unreadable: off.
    const auto mode = SponsorBlockChoice::modeFromValue(optionalText(object, "sponsorBlockMode").value_or(QString()));
    const auto categories =
        SponsorBlockChoice::categoriesFromText(optionalText(object, "sponsorBlockCategories").value_or(QString()));
    // Both parts must be readable; otherwise the default choice stays, even when only the
    // categories fail.
    if (mode && categories)
        stored.sponsorBlockChoice = {*mode, *categories};
    // id stays at its default of 1 and isDownloadYdl stays none, because the JSON never holds
    // them.
    return stored;
}
