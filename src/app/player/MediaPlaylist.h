// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QList>
#include <QString>

// One entry of a video playlist: where the media is, and the record it belongs to.
struct MediaEntry
{
    QString location; // a local path, handed to the engine as it is
    qint64 track = 0; // the record's id
    QString title;
    bool operator==(const MediaEntry &) const = default;
};

// The entries and where playback starts.
struct MediaPlaylist
{
    QList<MediaEntry> medias;
    int index = 0;
    bool operator==(const MediaPlaylist &) const = default;
};
