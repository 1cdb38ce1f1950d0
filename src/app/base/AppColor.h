// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QColor>

// The application's own four colours, one set per theme.
struct AppColor
{
    QColor panelColor;
    QColor controlColor;
    QColor secondaryTextColor;
    QColor textColor;

    static AppColor light();
    static AppColor dark();
    // Field by field, with the same factor for all four (t = 0 gives this, 1 gives `other`).
    AppColor lerp(const AppColor &other, double t) const;
    bool operator==(const AppColor &) const = default;
};
