// SPDX-License-Identifier: GPL-3.0-or-later
#include "MprisPlayerAdaptor.h"

#include "MprisMediaControls.h"

// The base class makes the adaptor a child of controls, so m_controls lives at least as long as
// the adaptor.
MprisPlayerAdaptor::MprisPlayerAdaptor(MprisMediaControls *controls)
    : QDBusAbstractAdaptor(controls), m_controls(controls)
{
}

QString MprisPlayerAdaptor::playbackStatus() const
{
    return m_controls->playbackStatus();
}

QString MprisPlayerAdaptor::loopStatus() const
{
    return m_controls->loopStatus();
}

void MprisPlayerAdaptor::setLoopStatus(const QString &status)
{
    // Unknown strings are ignored. LoopStatus itself changes only when the player applies the
    // request and calls setSession.
    if (status == QLatin1String("None"))
        Q_EMIT m_controls->loopRequested(MediaSession::Loop::none);
    else if (status == QLatin1String("Track"))
        Q_EMIT m_controls->loopRequested(MediaSession::Loop::track);
    else if (status == QLatin1String("Playlist"))
        Q_EMIT m_controls->loopRequested(MediaSession::Loop::playlist);
}

void MprisPlayerAdaptor::setRate(double rate)
{
    // Only the normal speed is offered (MinimumRate = MaximumRate = 1).
    Q_UNUSED(rate)
}

bool MprisPlayerAdaptor::shuffle() const
{
    return m_controls->session().shuffle;
}

void MprisPlayerAdaptor::setShuffle(bool shuffle)
{
    // A write only asks for the change; Shuffle reads the session, which changes when setSession
    // is called.
    Q_EMIT m_controls->shuffleRequested(shuffle);
}

QVariantMap MprisPlayerAdaptor::metadata() const
{
    return m_controls->metadata();
}

double MprisPlayerAdaptor::volume() const
{
    return m_controls->session().volume;
}

void MprisPlayerAdaptor::setVolume(double volume)
{
    // Clamped to the MPRIS range: 1.5 becomes 1.0 and -0.2 becomes 0.0.
    Q_EMIT m_controls->volumeRequested(qBound(0.0, volume, 1.0));
}

qlonglong MprisPlayerAdaptor::position() const
{
    // Position is read on demand. setSession never puts it in PropertiesChanged; jumps are
    // announced by the Seeked signal.
    return m_controls->positionUs();
}

bool MprisPlayerAdaptor::canGoNext() const
{
    return m_controls->session().canGoNext;
}

bool MprisPlayerAdaptor::canGoPrevious() const
{
    return m_controls->session().canGoPrevious;
}

bool MprisPlayerAdaptor::canPlay() const
{
    return m_controls->session().canPlay;
}

bool MprisPlayerAdaptor::canPause() const
{
    return m_controls->session().canPause;
}

bool MprisPlayerAdaptor::canSeek() const
{
    return m_controls->session().canSeek;
}

void MprisPlayerAdaptor::Next()
{
    Q_EMIT m_controls->nextRequested();
}

void MprisPlayerAdaptor::Previous()
{
    Q_EMIT m_controls->previousRequested();
}

void MprisPlayerAdaptor::Pause()
{
    Q_EMIT m_controls->pauseRequested();
}

void MprisPlayerAdaptor::PlayPause()
{
    Q_EMIT m_controls->playPauseRequested();
}

void MprisPlayerAdaptor::Stop()
{
    Q_EMIT m_controls->stopRequested();
}

void MprisPlayerAdaptor::Play()
{
    Q_EMIT m_controls->playRequested();
}

void MprisPlayerAdaptor::Seek(qlonglong offset)
{
    // A relative offset in microseconds, passed on without checks.
    Q_EMIT m_controls->seekRequested(offset);
}

void MprisPlayerAdaptor::SetPosition(const QDBusObjectPath &trackId, qlonglong position)
{
    // A request for another track than the one playing is stale and ignored.
    const MediaSession &session = m_controls->session();
    // Compares the whole object path, so a path for an earlier track, or any path while no track
    // is loaded, does nothing.
    if (session.trackId == 0 || trackId != MprisMediaControls::trackPath(session.trackId))
        return;
    // With a length of 180000000 µs, a request for 200000000 is ignored. With an unknown length
    // (0), any nonnegative position passes.
    if (position < 0 || (session.lengthUs > 0 && position > session.lengthUs))
        return;
    // Passes the numeric track id, not the path, together with the position.
    Q_EMIT m_controls->setPositionRequested(session.trackId, position);
}

void MprisPlayerAdaptor::OpenUri(const QString &uri)
{
    // Only the library's own records are played.
    Q_UNUSED(uri)
}
