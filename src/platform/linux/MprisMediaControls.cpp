// SPDX-License-Identifier: GPL-3.0-or-later
#include "MprisMediaControls.h"

#include "MprisPlayerAdaptor.h"
#include "MprisRootAdaptor.h"
#include "util/LogCategories.h"

#include <QCoreApplication>
#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QDebug>

namespace {
// The interface named in both PropertiesChanged and Seeked.
const QString kPlayerInterface = QStringLiteral("org.mpris.MediaPlayer2.Player");
} // namespace

std::unique_ptr<MediaControls> createPlatformMediaControls()
{
    return std::make_unique<MprisMediaControls>();
}

// By default m_bus is the session bus; passing another connection lets the controls be published
// on it instead.
MprisMediaControls::MprisMediaControls(QDBusConnection bus, QObject *parent) : MediaControls(parent), m_bus(std::move(bus))
{
    // Both adaptors take this object as their Qt parent, so they are deleted with it. publish()
    // exports them through ExportAdaptors.
    new MprisRootAdaptor(this);
    new MprisPlayerAdaptor(this);
}

MprisMediaControls::~MprisMediaControls()
{
    // m_publishedName is set only when publish() succeeded, so an empty name means nothing is
    // registered to undo.
    if (m_publishedName.isEmpty())
        return;
    m_bus.unregisterObject(objectPath());
    m_bus.unregisterService(m_publishedName);
}

bool MprisMediaControls::publish()
{
    // A repeated call after success keeps the existing registration.
    if (!m_publishedName.isEmpty())
        return true;
    if (!m_bus.isConnected())
        return false;
    // The object path is registered before any name is requested, so a failure here leaves no name
    // behind.
    if (!m_bus.registerObject(objectPath(), this, QDBusConnection::ExportAdaptors)) {
        qCDebug(lcPlayer) << "Media controls: the object path is taken on the session bus";
        return false;
    }
    // A second program holding the name keeps it; this one takes a name of its own.
    const QString ownName = serviceName() + QStringLiteral(".instance") + QString::number(QCoreApplication::applicationPid());
    // The shared name is tried first, then one for this process. With pid 4242 the fallback is
    // "org.mpris.MediaPlayer2.lumora.instance4242".
    for (const QString &name : {serviceName(), ownName}) {
        if (m_bus.registerService(name)) {
            m_publishedName = name;
            return true;
        }
    }
    // Undoes the object registration, so a failed publish leaves nothing on the bus and a later
    // call can start over.
    m_bus.unregisterObject(objectPath());
    qCDebug(lcPlayer) << "Media controls: no name could be taken on the session bus";
    return false;
}

QString MprisMediaControls::playbackStatus() const
{
    // Maps to the MPRIS PlaybackStatus strings. stopped, and any value outside the listed cases,
    // ends at "Stopped".
    switch (m_session.status) {
    case MediaSession::Status::playing:
        return QStringLiteral("Playing");
    case MediaSession::Status::paused:
        return QStringLiteral("Paused");
    case MediaSession::Status::stopped:
        break;
    }
    return QStringLiteral("Stopped");
}

QString MprisMediaControls::loopStatus() const
{
    // Same scheme for LoopStatus: none, and any other value, gives "None".
    switch (m_session.loop) {
    case MediaSession::Loop::track:
        return QStringLiteral("Track");
    case MediaSession::Loop::playlist:
        return QStringLiteral("Playlist");
    case MediaSession::Loop::none:
        break;
    }
    return QStringLiteral("None");
}

QDBusObjectPath MprisMediaControls::trackPath(qint64 trackId)
{
    // Zero and negative ids mean no track and use the MPRIS NoTrack path.
    if (trackId <= 0)
        return QDBusObjectPath(QStringLiteral("/org/mpris/MediaPlayer2/TrackList/NoTrack"));
    // Id 17 gives ".../lumora/track/17". SetPosition compares a client's path against this exact
    // string.
    return QDBusObjectPath(QStringLiteral("/org/mpris/MediaPlayer2/lumora/track/") + QString::number(trackId));
}

