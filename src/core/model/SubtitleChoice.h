// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>
#include <QStringList>
#include <optional>

// Which subtitles a download brings along and where they go.
struct SubtitleChoice
{
    enum class Languages { none, own, listed };

    Languages languages = Languages::none;
    // Language tags as the site names them ("en", "pt-BR"), when `languages` is listed.
    QStringList listed;
    // The site's automatic captions stand in where no written subtitle exists.
    bool automatic = false;
    // Inside the media file where its container holds subtitles; else a ".srt" file beside it.
    bool embed = false;

    bool wanted() const { return languages != Languages::none; }

    // The command line's and the settings' form: "none", "own" or tags separated by commas.
    QString languagesText() const;
    // Reads that form; none for a text that is neither (an empty tag, a tag with characters a
    // language tag never holds).
    static std::optional<SubtitleChoice> fromLanguagesText(const QString &text);

    // As stored with a record's options and in the settings: a JSON object.
    QString toJson() const;
    // An unreadable text gives no subtitles.
    static SubtitleChoice fromJson(const QString &text);

    bool operator==(const SubtitleChoice &) const = default;
};
