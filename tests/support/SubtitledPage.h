// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QByteArray>
#include <QList>
#include <QString>

class LocalMediaServer;

// A subtitle file the page's video names in a <track kind="subtitles"> element.
struct SubtitleTrack
{
    QString language; // srclang
    QString path;     // route of the file on the server; its extension tells yt-dlp the format
    QByteArray text;
};

// Two languages for a clip of at least 6 seconds: English in WebVTT and German in SubRip, each
// with one cue before 3 s and one after.
QList<SubtitleTrack> sampleSubtitleTracks();

// A page without JSON-LD whose HTML5 <video> holds the media and the tracks: yt-dlp's generic
// extractor (its "html5" embed) reads the tracks as the video's subtitles. The tracks' files
// are served too.
void addSubtitledVideoPage(LocalMediaServer &server, const QString &path, const QString &title,
                           const QString &mediaPath, const QList<SubtitleTrack> &tracks);
