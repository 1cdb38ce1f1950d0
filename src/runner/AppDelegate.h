// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QObject>
#include <QPointer>
#include <QStringList>

class LaunchService;
class QWidget;

// What the application does as a whole: it keeps running when its last window closes, and a
// later start of the program (the desktop's reopen) brings the window back, with its links.
class AppDelegate final : public QObject
{
    Q_OBJECT
public:
    explicit AppDelegate(QObject *parent = nullptr);

    // The runner never ends because a window closed; only destroying the main window ends it.
    static bool shouldTerminateAfterLastWindowClosed() { return false; }

    void setWindow(QWidget *window) { m_window = window; }
    void setLaunchService(LaunchService *launch) { m_launch = launch; }
    // Shows every hidden window, raises it and makes it active; then hands the links on.
    void handleReopen(const QStringList &links);
    // The links this start itself was given.
    void handleStartLinks(const QStringList &links);

    // The links among the program's arguments (the desktop passes one with %u).
    static QStringList linksFromArguments(const QStringList &arguments);

private:
    QPointer<QWidget> m_window;
    QPointer<LaunchService> m_launch;
};
