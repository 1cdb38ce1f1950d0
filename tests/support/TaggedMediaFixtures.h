// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QJsonObject>
#include <QString>

#include <optional>

class LocalMediaServer;

// A page of the local test site whose media has a cover, an author, a date and chapters:
// 0-3 s "Opening", 3-7 s "Middle", 7-10 s "Closing" of a 10-second MP4. yt-dlp's generic
// extractor reads them from the page's schema.org VideoObject (name, author, uploadDate,
// thumbnailUrl, hasPart clips). Returns the page's address; empty when ffmpeg cannot make
// the media (see `error`).
QString serveTaggedPage(LocalMediaServer &server, const QString &folder, const QString &slug, const QString &title,
                        QString *error = nullptr);

inline constexpr char kTaggedArtist[] = "Harbour Choir";
inline constexpr char kTaggedDate[] = "2023-03-04";

// Writes `folder`/yt-dlp: the real yt-dlp run with a `mutagen` package first on its Python path
// that cannot be imported, as yt-dlp's zip application and a Debian yt-dlp without
// python3-mutagen are (yt_dlp/dependencies: "import mutagen" failing with ImportError leaves it
// None). Put `folder` first on PATH. False when it cannot be written.
bool writeYtDlpWithoutMutagen(const QString &folder, const QString &realYtDlp);

// ffprobe's -show_streams -show_chapters -show_format of the file, as JSON; none when it fails.
std::optional<QJsonObject> probeTags(const QString &path);
