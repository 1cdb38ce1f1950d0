// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "player/AudioPlayer.h"
#include "player/mpv/MpvCore.h"

#include <memory>

// The audio player on libmpv: no picture, and at the end of a file it stays there (keep-open)
// until it is told what to do. Its mpv core starts with the first play and goes with release();
// in every state but stopped there is one.
class MpvAudioPlayer final : public AudioPlayer
{
    Q_OBJECT
public:
    // `options.audioOutput` "null" plays without sound (tests); the rest is the player's own.
    explicit MpvAudioPlayer(MpvCore::Options options = {}, QObject *parent = nullptr);
    ~MpvAudioPlayer() override;

    void play(const QString &path, qint64 startMs = 0) override;
    // Loads libmpv on a worker thread (shared with the video player); no core starts.
    void prepare() override;
    void stop() override;
    void pause() override;
    void resume() override;
    void seek(qint64 positionMs) override;
    void setVolume(double volume) override;
    void release() override;
    double volume() const override { return m_volume; }

    PlayerState state() const override { return m_state; }
    QString source() const override { return m_source; }
    std::optional<qint64> duration() const override { return m_duration; }
    std::optional<qint64> position() const override { return m_position; }

    // The running core: none before the first play and after release().
    MpvCore *core() const { return m_core.get(); }

private:
    // Starts the core when none runs (throws MpvError when mpv cannot start).
    MpvCore &startedCore();
    void load(qint64 startMs);
    void setState(PlayerState state);
    void onProperty(const QString &name, const QVariant &value);
    void onFileEnded(qint64 entry, int reason, int error);

    MpvCore::Options m_options;
    std::unique_ptr<MpvCore> m_core;
    QString m_source;
    qint64 m_startMs = 0;
    PlayerState m_state = PlayerState::stopped;
    std::optional<qint64> m_duration;
    std::optional<qint64> m_position;
    double m_volume = 1.0;
    // Until mpv has taken the latest load or stop, what it reports is about the source before.
    quint64 m_pendingCommand = 0;
    qint64 m_entry = -1; // mpv's playlist entry of the current source
};
