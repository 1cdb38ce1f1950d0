// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "platform/MediaSession.h"

#include <QObject>
#include <memory>

// The desktop's media controls (media keys, the sound menu): the player publishes what it
// plays and hears what the user asks for. Each operating system has its own implementation.
class MediaControls : public QObject
{
    Q_OBJECT
public:
    using QObject::QObject;
    ~MediaControls() override = default;

    // Makes the player known to the desktop; false when there is nothing to publish to.
    virtual bool publish() = 0;
    virtual void setSession(const MediaSession &session) = 0;
    // The position is read by the desktop when it wants it; nothing is announced.
    virtual void setPosition(qint64 positionUs) = 0;
    // The position jumped.
    virtual void announceSeek(qint64 positionUs) = 0;

Q_SIGNALS:
    void playRequested();
    void pauseRequested();
    void playPauseRequested();
    void stopRequested();
    void nextRequested();
    void previousRequested();
    void seekRequested(qint64 offsetUs);
    // Only for the track playing now (`trackId` as in MediaSession).
    void setPositionRequested(qint64 trackId, qint64 positionUs);
    void loopRequested(MediaSession::Loop loop);
    void shuffleRequested(bool shuffle);
    void volumeRequested(double volume);
    void raiseRequested();
};

std::unique_ptr<MediaControls> createPlatformMediaControls();
