// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "shell/ChapterCut.h"
#include "shell/DownloadJob.h"
#include "shell/TimeWindow.h"

#include <QString>

// What the final ffmpeg step is given, beside the media, to keep a download's tags.
struct TaggedInput
{
    bool chaptersFile = false; // the chapters of the cut's part, in TagArguments::chaptersFile
    bool coverFile = false;    // the cover yt-dlp wrote beside an MKV, MP4 or M4A, in TagArguments::coverFile

    // Looks in the work folder once yt-dlp is done and, for a cut of a media of `mediaLength`
    // seconds (0: unknown), writes the kept part of `chapters` (those of the downloaded media,
    // in its seconds); a whole media keeps the chapters in its file. Nothing without tags.
    // Throws when the file cannot be written.
    static TaggedInput prepare(const DownloadJob &job, const TimeWindow &window, qint64 mediaLength,
                               const QList<Chapter> &chapters);

    bool operator==(const TaggedInput &) const = default;
};
