// SPDX-License-Identifier: GPL-3.0-or-later
#include "PrivateSessionBus.h"
#include "TestEnvironment.h"
#include "../../../src/platform/linux/DBusNotifier.h"

#include <QDBusConnection>
#include <QDBusMessage>
#include <QSignalSpy>
#include <QVariantMap>

namespace {
// A notification service on the private bus, answering like the desktop's does.
class FakeNotificationService final : public QObject
{
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.freedesktop.Notifications")
public:
    // One recorded Notify call, keeping only the arguments the test checks; icon, hints and
    // timeout are dropped.
    struct Call
    {
        QString appName;
        uint replacesId;
        QString summary;
        QString body;
        QStringList actions;
    };
    // Appended in arrival order, so first() is the first Notify and last() the latest.
    QList<Call> calls;
    QList<uint> closed;
    // The first new notification gets 41 because Notify pre-increments, and the test expects 41 as
    // the replaced id on the second show.
    uint nextId = 40;

public Q_SLOTS:
    uint Notify(const QString &appName, uint replacesId, const QString &icon, const QString &summary,
                const QString &body, const QStringList &actions, const QVariantMap &hints, int timeout)
    {
        Q_UNUSED(icon)
        Q_UNUSED(hints)
        Q_UNUSED(timeout)
        calls.append({appName, replacesId, summary, body, actions});
        // A zero replacesId asks for a new notification (40 becomes 41); a nonzero one is echoed
        // back, so the same notification is updated in place.
        return replacesId != 0 ? replacesId : ++nextId;
    }
    void CloseNotification(uint id) { closed.append(id); }
};
} // namespace

class DBusNotifierTest : public QObject
{
    Q_OBJECT
    PrivateSessionBus m_bus;
    FakeNotificationService m_service;
    // Names a connection that nothing opens here, so it is not connected until showClickAndClose
    // assigns the real service connection; emitSignal before that fails its send check.
    QDBusConnection m_serviceConnection{QStringLiteral("unset")};

    // Sends from the service's own connection, so the signal comes from the owner of
    // org.freedesktop.Notifications; a failed send is recorded as a test failure.
    void emitSignal(const QString &name, const QVariantList &arguments)
    {
        QDBusMessage signal = QDBusMessage::createSignal(QStringLiteral("/org/freedesktop/Notifications"),
                                                         QStringLiteral("org.freedesktop.Notifications"), name);
        signal.setArguments(arguments);
        QVERIFY(m_serviceConnection.send(signal));
    }

private Q_SLOTS:
    void initTestCase()
    {
        if (!m_bus.start())
            QSKIP("dbus-daemon is not available");
    }

    // Qt runs test functions in declaration order, so this runs before showClickAndClose registers
    // the service name.
    void withoutServiceItIsUnavailable()
    {
        DBusNotifier notifier(QDBusConnection::connectToBus(m_bus.address(), QStringLiteral("client-early")));
        QVERIFY(!notifier.isAvailable());
    }

    void showClickAndClose()
    {
        m_serviceConnection = QDBusConnection::connectToBus(m_bus.address(), QStringLiteral("service"));
        QVERIFY(m_serviceConnection.registerService(QStringLiteral("org.freedesktop.Notifications")));
        QVERIFY(m_serviceConnection.registerObject(QStringLiteral("/org/freedesktop/Notifications"), &m_service,
                                                   QDBusConnection::ExportAllSlots));

        // A connection name separate from "service", so the notifier's calls cross the bus like a
        // real client's.
        DBusNotifier notifier(QDBusConnection::connectToBus(m_bus.address(), QStringLiteral("client")));
        QVERIFY(notifier.isAvailable());
        QSignalSpy clicked(&notifier, &Notifier::clicked);

        notifier.show(QStringLiteral("uuid-1"), QStringLiteral("Lumora Youtube Downloader"), QStringLiteral("Download now!!"));
        // The call reaches the fake service asynchronously, so QTRY_COMPARE spins the event loop
        // until it arrives.
        QTRY_COMPARE(m_service.calls.size(), 1);
        const auto first = m_service.calls.first();
        QCOMPARE(first.appName, QStringLiteral("Lumora Youtube Downloader"));
        QCOMPARE(first.replacesId, 0u);
        QCOMPARE(first.body, QStringLiteral("Download now!!"));
        // Without the "default" action a click on the notification body would not send
        // ActionInvoked with "default".
        QVERIFY(first.actions.contains(QStringLiteral("default")));

        // A new link replaces the same notification.
        QTest::qWait(50);
        // The same uuid must reuse the id the server returned, rather than make a second
        // notification.
        notifier.show(QStringLiteral("uuid-1"), QStringLiteral("https://www.youtube.com/watch?v=1"), QStringLiteral("Download now!!"));
        QTRY_COMPARE(m_service.calls.size(), 2);
        QCOMPARE(m_service.calls.last().replacesId, 41u);
        QCOMPARE(m_service.calls.last().summary, QStringLiteral("https://www.youtube.com/watch?v=1"));

        // Another program's notification is clicked: not ours.
        emitSignal(QStringLiteral("ActionInvoked"), {7u, QStringLiteral("default")});
        // The earlier signal for id 7 must be ignored, so exactly one click is counted, for 41.
        emitSignal(QStringLiteral("ActionInvoked"), {41u, QStringLiteral("default")});
        QTRY_COMPARE(clicked.count(), 1);
        // The click reports the caller's uuid, not the server's numeric id.
        QCOMPARE(clicked.first().first().toString(), QStringLiteral("uuid-1"));

        notifier.close(QStringLiteral("uuid-1"));
        // close() turns the uuid back into server id 41.
        QTRY_COMPARE(m_service.closed, QList<uint>{41u});
    }
};

LUMORA_TEST_MAIN(DBusNotifierTest)
#include "DBusNotifierTest.moc"
