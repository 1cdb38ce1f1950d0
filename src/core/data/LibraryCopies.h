// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "data/YdlFile.h"

#include <QString>
#include <optional>

class LibraryStore;

// Looks for a finished copy of a media in the library whose file is still on disk, before a
// download starts: a record whose file is gone does not count (the media is downloaded again).
namespace LibraryCopies {
// By the link, cleaned (cleanedLink): what is known before yt-dlp is asked.
std::optional<YdlFile> ofLink(LibraryStore &store, const QString &link);
// By who yt-dlp says the media is; `exceptId` is the record asking.
std::optional<YdlFile> ofMedia(LibraryStore &store, const MediaSummary &media, qint64 exceptId);
} // namespace LibraryCopies
