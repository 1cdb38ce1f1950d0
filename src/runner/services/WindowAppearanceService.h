// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QObject>
#include <QPointer>

class QWidget;

// The window's background effect. This desktop has no translucent materials, so the only
// effect is the disabled one: an opaque background, dark or light.
class WindowAppearanceService final : public QObject
{
    Q_OBJECT
public:
    explicit WindowAppearanceService(QWidget *window, QObject *parent = nullptr);

    Q_INVOKABLE void setEffectDisabled(bool dark);
    Q_INVOKABLE bool isDark() const { return m_dark; }

private:
    QPointer<QWidget> m_window;
    bool m_dark = false;
};
