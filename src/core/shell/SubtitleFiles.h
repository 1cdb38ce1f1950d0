// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "shell/TimeWindow.h"

#include <QString>
#include <QStringList>

// SubRip files beside a media file: "<media name without extension>.<language>.srt", as players
// look for them. In a work folder yt-dlp writes "input.<language>.srt"; the final step makes
// "output.<language>.srt" of them.
namespace SubtitleFiles {
// Each downloaded subtitle cut to the window, as the media is; false when one cannot be read
// or written.
bool cutDownloaded(const QString &workFolder, const TimeWindow &window);
// The cut subtitles moved beside the finished media, named after it; one whose name is taken
// stays behind (and goes with the work folder). Returns the new paths.
QStringList moveBeside(const QString &workFolder, const QString &mediaPath);
// The subtitle files beside a media file.
QStringList besideOf(const QString &mediaPath);
} // namespace SubtitleFiles
