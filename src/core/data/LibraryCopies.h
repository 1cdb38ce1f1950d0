// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "data/YdlFile.h"
#include "model/SettingDownloadMapper.h"

#include <QString>
#include <optional>

class LibraryStore;

// Looks for a finished copy of a media in the library whose file is still on disk, before a
// download starts: a record whose file is gone does not count (the media is downloaded again),
// and neither does a copy that is not what the new download asks for (fits).
namespace LibraryCopies {
// Whether a finished copy is what `wanted` asks for: the same format (and so the same kind,
// video or audio), the same part (--from/--to), and, where asked for, the same subtitles, the
// tags, and the same SponsorBlock segments removed. A record of an earlier version, which
// kept no options, fits only a request for the whole media in its format, without subtitles.
bool fits(const YdlFile &copy, const SettingDownloadMapper &wanted);
// By the link, cleaned (cleanedLink): what is known before yt-dlp is asked.
std::optional<YdlFile> ofLink(LibraryStore &store, const QString &link, const SettingDownloadMapper &wanted);
// By who yt-dlp says the media is; `exceptId` is the record asking.
std::optional<YdlFile> ofMedia(LibraryStore &store, const MediaSummary &media, qint64 exceptId,
                               const SettingDownloadMapper &wanted);
} // namespace LibraryCopies