QDBusObjectPath MprisMediaControls::trackPath() const
{
    return trackPath(m_session.trackId);
}

QVariantMap MprisMediaControls::metadata() const
{
    QVariantMap map;
    // mpris:trackid is present in every map, even when there is no track.
    map.insert(QStringLiteral("mpris:trackid"), QVariant::fromValue(trackPath()));
    // Without a track, only the trackid is sent.
    if (m_session.trackId <= 0)
        return map;
    map.insert(QStringLiteral("xesam:title"), m_session.title);
    if (!m_session.artists.isEmpty())
        map.insert(QStringLiteral("xesam:artist"), m_session.artists);
    // A length of zero or less is treated as unknown and left out.
    if (m_session.lengthUs > 0)
        map.insert(QStringLiteral("mpris:length"), qlonglong(m_session.lengthUs));
    if (!m_session.artUrl.isEmpty())
        map.insert(QStringLiteral("mpris:artUrl"), m_session.artUrl);
    return map;
}

void MprisMediaControls::setSession(const MediaSession &session)
{
    // An identical session emits nothing.
    if (session == m_session)
        return;
    const MediaSession before = m_session;
    // Stored before the map is built, because playbackStatus(), loopStatus() and metadata() read
    // m_session, not the argument.
    m_session = session;
    QVariantMap changed;
    if (before.status != session.status)
        changed.insert(QStringLiteral("PlaybackStatus"), playbackStatus());
    if (before.loop != session.loop)
        changed.insert(QStringLiteral("LoopStatus"), loopStatus());
    if (before.shuffle != session.shuffle)
        changed.insert(QStringLiteral("Shuffle"), session.shuffle);
    if (before.volume != session.volume)
        changed.insert(QStringLiteral("Volume"), session.volume);
    if (before.canGoNext != session.canGoNext)
        changed.insert(QStringLiteral("CanGoNext"), session.canGoNext);
    if (before.canGoPrevious != session.canGoPrevious)
        changed.insert(QStringLiteral("CanGoPrevious"), session.canGoPrevious);
    if (before.canPlay != session.canPlay)
        changed.insert(QStringLiteral("CanPlay"), session.canPlay);
    if (before.canPause != session.canPause)
        changed.insert(QStringLiteral("CanPause"), session.canPause);
    if (before.canSeek != session.canSeek)
        changed.insert(QStringLiteral("CanSeek"), session.canSeek);
    // A change to any one track field resends the whole Metadata map, since it is a single
    // property.
    if (before.trackId != session.trackId || before.title != session.title || before.artists != session.artists
        || before.lengthUs != session.lengthUs || before.artUrl != session.artUrl)
        changed.insert(QStringLiteral("Metadata"), metadata());
    // This sends nothing when only fields outside the comparisons above differ, because the map is
    // then empty.
    announceChanges(kPlayerInterface, changed);
}

void MprisMediaControls::announceSeek(qint64 positionUs)
{
    // The position is stored even before publish(), so the Position property is current once
    // published.
    m_positionUs = positionUs;
    if (m_publishedName.isEmpty())
        return;
    // Seeked carries the new absolute position in microseconds on the Player interface.
    QDBusMessage signal = QDBusMessage::createSignal(objectPath(), kPlayerInterface, QStringLiteral("Seeked"));
    signal << qlonglong(positionUs);
    m_bus.send(signal);
}

void MprisMediaControls::announceChanges(const QString &interface, const QVariantMap &changed)
{
    if (m_publishedName.isEmpty() || changed.isEmpty())
        return;
    QDBusMessage signal = QDBusMessage::createSignal(objectPath(), QStringLiteral("org.freedesktop.DBus.Properties"),
                                                     QStringLiteral("PropertiesChanged"));
    // The third argument is the list of invalidated property names. It is empty because every
    // changed value is sent in full.
    signal << interface << changed << QStringList();
    // A failed send is only logged; the session has already been updated.
    if (!m_bus.send(signal))
        qCDebug(lcPlayer) << "PropertiesChanged not sent:" << m_bus.lastError().message();
}
