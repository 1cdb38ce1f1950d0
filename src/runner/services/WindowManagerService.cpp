// SPDX-License-Identifier: GPL-3.0-or-later
#include "WindowManagerService.h"

#include <QWidget>

// The window is held through a QPointer, so every method below does nothing once the widget has
// been deleted.
WindowManagerService::WindowManagerService(QWidget *window, QObject *parent) : QObject(parent), m_window(window) {}

void WindowManagerService::setTitle(const QString &title)
{
    if (m_window)
        m_window->setWindowTitle(title);
}

void WindowManagerService::setSize(int width, int height)
{
    if (m_window)
        m_window->resize(width, height);
}

void WindowManagerService::setMinimumSize(int width, int height)
{
    if (m_window)
        m_window->setMinimumSize(width, height);
}

void WindowManagerService::show()
{
    if (!m_window)
        return;
    // showNormal restores a minimized window, while plain show would leave it minimized.
    if (m_window->isMinimized())
        m_window->showNormal();
    else
        m_window->show();
    focus();
}

void WindowManagerService::hide()
{
    if (m_window)
        m_window->hide();
}

void WindowManagerService::focus()
{
    if (!m_window)
        return;
    m_window->raise();
    m_window->activateWindow();
}

bool WindowManagerService::isVisible() const
{
    return m_window && m_window->isVisible();
}

bool WindowManagerService::isFocused() const
{
    return m_window && m_window->isActiveWindow();
}

void WindowManagerService::setPreventClose(bool prevent)
{
    m_preventClose = prevent;
}

void WindowManagerService::setSkipTaskbar(bool skip)
{
    if (!m_window)
        return;
    // A tool window has no taskbar entry on the usual X11 and Wayland desktops.
    const bool visible = m_window->isVisible();
    // In Qt, changing a window flag hides the widget, so it is shown again only when it was
    // visible before.
    m_window->setWindowFlag(Qt::Tool, skip);
    if (visible)
        m_window->show();
}

void WindowManagerService::destroy()
{
    // Deletion waits for the event loop, so the QPointer turns null only after control returns
    // there.
    if (m_window)
        m_window->deleteLater();
}

bool WindowManagerService::refuseClose()
{
    if (!m_preventClose)
        return false;
    // The signal goes out before true is returned, so listeners learn of the attempt while the
    // close event itself is refused.
    Q_EMIT closeRequested();
    return true;
}
