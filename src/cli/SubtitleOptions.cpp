// SPDX-License-Identifier: GPL-3.0-or-later
#include "SubtitleOptions.h"

namespace {
const QString kSubs = QStringLiteral("subs");
const QString kAuto = QStringLiteral("auto-subs");
const QString kEmbed = QStringLiteral("embed-subs");
} // namespace

void SubtitleOptions::addTo(QCommandLineParser &parser)
{
    parser.addOption({kSubs,
                      QStringLiteral("Subtitles: none, own (the video's own language) or language tags separated by "
                                     "commas (en,de); without it the choice in Settings"),
                      QStringLiteral("LANGS|own|none")});
    parser.addOption({kAuto, QStringLiteral("Take the site's automatic captions where no written subtitle exists")});
    parser.addOption({kEmbed, QStringLiteral("Put the subtitles into the file (mp4, mkv, webm); else .srt files "
                                             "beside it")});
}

// Returns none both when no subtitle option was given and on a usage error. Only the error case
// writes `error`. With --subs the two flags say exactly what is wanted, so an absent flag turns it
// off. Without --subs they can only switch on what the settings have. If current has automatic on,
// "--subs en" turns it off, while "--embed-subs" alone keeps it on and adds embed.
std::optional<SubtitleChoice> SubtitleOptions::read(const QCommandLineParser &parser, const SubtitleChoice &current,
                                                    QString &error)
{
    const bool flags = parser.isSet(kAuto) || parser.isSet(kEmbed);
    if (!parser.isSet(kSubs) && !flags)
        return std::nullopt;
    SubtitleChoice choice = current;
    if (parser.isSet(kSubs)) {
        const std::optional<SubtitleChoice> given = SubtitleChoice::fromLanguagesText(parser.value(kSubs));
        if (!given) {
            error = QStringLiteral("--subs takes none, own or language tags separated by commas, not '%1'")
                        .arg(parser.value(kSubs));
            return std::nullopt;
        }
        choice = *given;
    }
    choice.automatic = parser.isSet(kAuto) || (!parser.isSet(kSubs) && current.automatic);
    choice.embed = parser.isSet(kEmbed) || (!parser.isSet(kSubs) && current.embed);
    // A flag given with a choice that wants no subtitles, such as "--subs none --embed-subs", is
    // refused.
    if (!choice.wanted() && flags) {
        error = QStringLiteral("--auto-subs and --embed-subs need subtitles: give --subs");
        return std::nullopt;
    }
    return choice;
}
