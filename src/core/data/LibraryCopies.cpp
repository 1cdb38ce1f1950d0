// SPDX-License-Identifier: GPL-3.0-or-later
#include "data/LibraryCopies.h"

#include "data/LibraryStore.h"
#include "util/LinkUtils.h"
#include "util/TimeUtils.h"

#include <QFileInfo>
#include <algorithm>

namespace {
// The video format wins when both are set; with neither, the empty format only matches copies
// whose format is also empty.
QString formatOf(const SettingDownloadMapper &options)
{
    if (options.vFormat)
        return optionValue(*options.vFormat);
    if (options.aFormat)
        return optionValue(*options.aFormat);
    return {};
}

// The part kept, as asked: start and end in seconds, 0 for "the beginning" and "the end".
std::pair<qint64, qint64> partOf(const SettingDownloadMapper &options)
{
    // A set useStartTime or useEndTime means the beginning or the end and gives 0; an unreadable
    // time also counts as 0.
    const qint64 start = options.useStartTime ? 0 : readClockTime(options.startTime).value_or(0);
    const qint64 end = options.useEndTime ? 0 : readClockTime(options.endTime).value_or(0);
    return {start, end};
}

QStringList sortedLower(const QStringList &names)
{
    // For example, {"Sponsor", "intro", "sponsor"} becomes {"intro", "sponsor"}, so order, case
    // and duplicates do not make two lists differ.
    QStringList lower;
    for (const QString &name : names)
        lower.append(name.toLower());
    std::sort(lower.begin(), lower.end());
    lower.removeDuplicates();
    return lower;
}

// A file without these segments is another file than one with them.
QStringList removedSegments(const SponsorBlockChoice &choice)
{
    // Other modes, or an inactive choice, count as nothing removed.
    if (choice.mode != SponsorBlockMode::remove || !choice.isActive())
        return {};
    return sortedLower(choice.categories);
}

bool sameSubtitles(const SubtitleChoice &held, const SubtitleChoice &wanted)
{
    // When no subtitles are wanted, any held subtitles fit; held automatic subtitles also satisfy
    // a request without them, but not the reverse.
    if (!wanted.wanted())
        return true;
    return held.languages == wanted.languages && held.embed == wanted.embed &&
           (held.automatic || !wanted.automatic) &&
           (wanted.languages != SubtitleChoice::Languages::listed || sortedLower(held.listed) == sortedLower(wanted.listed));
}

std::optional<YdlFile> firstFitting(const QList<YdlFile> &copies, const SettingDownloadMapper &wanted)
{
    // The first fitting copy in the store's order is returned, and only if its path is still a
    // regular file.
    for (const YdlFile &copy : copies)
        if (LibraryCopies::fits(copy, wanted) && QFileInfo(copy.path).isFile())
            return copy;
    return std::nullopt;
}
} // namespace

bool LibraryCopies::fits(const YdlFile &copy, const SettingDownloadMapper &wanted)
{
    if (copy.format != formatOf(wanted))
        return false;
    const std::optional<SettingDownloadMapper> held = copy.downloadOptions();
    // A copy without stored options ignores embedTags and fits only a request for the whole media,
    // without subtitles or removed segments.
    if (!held)
        return partOf(wanted) == std::pair<qint64, qint64>{0, 0} && !wanted.subtitles.wanted() &&
               removedSegments(wanted.sponsorBlockChoice).isEmpty();
    // Held tags also satisfy a request that does not ask for them.
    return partOf(*held) == partOf(wanted) && sameSubtitles(held->subtitles, wanted.subtitles) &&
           (held->embedTags || !wanted.embedTags) &&
           removedSegments(held->sponsorBlockChoice) == removedSegments(wanted.sponsorBlockChoice);
}

std::optional<YdlFile> LibraryCopies::ofLink(LibraryStore &store, const QString &link, const SettingDownloadMapper &wanted)
{
    return firstFitting(store.finishedCopies(QString(), QString(), cleanedLink(link)), wanted);
}

std::optional<YdlFile> LibraryCopies::ofMedia(LibraryStore &store, const MediaSummary &media, qint64 exceptId,
                                              const SettingDownloadMapper &wanted)
{
    // Without an id there is nothing to search by, so the store is not asked.
    if (media.mediaId.isEmpty())
        return std::nullopt;
    // exceptId keeps the record asking from matching itself.
    return firstFitting(store.finishedCopies(media.extractor, media.mediaId, QString(), exceptId), wanted);
}
