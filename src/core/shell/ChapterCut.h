// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "shell/TimeWindow.h"

#include <QList>
#include <QString>

// One chapter of a media, in seconds from its start.
struct Chapter
{
    double start = 0;
    double end = 0;
    QString title;

    bool operator==(const Chapter &) const = default;
};

// The chapters of a cut: ffmpeg keeps a file's chapters through a cut but, with the end given
// before the input, neither drops nor clips those past the end, so the final step is given
// the chapters of the kept part in a file of its own.
namespace ChapterCut {
// yt-dlp's chapter list ("chapters" of its info JSON); empty when there is none or it is broken.
QList<Chapter> fromInfoJson(const QString &json);
// The chapters yt-dlp wrote into a file it marked or cut SponsorBlock segments in, from its
// report (SponsorBlockArguments::reportFile, the last line counts); in the seconds of that
// file. Empty when the report is missing, broken or names none.
QList<Chapter> fromSponsorBlockReport(const QString &reportText);
// The chapters of the window's part: those wholly outside it dropped, the others shifted by
// its start and clipped to it.
QList<Chapter> keptPart(const QList<Chapter> &chapters, const TimeWindow &window);
// ffmpeg's metadata file (";FFMETADATA1") holding only these chapters, in milliseconds.
QString ffmetadata(const QList<Chapter> &chapters);
} // namespace ChapterCut
