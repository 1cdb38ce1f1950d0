// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "shell/DownloadJob.h"
#include "shell/TaggedInput.h"
#include "shell/TimeWindow.h"

#include <QString>
#include <QStringList>

// The three command lines of a download, as arguments only (each beginning with a space); a
// command line is the quoted tool path followed by them. Paths and the link are quoted so that
// the process runner's word splitting gives each back whole, as one argument. yt-dlp gets
// --no-update on each: Lumora keeps it current, and its "older than 90 days" warning would
// stand before the error of a failed download.
namespace DownloadCommands {
// yt-dlp: the metadata of the single video into the work folder, nothing downloaded.
QString info(const DownloadJob &job);
// yt-dlp: the media, recoded into the video container or extracted as the audio format.
QString download(const DownloadJob &job);
// ffmpeg: the final file, cut to the window. Without a start ffmpeg gets none; a window with a
// start is re-encoded for video (a stream copy can only start at a key frame, which gives more
// than was asked for), everything else is copied. `tagged`: what keeps the download's tags;
// `embeddedSubtitles`: the languages of the cut subtitle files (SubtitleFiles::cutFile) that go
// into the file.
QString formatAndCut(const DownloadJob &job, const TimeWindow &window, qint64 mediaLength,
                     const TaggedInput &tagged = {}, const QStringList &embeddedSubtitles = {});

// yt-dlp's cookie options for the link as command-line arguments (each beginning with a
// space); empty when the link is not for one of the cookies' sites.
QString cookieArguments(const CookieChoice &cookies, const QString &link);

// A path for yt-dlp's output template: every "%" doubled, so the path stays a path.
QString templatePath(const QString &path);

QString infoFile(const DownloadJob &job);
QString inputFile(const DownloadJob &job);
QString outputFile(const DownloadJob &job);
} // namespace DownloadCommands
