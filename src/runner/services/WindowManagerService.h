// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QObject>
#include <QPointer>
#include <QString>

class QWidget;

// The main window as the application library drives it: title, size, show, hide, focus,
// the close button, the taskbar entry, and destroying it, which ends the application.
class WindowManagerService final : public QObject
{
    Q_OBJECT
public:
    explicit WindowManagerService(QWidget *window, QObject *parent = nullptr);

    Q_INVOKABLE void setTitle(const QString &title);
    Q_INVOKABLE void setSize(int width, int height);
    Q_INVOKABLE void setMinimumSize(int width, int height);
    // Shows the window (restored when minimized), raises and activates it.
    Q_INVOKABLE void show();
    Q_INVOKABLE void hide();
    Q_INVOKABLE void focus();
    Q_INVOKABLE bool isVisible() const;
    Q_INVOKABLE bool isFocused() const;
    // While on, the close button does not close the window; closeRequested is sent instead.
    Q_INVOKABLE void setPreventClose(bool prevent);
    Q_INVOKABLE bool isPreventClose() const { return m_preventClose; }
    Q_INVOKABLE void setSkipTaskbar(bool skip);
    // Destroys the window; the runner ends when it is gone.
    Q_INVOKABLE void destroy();

    // Asked by the window's close event: whether the close must be refused.
    bool refuseClose();

Q_SIGNALS:
    void closeRequested();

private:
    QPointer<QWidget> m_window;
    bool m_preventClose = false;
};
