// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "shell/DownloadJob.h"
#include "shell/TaggedInput.h"

#include <QString>

// The arguments that write title, artist, date, cover and chapters into a download's file
// (each beginning with a space; empty when the download has no tags).
namespace TagArguments {
// Containers yt-dlp embeds a cover into itself (its EmbedThumbnailPP; WebM, AVI, FLV and WAV
// take none).
bool embedsCover(const QString &extension);
// MKV: yt-dlp attaches the cover, but ffmpeg 5.1's Matroska muxer turns an attached cover it
// copies into a video track; so yt-dlp only writes it beside the file, and the final step
// attaches it.
bool attachesCover(const QString &extension);

// yt-dlp's download step.
QString download(const DownloadJob &job);
// ffmpeg's final step: the inputs after the media, then every stream but the data streams
// (an MP4's chapter track, which ffmpeg writes anew), the media's tags, the chapters (those of
// the cut's part when there is a cut) and the cover.
QString finalStep(const DownloadJob &job, const TaggedInput &found);

QString chaptersFile(const DownloadJob &job);
QString coverFile(const DownloadJob &job);
} // namespace TagArguments
