// SPDX-License-Identifier: GPL-3.0-or-later
#include "shell/SubtitleArguments.h"

#include "shell/CommandLine.h"

#include <nlohmann/json.hpp>

namespace {
bool holdsSubtitles(const QString &container)
{
    return container == QLatin1String("mp4") || container == QLatin1String("mkv") ||
           container == QLatin1String("webm");
}
} // namespace

SubtitleArguments::Placement SubtitleArguments::placement(const SubtitleChoice &choice, const QString &container,
                                                          bool video)
{
    if (!choice.wanted())
        return Placement::none;
    return choice.embed && video && holdsSubtitles(container) ? Placement::embedded : Placement::beside;
}

QString SubtitleArguments::download(const SubtitleChoice &choice, const QString &container, bool video,
                                    const QString &ownLanguage)
{
    const Placement where = placement(choice, container, video);
    if (where == Placement::none)
        return {};
    QString arguments = QStringLiteral(" --write-subs");
    if (choice.automatic)
        arguments += QStringLiteral(" --write-auto-subs");
    // Tags hold letters, digits, '-' and '_' only, so as yt-dlp's patterns they match themselves.
    const QString languages =
        choice.languages == SubtitleChoice::Languages::listed ? choice.listed.join(QLatin1Char(',')) : ownLanguage;
    if (!languages.isEmpty())
        arguments += QStringLiteral(" --sub-langs ") + CommandLine::quote(languages);
    if (where == Placement::embedded) {
        const bool webm = container == QLatin1String("webm");
        arguments += QStringLiteral(" --convert-subs ") + (webm ? QStringLiteral("vtt") : QStringLiteral("srt")) +
                     QStringLiteral(" --embed-subs");
    } else {
        arguments += QStringLiteral(" --convert-subs srt");
    }
    return arguments;
}

QString SubtitleArguments::cut(const SubtitleChoice &choice, const QString &container, bool video, bool cutsStart,
                               bool everyStreamMapped)
{
    if (placement(choice, container, video) != Placement::embedded)
        return {};
    // Without a map ffmpeg keeps one subtitle stream only.
    const QString codec = container == QLatin1String("mp4") ? QStringLiteral("mov_text") : QStringLiteral("copy");
    const QString maps = everyStreamMapped ? QString() : QStringLiteral(" -map 0:v? -map 0:a? -map 0:s?");
    return maps + QStringLiteral(" -c:s ") + codec +
           (cutsStart ? QStringLiteral(" -copypriorss 0") : QString());
}

QString SubtitleArguments::ownLanguage(const QString &metadataJson)
{
    const nlohmann::json object = nlohmann::json::parse(metadataJson.toStdString(), nullptr, false);
    if (!object.is_object())
        return {};
    const auto it = object.find("language");
    if (it == object.end() || !it->is_string())
        return {};
    const QString language = QString::fromStdString(it->get<std::string>());
    // Only a single tag's shape may go into the command.
    const std::optional<SubtitleChoice> asTag = SubtitleChoice::fromLanguagesText(language);
    return asTag && asTag->listed.size() == 1 ? asTag->listed.constFirst() : QString();
}
