// SPDX-License-Identifier: GPL-3.0-or-later
#include "DBusNotifier.h"

#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>
#include <QDebug>
#include <QVariantMap>

namespace {
// Bus name, object path and interface of the freedesktop notification service. kApplicationName is
// sent as app_name on every Notify call.
const QString kService = QStringLiteral("org.freedesktop.Notifications");
const QString kPath = QStringLiteral("/org/freedesktop/Notifications");
const QString kInterface = QStringLiteral("org.freedesktop.Notifications");
const QString kApplicationName = QStringLiteral("Lumora Youtube Downloader");
} // namespace

std::unique_ptr<Notifier> createPlatformNotifier()
{
    // The notifier is built on the session bus, through the constructor's default argument.
    return std::make_unique<DBusNotifier>();
}

DBusNotifier::DBusNotifier(QDBusConnection bus, QObject *parent) : Notifier(parent), m_bus(std::move(bus))
{
    // The signal subscriptions are made by name. The slot signatures (uint, QString) and (uint,
    // uint) must match the signals' D-Bus argument types for the connections to deliver anything.
    m_bus.connect(kService, kPath, kInterface, QStringLiteral("ActionInvoked"), this,
                  SLOT(onActionInvoked(uint, QString)));
    m_bus.connect(kService, kPath, kInterface, QStringLiteral("NotificationClosed"), this,
                  SLOT(onNotificationClosed(uint, uint)));
}

bool DBusNotifier::isAvailable()
{
    // With no connection or no bus interface there is nobody to ask, so the answer is false.
    if (!m_bus.isConnected() || !m_bus.interface())
        return false;
    // A blocking call to the bus. An error reply is invalid and counts as not available.
    const QDBusReply<bool> registered = m_bus.interface()->isServiceRegistered(kService);
    return registered.isValid() && registered.value();
}

void DBusNotifier::show(const QString &id, const QString &title, const QString &body)
{
    // Arguments follow Notify's order: app_name, replaces_id, icon, summary, body, actions, hints
    // and timeout. replaces_id is 0 for an unknown id, while a known id replaces the earlier
    // bubble instead of stacking a new one. A timeout of -1 leaves expiry to the server.
    QDBusMessage call = QDBusMessage::createMethodCall(kService, kPath, kInterface, QStringLiteral("Notify"));
    // The "default" action is what a click on the notification invokes.
    call << kApplicationName << m_serverIds.value(id, 0u) << QString() << title << body
         << QStringList{QStringLiteral("default"), body} << QVariantMap{} << int(-1);
    // The watcher is a child of this object, so it is deleted with the notifier if no reply ever
    // arrives.
    auto *watcher = new QDBusPendingCallWatcher(m_bus.asyncCall(call), this);
    connect(watcher, &QDBusPendingCallWatcher::finished, this, [this, id](QDBusPendingCallWatcher *finished) {
        const QDBusPendingReply<uint> reply = *finished;
        if (reply.isError())
            qInfo() << "Notification failed:" << reply.error().message();
        else
            m_serverIds.insert(id, reply.value());
        finished->deleteLater();
    });
}

void DBusNotifier::close(const QString &id)
{
    const auto it = m_serverIds.constFind(id);
    if (it == m_serverIds.constEnd())
        return;
    QDBusMessage call = QDBusMessage::createMethodCall(kService, kPath, kInterface, QStringLiteral("CloseNotification"));
    call << it.value();
    // Nothing waits for the answer. The map entry is removed only when NotificationClosed arrives.
    m_bus.asyncCall(call);
}

void DBusNotifier::onActionInvoked(uint serverId, const QString &action)
{
    Q_UNUSED(action)
    // Only notifications of ours: other programs' clicks travel on the same bus.
    const QString id = m_serverIds.key(serverId);
    if (!id.isEmpty())
        Q_EMIT clicked(id);
}

void DBusNotifier::onNotificationClosed(uint serverId, uint reason)
{
    Q_UNUSED(reason)
    const QString id = m_serverIds.key(serverId);
    // Forgetting the entry makes a later show with this id start a new notification rather than
    // replace one that is closed.
    if (!id.isEmpty())
        m_serverIds.remove(id);
}
