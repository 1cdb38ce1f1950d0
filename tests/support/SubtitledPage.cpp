// SPDX-License-Identifier: GPL-3.0-or-later
#include "SubtitledPage.h"

#include "LocalMediaServer.h"

QList<SubtitleTrack> sampleSubtitleTracks()
{
    // Both tracks have cues at 0.5–2 s and 3.5–5 s, one before the 3 s mark and one after. The
    // German text holds an umlaut as raw UTF-8 bytes.
    return {
        {QStringLiteral("en"), QStringLiteral("/subs/clip.en.vtt"),
         QByteArrayLiteral("WEBVTT\n\n00:00:00.500 --> 00:00:02.000\nHello from the start\n\n"
                           "00:00:03.500 --> 00:00:05.000\nLater words\n")},
        {QStringLiteral("de"), QStringLiteral("/subs/clip.de.srt"),
         QByteArrayLiteral("1\n00:00:00,500 --> 00:00:02,000\nHallo vom Anfang\n\n"
                           "2\n00:00:03,500 --> 00:00:05,000\nSp\xc3\xa4tere Worte\n")},
    };
}

void addSubtitledVideoPage(LocalMediaServer &server, const QString &path, const QString &title,
                           const QString &mediaPath, const QList<SubtitleTrack> &tracks)
{
    // The title is HTML-escaped, while mediaPath and the track paths go into the attributes as
    // they are given.
    QByteArray html = QByteArrayLiteral("<!DOCTYPE html>\n<html><head><meta charset=\"utf-8\"><title>") +
                      title.toHtmlEscaped().toUtf8() +
                      QByteArrayLiteral("</title></head><body>\n<video controls>\n<source src=\"") +
                      mediaPath.toUtf8() + QByteArrayLiteral("\" type=\"video/mp4\">\n");
    for (const SubtitleTrack &track : tracks) {
        // Only a path ending in .vtt is served as text/vtt; any other extension is served as
        // SubRip.
        const QByteArray contentType = track.path.endsWith(QLatin1String(".vtt")) ? QByteArrayLiteral("text/vtt")
                                                                                   : QByteArrayLiteral("application/x-subrip");
        // Each track's file is served at its own route, which the <track> element below names as
        // its src.
        server.addBytes(track.path, track.text, contentType);
        html += QByteArrayLiteral("<track kind=\"subtitles\" srclang=\"") + track.language.toUtf8() +
                QByteArrayLiteral("\" src=\"") + track.path.toUtf8() + QByteArrayLiteral("\">\n");
    }
    html += QByteArrayLiteral("</video>\n</body></html>\n");
    // The page goes to the server after all its tracks.
    server.addBytes(path, html, QByteArrayLiteral("text/html; charset=utf-8"));
}
