// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QObject>

// What the rest of the window asks of the music player. Rows open finished audio records
// through it and mark the record that is playing; the player registers itself in the service
// registry under this type.
class MusicPlayback : public QObject
{
    Q_OBJECT
public:
    using QObject::QObject;

    // Plays the finished audio record, with the folder's finished audio records as the queue.
    virtual void play(qint64 fileId, qint64 folderId) = 0;
    // A play may come soon (the pointer or the focus reached a playable row): what playing
    // needs is made ready in the background, without starting a player.
    virtual void prepare() = 0;
    // The record being played; 0 when none.
    virtual qint64 currentFileId() const = 0;
    // Whether the current record is playing now (not paused or stopped).
    virtual bool isPlaying() const = 0;
    virtual bool isShowTrackList() const = 0;
    virtual void toggleShowTrackList() = 0;

Q_SIGNALS:
    void currentFileChanged();
    void playingChanged();
    void showTrackListChanged();
};
