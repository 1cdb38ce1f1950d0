// SPDX-License-Identifier: GPL-3.0-or-later
#include "PrivateSessionBus.h"
#include "TestEnvironment.h"
#include "../../../src/platform/linux/MprisMediaControls.h"

#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QDBusMetaType>
#include <QDBusObjectPath>
#include <QDBusVariant>
#include <QSignalSpy>

namespace {
const QString kPlayer = QStringLiteral("org.mpris.MediaPlayer2.Player");
const QString kRoot = QStringLiteral("org.mpris.MediaPlayer2");
const QString kProperties = QStringLiteral("org.freedesktop.DBus.Properties");

// Every capability flag is true and every field has a distinct value, so each property can be
// checked on its own; the title's non-ASCII text, quotes and "$1" must reach the bus unchanged.
MediaSession playingSong()
{
    MediaSession session;
    session.status = MediaSession::Status::playing;
    session.loop = MediaSession::Loop::track;
    session.shuffle = true;
    session.canGoNext = session.canGoPrevious = session.canPlay = session.canPause = session.canSeek = true;
    session.volume = 0.5;
    session.trackId = 42;
    session.title = QStringLiteral("Ngày mai — \"live\" $1");
    session.artists = {QStringLiteral("Someone")};
    // 183 seconds in microseconds, the unit MPRIS uses for length and position.
    session.lengthUs = 183'000'000;
    session.artUrl = QStringLiteral("https://i.example/42.jpg");
    return session;
}
} // namespace

// The MPRIS service on a private session bus, as a desktop's sound menu sees it.
class MprisMediaControlsTest : public QObject
{
    Q_OBJECT
    PrivateSessionBus m_bus;
    // Not connected until initTestCase connects it as the "sound-menu" client.
    QDBusConnection m_client{QStringLiteral("unset")};

    // BlockWithGui keeps processing events while waiting, which the MprisMediaControls living in
    // this same process needs in order to answer.
    QDBusMessage call(const QString &interface, const QString &method, const QVariantList &arguments = {},
                      const QString &service = MprisMediaControls::serviceName())
    {
        QDBusMessage message = QDBusMessage::createMethodCall(service, MprisMediaControls::objectPath(), interface, method);
        message.setArguments(arguments);
        return m_client.call(message, QDBus::BlockWithGui);
    }

    // Reads one property through Properties.Get; an error reply gives an invalid QVariant, so the
    // caller's comparison fails instead of crashing.
    QVariant property(const QString &interface, const QString &name)
    {
        const QDBusMessage reply = call(kProperties, QStringLiteral("Get"), {interface, name});
        if (reply.type() != QDBusMessage::ReplyMessage)
            return {};
        // Get wraps the value in a QDBusVariant, which is unwrapped here.
        return reply.arguments().value(0).value<QDBusVariant>().variant();
    }

private Q_SLOTS:
    void initTestCase()
    {
        if (!m_bus.start())
            QSKIP("dbus-daemon is not available");
        m_client = QDBusConnection::connectToBus(m_bus.address(), QStringLiteral("sound-menu"));
        QVERIFY(m_client.isConnected());
        // An empty service matches any sender, since each test publishes its player on a different
        // connection; the slot re-emits the signal so QSignalSpy can watch it.
        QVERIFY(m_client.connect(QString(), MprisMediaControls::objectPath(), kProperties, QStringLiteral("PropertiesChanged"),
                                 this, SLOT(onPropertiesChanged(QString, QVariantMap, QStringList))));
        QVERIFY(m_client.connect(QString(), MprisMediaControls::objectPath(), kPlayer, QStringLiteral("Seeked"), this,
                                 SLOT(onSeeked(qlonglong))));
        // A round trip: the bus has the subscriptions before anything is announced.
        QVERIFY(m_client.interface()->isServiceRegistered(QStringLiteral("org.freedesktop.DBus")));
    }

    void publishesUnderItsNameAndDescribesItself()
    {
        MprisMediaControls controls(QDBusConnection::connectToBus(m_bus.address(), QStringLiteral("player-1")));
        QVERIFY(controls.publish());
        // The first player to publish gets the plain name.
        QCOMPARE(controls.publishedName(), QStringLiteral("org.mpris.MediaPlayer2.lumora"));
        QVERIFY(m_client.interface()->isServiceRegistered(MprisMediaControls::serviceName()));
        QCOMPARE(property(kRoot, QStringLiteral("Identity")).toString(), QStringLiteral("Lumora"));
        QCOMPARE(property(kRoot, QStringLiteral("CanRaise")).toBool(), true);
        QCOMPARE(property(kRoot, QStringLiteral("CanQuit")).toBool(), false);
        // No session has been set yet, so the player reports Stopped.
        QCOMPARE(property(kPlayer, QStringLiteral("PlaybackStatus")).toString(), QStringLiteral("Stopped"));
        QCOMPARE(property(kPlayer, QStringLiteral("CanControl")).toBool(), true);

        // A second player takes a name of its own.
        MprisMediaControls second(QDBusConnection::connectToBus(m_bus.address(), QStringLiteral("player-2")));
        QVERIFY(second.publish());
        // The second player cannot take the name already owned, so it gets one with an instance
        // suffix.
        QVERIFY(second.publishedName().startsWith(QStringLiteral("org.mpris.MediaPlayer2.lumora.instance")));
    }

