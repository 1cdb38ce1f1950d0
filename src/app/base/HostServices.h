// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QPointer>
#include <QString>
#include <QUrl>

class QObject;
class QWidget;

// The native services of the runner that started the application, found by name (a test or
// a tool that starts the application without the runner has none; every call then falls
// back to what Qt does itself).
class HostServices final
{
public:
    explicit HostServices(QObject *registry = nullptr);

    bool isHosted() const { return m_registry != nullptr; }
    // The service registered under the name, or none (absent on this system).
    QObject *find(const QString &name) const;

    // Opens a web link in the default browser; false when the link cannot be opened.
    bool openLink(const QUrl &url) const;
    // While `on`, the desktop's screen saver does not blank the screen (a video plays); false
    // when the runner has no screen keeper here.
    bool keepScreenAwake(bool on) const;
    // Destroys the window, which ends the application.
    void destroyWindow(QWidget *window) const;
    // Calls receiver's slot `takeLink(QString)` with every link a start of the program brings.
    bool connectLinks(QObject *receiver) const;

private:
    QPointer<QObject> m_registry;
};
