// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QColor>
#include <QPalette>

// The colours the players draw with, read from the application's palette (so they follow a
// switch between light and dark as it happens).
struct PlayerColors
{
    QColor accent;
    QColor text;
    QColor secondaryText;
    QColor panel;
    QColor control;
    QColor background;
    QColor border;
    bool dark = false;

    static PlayerColors from(const QPalette &palette)
    {
        PlayerColors colors;
        colors.accent = palette.color(QPalette::Highlight);
        colors.text = palette.color(QPalette::Text);
        colors.secondaryText = palette.color(QPalette::PlaceholderText);
        colors.panel = palette.color(QPalette::AlternateBase);
        colors.control = palette.color(QPalette::Button);
        colors.background = palette.color(QPalette::Window);
        colors.dark = colors.background.lightness() < 128;
        colors.border = colors.dark ? QColor(255, 255, 255, 40) : QColor(0, 0, 0, 40);
        return colors;
    }
};
