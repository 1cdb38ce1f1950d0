// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>

// A library seeded for benchmarks, as many downloads over time would have left it.
namespace LibrarySeed {
// How many pictures (and media files) the records share.
constexpr int thumbnails = 200;
// The newest records are downloads still running.
constexpr int running = 3;

// The start of a record's row as the seedings write it; each seeding gives its own values.
#define LUMORA_INSERT_FILE_ROW                                                                                       \
    "INSERT INTO YdlFile (title, path, url, format, videoQuality, updatedAt, percentDownloaded, status, error, "   \
    "duration, commandInfo, commandDownload, commnadFormatAndCut, metaTitle, metaThumbnail, metaArtists) "

QString thumbnailUrl(int i);
// Adds `count` records to the library at `databasePath` in one transaction, each in All,
// Download and Video or Audio; finished ones point to one of `thumbnails` small files made in
// `mediaFolder`.
void seed(const QString &databasePath, const QString &mediaFolder, int count);
} // namespace LibrarySeed
