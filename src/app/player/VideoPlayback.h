// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QObject>

// What the rest of the window asks of the video player. Rows open finished video records
// through it (or push the video screen) and mark the record that is playing; the player
// registers itself in the service registry under this type.
class VideoPlayback : public QObject
{
    Q_OBJECT
public:
    using QObject::QObject;

    // Plays the record with the folder's finished video records as the playlist.
    virtual void playingVideo(qint64 fileId, qint64 folderId) = 0;
    virtual void stopPlayingVideo() = 0;
    // The video plays in the mini player over the pages.
    virtual bool isMiniSizePlayingVideo() const = 0;
    // The video plays in the full video screen or the mini player.
    virtual bool isPlayingVideo() const = 0;
    // The record being played; 0 when none.
    virtual qint64 playingFileId() const = 0;

Q_SIGNALS:
    void playingFileChanged();
    void stateChanged();
};
