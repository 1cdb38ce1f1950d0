// SPDX-License-Identifier: GPL-3.0-or-later
#include "model/SubtitleChoice.h"

#include <QRegularExpression>
#include <nlohmann/json.hpp>

namespace {
const QLatin1String kNone("none");
const QLatin1String kOwn("own");

// One to 35 characters, the first a letter or digit and the rest letters, digits, '_' or '-'.
// "pt-BR" passes; "-en", "en us" and an empty tag do not.
bool isLanguageTag(const QString &tag)
{
    static const QRegularExpression shape(QStringLiteral("^[A-Za-z0-9][A-Za-z0-9_-]{0,34}$"));
    return shape.match(tag).hasMatch();
}
} // namespace

QString SubtitleChoice::languagesText() const
{
    // A listed choice prints its tags in the order they were first read, in the form
    // fromLanguagesText accepts.
    switch (languages) {
    case Languages::none:
        return kNone;
    case Languages::own:
        return kOwn;
    case Languages::listed:
        return listed.join(QLatin1Char(','));
    }
    return kNone;
}

std::optional<SubtitleChoice> SubtitleChoice::fromLanguagesText(const QString &text)
{
    SubtitleChoice choice;
    // "none" and "own" match only in lower case after trimming. Anything else is taken as a tag
    // list, so an empty text fails on its single empty tag.
    const QString trimmed = text.trimmed();
    if (trimmed == kNone)
        return choice;
    if (trimmed == kOwn) {
        choice.languages = Languages::own;
        return choice;
    }
    // Repeated tags keep their first place: "en, de,en" gives en then de.
    for (const QString &part : trimmed.split(QLatin1Char(','))) {
        const QString tag = part.trimmed();
        if (!isLanguageTag(tag))
            return std::nullopt;
        if (!choice.listed.contains(tag))
            choice.listed.append(tag);
    }
    choice.languages = Languages::listed;
    return choice;
}

QString SubtitleChoice::toJson() const
{
    nlohmann::json object = nlohmann::json::object();
    object["languages"] = languagesText().toStdString();
    object["automatic"] = automatic;
    object["embed"] = embed;
    return QString::fromStdString(object.dump());
}

SubtitleChoice SubtitleChoice::fromJson(const QString &text)
{
    // Parsing without exceptions. Bad JSON yields a discarded value that is no object, and that
    // gives the default choice.
    const nlohmann::json object = nlohmann::json::parse(text.toStdString(), nullptr, false);
    if (!object.is_object())
        return {};
    const auto languages = object.find("languages");
    if (languages == object.end() || !languages->is_string())
        return {};
    // A languages text that fails to read falls back to no subtitles, yet the two flags below are
    // still taken from the object.
    SubtitleChoice choice =
        fromLanguagesText(QString::fromStdString(languages->get<std::string>())).value_or(SubtitleChoice());
    // Only a JSON true counts; a missing key, the string "true" or the number 1 leaves the flag
    // off.
    const auto flag = [&](const char *key) {
        const auto it = object.find(key);
        return it != object.end() && it->is_boolean() && it->get<bool>();
    };
    choice.automatic = flag("automatic");
    choice.embed = flag("embed");
    return choice;
}
