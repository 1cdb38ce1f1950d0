// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "model/SubtitleChoice.h"

#include <QString>

// The subtitle pieces of a download's command lines (each argument beginning with a space).
// yt-dlp fetches the subtitles and converts them to SubRip, or, for a WebM file, to WebVTT:
// the only subtitle format WebM holds (yt-dlp's FFmpegEmbedSubtitlePP embeds nothing else into
// it). Embedding puts them into the downloaded media; the final ffmpeg step keeps them with the
// codec of the container.
namespace SubtitleArguments {
enum class Placement { none, beside, embedded };

// Embedded only into a video whose container holds text subtitles (MP4 as mov_text, MKV,
// WebM); everything else gets ".srt" files beside it.
Placement placement(const SubtitleChoice &choice, const QString &container, bool video);

// For yt-dlp's media step. `ownLanguage`: the media's language from its metadata, for the
// choice of its own language; when the site names none, yt-dlp picks as it does without
// --sub-langs (English when there is one, else the first written subtitle).
QString download(const SubtitleChoice &choice, const QString &container, bool video, const QString &ownLanguage);

// For the final ffmpeg step, when the subtitles are embedded: every subtitle stream kept, as
// mov_text in MP4 and as it is elsewhere. ffmpeg's seek before the input shifts them with the
// video; `cutsStart`: the copied cues before the start are dropped (the Matroska demuxer hands
// them over from the key frame on, and kept they would put the picture seconds late).
// `everyStreamMapped`: the step maps all input streams already (tags on), so mapping the
// subtitle streams again would write each twice.
QString cut(const SubtitleChoice &choice, const QString &container, bool video, bool cutsStart,
            bool everyStreamMapped = false);

// The "language" field of yt-dlp's metadata (a JSON object); empty when there is none.
QString ownLanguage(const QString &metadataJson);
} // namespace SubtitleArguments
