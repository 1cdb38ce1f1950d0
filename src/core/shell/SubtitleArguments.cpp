// SPDX-License-Identifier: GPL-3.0-or-later
#include "shell/SubtitleArguments.h"

#include "shell/CommandLine.h"

#include <QLocale>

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
    if (placement(choice, container, video) == Placement::none)
        return {};
    QString arguments = QStringLiteral(" --write-subs");
    if (choice.automatic)
        arguments += QStringLiteral(" --write-auto-subs");
    // Tags hold letters, digits, '-' and '_' only, so as yt-dlp's patterns they match themselves.
    const QString languages = askedLanguages(choice, ownLanguage).join(QLatin1Char(','));
    if (!languages.isEmpty())
        arguments += QStringLiteral(" --sub-langs ") + CommandLine::quote(languages);
    // SubRip files either way: embedded ones are cut and put into the file by the final step.
    return arguments + QStringLiteral(" --convert-subs srt");
}

QStringList SubtitleArguments::askedLanguages(const SubtitleChoice &choice, const QString &ownLanguage)
{
    if (!choice.wanted())
        return {};
    if (choice.languages == SubtitleChoice::Languages::listed)
        return choice.listed;
    return ownLanguage.isEmpty() ? QStringList() : QStringList{ownLanguage};
}

QString SubtitleArguments::streamLanguage(const QString &tag)
{
    // As yt-dlp writes an embedded stream's language: ISO 639-2 for a two-letter code, else the
    // tag as it is.
    if (tag.size() == 2) {
        const QLocale::Language language = QLocale::codeToLanguage(tag, QLocale::ISO639Part1);
        if (language != QLocale::AnyLanguage)
            return QLocale::languageToCode(language, QLocale::ISO639Part2T);
    }
    return tag;
}

QString SubtitleArguments::embed(const QStringList &languages, int firstInput, const QString &container,
                                 bool everyStreamMapped)
{
    if (languages.isEmpty())
        return {};
    // The media's own subtitle streams make way for those asked for, as yt-dlp's embedding does.
    QString arguments = everyStreamMapped ? QStringLiteral(" -map -0:s?") : QStringLiteral(" -map 0:v? -map 0:a?");
    for (qsizetype i = 0; i < languages.size(); ++i)
        arguments += QStringLiteral(" -map %1:0 -metadata:s:s:%2 language=%3")
                         .arg(firstInput + i)
                         .arg(i)
                         .arg(streamLanguage(languages.at(i)));
    QString codec = QStringLiteral("srt");
    if (container == QLatin1String("mp4"))
        codec = QStringLiteral("mov_text");
    else if (container == QLatin1String("webm"))
        codec = QStringLiteral("webvtt");
    return arguments + QStringLiteral(" -c:s ") + codec;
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
