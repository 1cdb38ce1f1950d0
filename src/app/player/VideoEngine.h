// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "player/MediaPlaylist.h"

#include <QObject>
#include <QString>
#include <optional>

class QWidget;

// The operations the video player needs from a video engine: a playlist that plays from a
// start index, jumps, stop, named engine properties, and one surface that shows the picture.
// Calls return at once; their outcome arrives through the signals.
class VideoEngine : public QObject
{
    Q_OBJECT
public:
    using QObject::QObject;
    ~VideoEngine() override = default;

    // A property of the engine by name ("loop-playlist" = "yes").
    virtual void setProperty(const QString &name, const QString &value) = 0;
    // Replaces what is playing with the playlist and starts it at its index.
    virtual void open(const MediaPlaylist &playlist) = 0;
    virtual void jump(int index) = 0;
    virtual void stop() = 0;
    virtual void setPaused(bool paused) = 0;
    virtual void seek(qint64 positionMs) = 0;
    // 0.0 (silent) to 1.0 (full).
    virtual void setVolume(double volume) = 0;
    // Stops and gives back what the engine holds (threads, decoders, buffers, the surface);
    // the properties and the volume stay, and the next open starts the engine again.
    virtual void release() = 0;

    virtual bool isPlaying() const = 0;
    virtual bool isPaused() const = 0;
    virtual double volume() const = 0;
    // The entry playing now; -1 when none.
    virtual int index() const = 0;
    virtual const MediaPlaylist &playlist() const = 0;
    virtual std::optional<qint64> duration() const = 0;
    virtual std::optional<qint64> position() const = 0;

    // The one widget the picture is drawn in, made on first use. It moves between the views
    // that show the video; the engine keeps drawing into it wherever it is in the window.
    virtual QWidget *surface() = 0;
    // Whether surface() was made already (asking makes nothing).
    virtual bool hasSurface() const = 0;

Q_SIGNALS:
    // The playing stream: true while a source plays (not paused, not stopped).
    void playingChanged(bool playing);
    // The playlist stream: the current entry changed (-1: none).
    void indexChanged(int index);
    void durationChanged(qint64 durationMs);
    void positionChanged(qint64 positionMs);
    void volumeChanged(double volume);
    void pausedChanged(bool paused);
    void seeked(qint64 positionMs);
    // An entry could not be played; the engine goes on with the next one.
    void failed(const QString &location, const QString &message);
};
