// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "data/YdlFile.h"
#include "model/VideoInfo.h"

#include <QList>
#include <QString>

// Which entries of a playlist its folder does not hold yet. An entry is known by who yt-dlp
// says it is: the extractor and id of its listing ("ie_key" and "id"), compared with the
// records' metadata. Feeds and pages read by yt-dlp's generic extractor list their entries
// with a link only; such an entry is known by its cleaned link, which is also how a record of
// the generic extractor knows its media (MediaSummary) and how any record knows its link.
namespace NewPlaylistEntries {
// Who an entry is, as the records of the library say it.
struct EntryKey
{
    QString extractor; // lower case, as MediaSummary keeps it; empty when the listing has none
    QString mediaId;   // empty when the listing gives no extractor and id
    QString cleanLink; // the entry's link, cleaned (cleanedLink); empty without a link
};
EntryKey keyOf(const VideoInfo &entry);
// One text per media: two entries with the same identity are the same media.
QString identity(const EntryKey &key);
// The position of the first entry with a link that is the same media as the entry at
// `position` (that position itself when no earlier one is).
qsizetype firstOfSameMedia(const QList<VideoInfo> &entries, qsizetype position);
// Whether the record holds the entry's media (by extractor and id, else by the cleaned link).
bool holds(const YdlFile &record, const EntryKey &entry);
// Positions (from 0) of the entries none of `folderRecords` holds, in playlist order; an entry
// without a link (it cannot be downloaded) and a second entry of the same media are left out.
QList<qsizetype> positions(const QList<VideoInfo> &entries, const QList<YdlFile> &folderRecords);
} // namespace NewPlaylistEntries
