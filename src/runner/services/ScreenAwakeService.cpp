// SPDX-License-Identifier: GPL-3.0-or-later
#include "ScreenAwakeService.h"

#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>
#include <QPointer>

namespace {
// The service name also serves as the D-Bus interface name in both the Inhibit and UnInhibit calls
// built below.
const QString kService = QStringLiteral("org.freedesktop.ScreenSaver");
const QString kPath = QStringLiteral("/org/freedesktop/ScreenSaver");
} // namespace

bool ScreenAwakeService::isAvailable()
{
    const QDBusConnection bus = QDBusConnection::sessionBus();
    // This is a blocking round trip to the bus daemon; it gives false when no session bus is
    // connected or nothing owns the screen saver name.
    return bus.isConnected() && bus.interface()->isServiceRegistered(kService).value();
}

void ScreenAwakeService::keepAwake(const QString &reason)
{
    // This is set before the early return, so a keepAwake that arrives while an Inhibit is pending
    // still counts as the latest wish.
    m_wanted = true;
    // If a cookie is held or an Inhibit is in flight, a second Inhibit would leave a cookie that
    // nothing ever releases.
    if (m_cookie != 0 || m_asking)
        return;
    m_asking = true;
    QDBusMessage call = QDBusMessage::createMethodCall(kService, kPath, kService, QStringLiteral("Inhibit"));
    call << QStringLiteral("Lumora Youtube Downloader") << reason;
    auto *watcher = new QDBusPendingCallWatcher(QDBusConnection::sessionBus().asyncCall(call), this);
    connect(watcher, &QDBusPendingCallWatcher::finished, this, [this](QDBusPendingCallWatcher *finished) {
        const QDBusPendingReply<uint> reply = *finished;
        finished->deleteLater();
        // This is cleared even on error, so a later keepAwake can ask again.
        m_asking = false;
        if (reply.isError())
            return;
        m_cookie = reply.value();
        // Let go while the answer was on its way: the screen saver gets its way back now.
        if (!m_wanted)
            release();
    });
}

void ScreenAwakeService::release()
{
    m_wanted = false;
    // A zero cookie means nothing is held yet; if an Inhibit is still in flight, its answer sees
    // m_wanted false and releases then.
    if (m_cookie == 0)
        return;
    QDBusMessage call = QDBusMessage::createMethodCall(kService, kPath, kService, QStringLiteral("UnInhibit"));
    call << m_cookie;
    QDBusConnection::sessionBus().asyncCall(call);
    // The reply is not awaited, and the cookie is zeroed at once, so isKeepingAwake turns false
    // immediately.
    m_cookie = 0;
}
