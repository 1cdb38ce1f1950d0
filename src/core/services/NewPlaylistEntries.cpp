// SPDX-License-Identifier: GPL-3.0-or-later
#include "services/NewPlaylistEntries.h"

#include "util/LinkUtils.h"

#include <QSet>
#include <algorithm>

namespace {
// The key of yt-dlp's generic extractor, in lower case as keyOf makes it.
const QString kGeneric = QStringLiteral("generic");

QString linkOf(const VideoInfo &entry)
{
    // Prefers the entry's url and falls back to webpageUrl; the result is empty when neither is
    // set.
    if (entry.url && !entry.url->isEmpty())
        return *entry.url;
    return entry.webpageUrl.value_or(QString());
}
} // namespace

QString NewPlaylistEntries::identity(const EntryKey &key)
{
    // For example, extractor youtube with id abc gives "youtube abc", while an entry without an id
    // gives "link " followed by its cleaned link.
    if (key.mediaId.isEmpty())
        return QStringLiteral("link ") + key.cleanLink;
    return key.extractor + QLatin1Char(' ') + key.mediaId;
}

qsizetype NewPlaylistEntries::firstOfSameMedia(const QList<VideoInfo> &entries, qsizetype position)
{
    const QString wanted = identity(keyOf(entries.at(position)));
    // Only earlier entries with a non-empty url count, just as in positions, so the result is the
    // entry positions would have kept for that media.
    for (qsizetype earlier = 0; earlier < position; ++earlier) {
        const VideoInfo &entry = entries.at(earlier);
        if (entry.url && !entry.url->isEmpty() && identity(keyOf(entry)) == wanted)
            return earlier;
    }
    return position;
}

NewPlaylistEntries::EntryKey NewPlaylistEntries::keyOf(const VideoInfo &entry)
{
    EntryKey key;
    const QString link = linkOf(entry);
    key.cleanLink = link.isEmpty() ? QString() : cleanedLink(link);
    const QString extractor = entry.ieKey.value_or(QString()).toLower();
    const QString id = entry.id.value_or(QString());
    // If either value is missing, both extractor and mediaId stay empty, so identity and holds
    // fall back to the cleaned link.
    if (extractor.isEmpty() || id.isEmpty())
        return key;
    key.extractor = extractor;
    // The generic extractor's ids are the link's last segment; its records keep the page's link.
    key.mediaId = extractor == kGeneric ? key.cleanLink : id;
    return key;
}

bool NewPlaylistEntries::holds(const YdlFile &record, const EntryKey &entry)
{
    const MediaSummary &media = record.summary();
    // Matches by extractor and id first; an entry without an id skips this step.
    if (!entry.mediaId.isEmpty() && media.mediaId == entry.mediaId && media.extractor == entry.extractor)
        return true;
    // With no id and no link there is nothing left to compare, so the record does not hold the
    // entry.
    if (entry.cleanLink.isEmpty())
        return false;
    // A generic record keeps the cleaned page link as its media id.
    if (media.extractor == kGeneric && media.mediaId == entry.cleanLink)
        return true;
    // As a last resort, the record's own url is cleaned the same way and compared.
    return cleanedLink(record.url) == entry.cleanLink;
}

QList<qsizetype> NewPlaylistEntries::positions(const QList<VideoInfo> &entries, const QList<YdlFile> &folderRecords)
{
    QList<qsizetype> fresh;
    QSet<QString> seen;
    for (qsizetype position = 0; position < entries.size(); ++position) {
        const VideoInfo &entry = entries.at(position);
        // Entries without a url cannot be downloaded; they are neither offered nor marked as seen.
        if (!entry.url || entry.url->isEmpty())
            continue;
        const EntryKey key = keyOf(entry);
        // Only the first entry of each media is weighed, and later duplicates are dropped even
        // when the first is already in the folder.
        if (seen.contains(identity(key)))
            continue;
        seen.insert(identity(key));
        // Each entry scans every record, so n entries against m records cost n times m holds
        // calls.
        const bool inFolder = std::any_of(folderRecords.cbegin(), folderRecords.cend(),
                                          [&key](const YdlFile &record) { return holds(record, key); });
        if (!inFolder)
            fresh.append(position);
    }
    return fresh;
}
