// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "model/SubtitleChoice.h"

#include <QString>
#include <QStringList>

// The subtitle pieces of a download's command lines (each argument beginning with a space).
// yt-dlp fetches the subtitles and converts them to SubRip files; they are cut to the part
// kept (SubtitleFiles) and either go beside the media or are put into it by the final ffmpeg
// step, in the codec of its container: mov_text in MP4, SubRip in MKV, WebVTT in WebM (the only
// subtitle format WebM holds). ffmpeg's own seek neither shifts an MP4's subtitles nor clips a
// cue over the end, so the streams are never cut by it.
namespace SubtitleArguments {
enum class Placement { none, beside, embedded };

// Embedded only into a video whose container holds text subtitles (MP4 as mov_text, MKV,
// WebM); everything else gets ".srt" files beside it.
Placement placement(const SubtitleChoice &choice, const QString &container, bool video);

// For yt-dlp's media step. `ownLanguage`: the media's language from its metadata, for the
// choice of its own language; when the site names none, yt-dlp picks as it does without
// --sub-langs (English when there is one, else the first written subtitle).
QString download(const SubtitleChoice &choice, const QString &container, bool video, const QString &ownLanguage);

// The language tags asked for: those listed, or the media's own language when it is known;
// empty when yt-dlp picks by itself.
QStringList askedLanguages(const SubtitleChoice &choice, const QString &ownLanguage);

// For the final ffmpeg step: the cut SubRip files of `languages`, inputs `firstInput` on, as the
// file's subtitle streams with their languages, replacing any the media has.
// `everyStreamMapped`: the step maps all input streams already (tags on); otherwise the picture
// and the sound are mapped here.
QString embed(const QStringList &languages, int firstInput, const QString &container, bool everyStreamMapped);

// The language an embedded stream is marked with, as yt-dlp marks it: "de" becomes "deu";
// a tag that is no two-letter code stays as it is.
QString streamLanguage(const QString &tag);

// The "language" field of yt-dlp's metadata (a JSON object); empty when there is none.
QString ownLanguage(const QString &metadataJson);
} // namespace SubtitleArguments
