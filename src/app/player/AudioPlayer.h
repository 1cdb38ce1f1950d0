// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "player/PlayerState.h"

#include <QObject>
#include <QString>
#include <optional>

// The operations the music player needs from an audio engine. At the end of a source the
// player stops there and keeps the source: it neither loops nor releases it. Calls return at
// once; what they lead to arrives through the signals, on the thread that owns the player.
class AudioPlayer : public QObject
{
    Q_OBJECT
public:
    using QObject::QObject;
    ~AudioPlayer() override = default;

    // Plays the local file from `startMs` on. The path is handed to the engine as it is.
    virtual void play(const QString &path, qint64 startMs = 0) = 0;
    // A play may come soon: the engine readies what it can in the background, so the play
    // starts sooner. Starts nothing that plays or holds an audio device.
    virtual void prepare() = 0;
    virtual void stop() = 0;
    virtual void pause() = 0;
    // Continues a paused source, starts a completed one again from its beginning, and plays
    // a stopped one anew.
    virtual void resume() = 0;
    virtual void seek(qint64 positionMs) = 0;
    // 0.0 (silent) to 1.0 (full).
    virtual void setVolume(double volume) = 0;
    virtual double volume() const = 0;
    // Stops and gives back what the engine holds (its threads, buffers, audio device); the
    // source and the volume stay, and the next play or resume starts the engine again.
    virtual void release() = 0;

    virtual PlayerState state() const = 0;
    virtual QString source() const = 0;
    // Absent until the engine knows them.
    virtual std::optional<qint64> duration() const = 0;
    virtual std::optional<qint64> position() const = 0;

Q_SIGNALS:
    void durationChanged(qint64 durationMs);
    void positionChanged(qint64 positionMs);
    void playbackCompleted();
    void stateChanged(PlayerState state);
    void volumeChanged(double volume);
    // The position jumped (a seek, or a completed source started again).
    void seeked(qint64 positionMs);
    // The source could not be played (missing, unreadable or not media); the player is stopped.
    void failed(const QString &message);
};
