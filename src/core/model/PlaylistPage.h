// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "model/VideoInfo.h"

#include <QByteArray>
#include <QList>
#include <QString>
#include <optional>
#include <stdexcept>

// The info file of a playlist query was not what yt-dlp writes for a playlist.
class PlaylistFormatError : public std::runtime_error
{
public:
    using std::runtime_error::runtime_error;
};

// One page of a playlist as yt-dlp lists it without resolving the entries: the playlist's
// title and the entries from playlist position `start` on, in playlist order.
struct PlaylistPage
{
    QString title;
    QList<VideoInfo> entries;
    // Playlist position (1-based) of the first entry.
    int start = 1;
    // How many entries the whole playlist has, when yt-dlp knows it.
    std::optional<qint64> playlistCount;

    // Whether a page of `pageSize` entries may be followed by more.
    bool mayHaveMore(int pageSize) const;

    // Reads the playlist info file: a JSON object whose "entries" is an array of objects and
    // whose "title" is a string. Throws PlaylistFormatError saying what is wrong. An entry
    // whose keys do not all have the types yt-dlp documents is still taken, with the keys a
    // playlist needs (link, title, artists, thumbnails) that do.
    static PlaylistPage fromInfoJson(const QByteArray &json, int start = 1);
};
