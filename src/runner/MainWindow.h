// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QMainWindow>

class LaunchService;
class PlatformServiceRegistry;
class WindowManagerService;

// The main window. Waking it starts the application: the native services are registered,
// the application library is loaded and its entry point fills the window.
class MainWindow final : public QMainWindow
{
    Q_OBJECT
public:
    explicit MainWindow(QWidget *parent = nullptr);
    ~MainWindow() override;

    // False, with the reason in error(), when the application cannot start.
    bool awake();
    QString error() const { return m_error; }
    PlatformServiceRegistry *platformServices() const { return m_services; }
    LaunchService *launchService() const { return m_launch; }

protected:
    void closeEvent(QCloseEvent *event) override;

private:
    PlatformServiceRegistry *m_services;
    LaunchService *m_launch = nullptr;
    WindowManagerService *m_windowManager = nullptr;
    QString m_error;
};
