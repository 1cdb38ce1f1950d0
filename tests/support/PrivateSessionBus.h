// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QProcess>
#include <QString>

// A D-Bus session bus of the test's own (Debian's dbus-daemon), so that tests talk to
// services they run themselves and never to the desktop's. Must be started before the
// program first touches the session bus.
class PrivateSessionBus final
{
public:
    PrivateSessionBus() = default;
    ~PrivateSessionBus();
    Q_DISABLE_COPY_MOVE(PrivateSessionBus)

    // Starts the daemon and points DBUS_SESSION_BUS_ADDRESS at it; false when it cannot run.
    bool start();
    QString address() const { return m_address; }

private:
    QProcess m_daemon;
    QString m_address;
};
