// SPDX-License-Identifier: GPL-3.0-or-later
#include "PrivateSessionBus.h"

#include <cstdlib>

PrivateSessionBus::~PrivateSessionBus()
{
    // Only a daemon that is still running gets stopped. terminate asks it to end, and the wait of
    // up to 3 s keeps it from outliving the test.
    if (m_daemon.state() != QProcess::NotRunning) {
        m_daemon.terminate();
        m_daemon.waitForFinished(3000);
    }
}

bool PrivateSessionBus::start()
{
    // --nofork keeps the daemon a child of this QProcess, so the destructor can stop it;
    // --print-address=1 makes it write its address as the first line of standard output.
    m_daemon.start(QStringLiteral("dbus-daemon"),
                   {QStringLiteral("--session"), QStringLiteral("--nofork"), QStringLiteral("--print-address=1")});
    if (!m_daemon.waitForStarted(5000))
        return false;
    // The loop waits in 5 s steps until a whole line has arrived; a step that brings nothing makes
    // start fail.
    while (!m_daemon.canReadLine()) {
        if (!m_daemon.waitForReadyRead(5000))
            return false;
    }
    m_address = QString::fromUtf8(m_daemon.readLine()).trimmed();
    ::setenv("DBUS_SESSION_BUS_ADDRESS", m_address.toUtf8().constData(), 1);
    return !m_address.isEmpty();
}
