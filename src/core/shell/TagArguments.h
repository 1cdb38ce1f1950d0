// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "shell/DownloadJob.h"
#include "shell/TaggedInput.h"

#include <QString>

// The arguments that write title, artist, date, cover and chapters into a download's file
// (each beginning with a space; empty when the download has no tags).
namespace TagArguments {
// MP3: yt-dlp embeds the cover itself (with ffmpeg alone).
bool embedsCover(const QString &extension);
// MKV: yt-dlp attaches the cover, but ffmpeg 5.1's Matroska muxer turns an attached cover it
// copies into a video track; so yt-dlp only writes it beside the file, and the final step
// attaches it.
bool attachesCover(const QString &extension);
// MP4 and M4A: yt-dlp needs mutagen or AtomicParsley to embed a cover well (without them its
// ffmpeg fallback fails on an M4A with chapters and leaves an MP4's cover an ordinary video
// track), so it only writes the cover beside the file and the final step maps it in as the
// attached picture.
bool mapsCover(const QString &extension);
// Any of the three (WebM, AVI, FLV and WAV take no cover).
bool takesCover(const QString &extension);

// yt-dlp's download step.
QString download(const DownloadJob &job);
// ffmpeg's final step: the inputs after the media (the chapters of a cut, then a cover to map),
// how many they are, and the output options: every stream but the data streams (an MP4's
// chapter track, which ffmpeg writes anew), the media's tags, the chapters (those of the cut's
// part when there is a cut) and the cover.
QString finalInputs(const DownloadJob &job, const TaggedInput &found);
int finalInputCount(const DownloadJob &job, const TaggedInput &found);
QString finalStep(const DownloadJob &job, const TaggedInput &found);

QString chaptersFile(const DownloadJob &job);
QString coverFile(const DownloadJob &job);
} // namespace TagArguments
