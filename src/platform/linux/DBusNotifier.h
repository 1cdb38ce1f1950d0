// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "platform/Notifier.h"

#include <QDBusConnection>
#include <QHash>

// Notifications through the desktop's notification service (org.freedesktop.Notifications).
class DBusNotifier final : public Notifier
{
    Q_OBJECT
public:
    // Uses the session bus unless told otherwise, and subscribes to the service's signals right
    // away.
    explicit DBusNotifier(QDBusConnection bus = QDBusConnection::sessionBus(), QObject *parent = nullptr);

    bool isAvailable() override;
    void show(const QString &id, const QString &title, const QString &body) override;
    void close(const QString &id) override;

private Q_SLOTS:
    // Connected by name in the constructor. Changing the name or the parameter types would quietly
    // break the connection.
    void onActionInvoked(uint serverId, const QString &action);
    void onNotificationClosed(uint serverId, uint reason);

private:
    QDBusConnection m_bus;
    // An entry is added when Notify succeeds and removed on NotificationClosed. The slots look it
    // up backwards, by value.
    QHash<QString, uint> m_serverIds; // our id → the service's id
};
