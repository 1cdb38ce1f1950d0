// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QObject>
#include <QString>

// Keeps the display awake through the desktop's screen saver service
// (org.freedesktop.ScreenSaver on the session bus). Calls may come faster than the service
// answers (play, pause, play): the last one wins.
class ScreenAwakeService final : public QObject
{
    Q_OBJECT
public:
    using QObject::QObject;

    static bool isAvailable();
    Q_INVOKABLE void keepAwake(const QString &reason);
    Q_INVOKABLE void release();
    Q_INVOKABLE bool isKeepingAwake() const { return m_cookie != 0; }

private:
    uint m_cookie = 0;
    bool m_asking = false; // Inhibit sent, its answer not yet here
    bool m_wanted = false; // the last call was keepAwake
};
