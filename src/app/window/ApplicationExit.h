// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QCoro/QCoroTask>
#include <QObject>
#include <functional>

class ServiceRegistry;

// The orderly end of the application: running downloads stop and stay paused, pending
// settings reach the disk, then the application ends. Asked once; later asks do nothing.
class ApplicationExit final : public QObject
{
    Q_OBJECT
public:
    explicit ApplicationExit(ServiceRegistry &registry, QObject *parent = nullptr);

    // How the application ends once its work is put away (quitting the event loop unless
    // replaced: the runner, tests).
    void setExitHandler(std::function<void()> exit) { m_exit = std::move(exit); }
    void start();
    bool isExiting() const { return m_exiting; }

Q_SIGNALS:
    // The end has begun: the window goes and nothing new is started.
    void started();

private:
    QCoro::Task<void> putAwayAndEnd();

    ServiceRegistry &m_registry;
    std::function<void()> m_exit;
    bool m_exiting = false;
};
