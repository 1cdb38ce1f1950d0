// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "shell/TimeWindow.h"

#include <QString>
#include <QStringList>
#include <optional>

// SubRip files beside a media file: "<media name without extension>.<language>.srt", as players
// look for them. In a work folder yt-dlp writes "input.<language>.srt"; the final step makes
// "output.<language>.srt" of them.
namespace SubtitleFiles {
// Each downloaded subtitle cut to the window, as the media is (cutFile); the languages of
// those written, none when one cannot be read or written.
std::optional<QStringList> cutDownloaded(const QString &workFolder, const TimeWindow &window);
QString cutFile(const QString &workFolder, const QString &language);
// `languages` in the order they were asked for.
QStringList inAskedOrder(QStringList languages, const QStringList &asked);
// The languages of `asked` the site did not offer (none of `found`).
QStringList notOffered(const QStringList &asked, const QStringList &found);
// The cut subtitles moved beside the finished media, named after it; one whose name is taken
// stays behind (and goes with the work folder). Returns the new paths.
QStringList moveBeside(const QString &workFolder, const QString &mediaPath);
// The subtitle files beside a media file.
QStringList besideOf(const QString &mediaPath);
} // namespace SubtitleFiles