    void showsWhatPlaysAndAnnouncesChanges()
    {
        MprisMediaControls controls(QDBusConnection::connectToBus(m_bus.address(), QStringLiteral("player-3")));
        QVERIFY(controls.publish());
        // Spies on the test's own relayed signal, which carries the client's view of
        // PropertiesChanged.
        QSignalSpy changes(this, &MprisMediaControlsTest::propertiesChanged);
        controls.setSession(playingSong());
        controls.setPosition(12'500'000);
        QVERIFY(changes.wait(5000));
        // Argument 0 is the interface name and argument 1 the map of changed properties.
        const QVariantMap changed = changes.first().at(1).toMap();
        QCOMPARE(changes.first().at(0).toString(), kPlayer);
        QCOMPARE(changed.value(QStringLiteral("PlaybackStatus")).toString(), QStringLiteral("Playing"));
        QVERIFY(changed.contains(QStringLiteral("Metadata")));

        QCOMPARE(property(kPlayer, QStringLiteral("LoopStatus")).toString(), QStringLiteral("Track"));
        QCOMPARE(property(kPlayer, QStringLiteral("Shuffle")).toBool(), true);
        QCOMPARE(property(kPlayer, QStringLiteral("Volume")).toDouble(), 0.5);
        // 12.5 seconds in microseconds, as set by setPosition above.
        QCOMPARE(property(kPlayer, QStringLiteral("Position")).toLongLong(), 12'500'000);
        // Metadata is a nested a{sv}, so it arrives as a QDBusArgument and has to be streamed into
        // a QVariantMap.
        const QDBusArgument argument = property(kPlayer, QStringLiteral("Metadata")).value<QDBusArgument>();
        QVariantMap metadata;
        argument >> metadata;
        QCOMPARE(metadata.value(QStringLiteral("xesam:title")).toString(), playingSong().title);
        QCOMPARE(metadata.value(QStringLiteral("xesam:artist")).toStringList(), QStringList{QStringLiteral("Someone")});
        QCOMPARE(metadata.value(QStringLiteral("mpris:length")).toLongLong(), 183'000'000);
        QCOMPARE(metadata.value(QStringLiteral("mpris:artUrl")).toString(), QStringLiteral("https://i.example/42.jpg"));
        // The track id is an object path built from trackId 42.
        QCOMPARE(metadata.value(QStringLiteral("mpris:trackid")).value<QDBusObjectPath>().path(),
                 QStringLiteral("/org/mpris/MediaPlayer2/lumora/track/42"));

        // The same session again says nothing.
        changes.clear();
        // The identical session must announce nothing, so the first signal after clear() comes
        // from the paused session.
        controls.setSession(playingSong());
        MediaSession paused = playingSong();
        paused.status = MediaSession::Status::paused;
        controls.setSession(paused);
        QVERIFY(changes.wait(5000));
        // Only the property that changed is announced: PlaybackStatus, and not Metadata or the
        // others.
        QCOMPARE(changes.first().at(1).toMap().keys(), QStringList{QStringLiteral("PlaybackStatus")});
    }

