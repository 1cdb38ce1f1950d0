// SPDX-License-Identifier: GPL-3.0-or-later
#include "WindowAppearanceService.h"

#include <QPalette>
#include <QWidget>

WindowAppearanceService::WindowAppearanceService(QWidget *window, QObject *parent)
    : QObject(parent), m_window(window)
{
}

void WindowAppearanceService::setEffectDisabled(bool dark)
{
    // This is stored even without a window, so isDark reports the last requested mode.
    m_dark = dark;
    if (!m_window)
        return;
    QPalette palette = m_window->palette();
    palette.setColor(QPalette::Window, dark ? QColor(Qt::black) : QColor(Qt::white));
    m_window->setPalette(palette);
    // Without auto-fill, the widget would not paint the palette's Window color behind itself.
    m_window->setAutoFillBackground(true);
}