    void passesOnWhatTheUserAsksFor()
    {
        MprisMediaControls controls(QDBusConnection::connectToBus(m_bus.address(), QStringLiteral("player-4")));
        QVERIFY(controls.publish());
        // Sets track 42 and turns on every capability before the requests are sent.
        controls.setSession(playingSong());
        QSignalSpy playPause(&controls, &MediaControls::playPauseRequested);
        QSignalSpy next(&controls, &MediaControls::nextRequested);
        QSignalSpy previous(&controls, &MediaControls::previousRequested);
        QSignalSpy stop(&controls, &MediaControls::stopRequested);
        QSignalSpy play(&controls, &MediaControls::playRequested);
        QSignalSpy pause(&controls, &MediaControls::pauseRequested);
        QSignalSpy seek(&controls, &MediaControls::seekRequested);
        QSignalSpy position(&controls, &MediaControls::setPositionRequested);
        QSignalSpy loop(&controls, &MediaControls::loopRequested);
        QSignalSpy shuffle(&controls, &MediaControls::shuffleRequested);
        QSignalSpy volume(&controls, &MediaControls::volumeRequested);
        QSignalSpy raise(&controls, &MediaControls::raiseRequested);
        // Each plain player method must get a normal reply, not an error.
        for (const char *method : {"PlayPause", "Next", "Previous", "Stop", "Play", "Pause"})
            QCOMPARE(call(kPlayer, QString::fromLatin1(method)).type(), QDBusMessage::ReplyMessage);
        // Seek takes a relative offset in microseconds: 5 seconds back.
        call(kPlayer, QStringLiteral("Seek"), {qlonglong(-5'000'000)});
        call(kPlayer, QStringLiteral("SetPosition"),
             {QVariant::fromValue(QDBusObjectPath(QStringLiteral("/org/mpris/MediaPlayer2/lumora/track/42"))), qlonglong(1'000'000)});
        // For a track that no longer plays, or past its end: ignored.
        call(kPlayer, QStringLiteral("SetPosition"),
             {QVariant::fromValue(QDBusObjectPath(QStringLiteral("/org/mpris/MediaPlayer2/lumora/track/7"))), qlonglong(1'000'000)});
        // 999 seconds is past the 183-second length, so this request must also be ignored, leaving
        // one position request.
        call(kPlayer, QStringLiteral("SetPosition"),
             {QVariant::fromValue(QDBusObjectPath(QStringLiteral("/org/mpris/MediaPlayer2/lumora/track/42"))), qlonglong(999'000'000)});
        call(kProperties, QStringLiteral("Set"), {kPlayer, QStringLiteral("LoopStatus"), QVariant::fromValue(QDBusVariant(QStringLiteral("Playlist")))});
        call(kProperties, QStringLiteral("Set"), {kPlayer, QStringLiteral("Shuffle"), QVariant::fromValue(QDBusVariant(false))});
        // A volume of 2.0 is asked for, and 1.0 is expected below.
        call(kProperties, QStringLiteral("Set"), {kPlayer, QStringLiteral("Volume"), QVariant::fromValue(QDBusVariant(2.0))});
        call(kRoot, QStringLiteral("Raise"));
        // Every call above blocked until its reply, so the signals have already been emitted and
        // no waiting is needed.
        QCOMPARE(playPause.count(), 1);
        QCOMPARE(next.count(), 1);
        QCOMPARE(previous.count(), 1);
        QCOMPARE(stop.count(), 1);
        QCOMPARE(play.count(), 1);
        QCOMPARE(pause.count(), 1);
        QCOMPARE(seek.count(), 1);
        QCOMPARE(seek.first().first().toLongLong(), -5'000'000);
        QCOMPARE(position.count(), 1);
        // Argument 1 is the position; argument 0 is the track.
        QCOMPARE(position.first().at(1).toLongLong(), 1'000'000);
        QCOMPARE(loop.count(), 1);
        // The MPRIS text "Playlist" arrives as Loop::playlist.
        QCOMPARE(loop.first().first().value<MediaSession::Loop>(), MediaSession::Loop::playlist);
        QCOMPARE(shuffle.first().first().toBool(), false);
        // The requested 2.0 is passed on as 1.0.
        QCOMPARE(volume.first().first().toDouble(), 1.0);
        QCOMPARE(raise.count(), 1);
    }

    void announcesSeeks()
    {
        MprisMediaControls controls(QDBusConnection::connectToBus(m_bus.address(), QStringLiteral("player-5")));
        QVERIFY(controls.publish());
        QSignalSpy seeked(this, &MprisMediaControlsTest::seeked);
        // 30 seconds in microseconds: this must send Seeked and also update the Position property.
        controls.announceSeek(30'000'000);
        QVERIFY(seeked.wait(5000));
        QCOMPARE(seeked.first().first().toLongLong(), 30'000'000);
        QCOMPARE(property(kPlayer, QStringLiteral("Position")).toLongLong(), 30'000'000);
    }

Q_SIGNALS:
    void propertiesChanged(const QString &interface, const QVariantMap &changed, const QStringList &invalidated);
    void seeked(qlonglong position);

public Q_SLOTS:
    // The signature must match the SLOT string given to connect in initTestCase, or the
    // subscription fails.
    void onPropertiesChanged(const QString &interface, const QVariantMap &changed, const QStringList &invalidated)
    {
        Q_EMIT propertiesChanged(interface, changed, invalidated);
    }
    void onSeeked(qlonglong position) { Q_EMIT seeked(position); }
};

LUMORA_TEST_MAIN(MprisMediaControlsTest)
#include "MprisMediaControlsTest.moc"
