// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "base/AppColor.h"
#include "data/LocaleCode.h"

#include <QColor>
#include <QObject>
#include <QPalette>
#include <QString>

class StorageService;

enum class ThemeMode { system = 0, light = 1, dark = 2 };

// Everything a theme decides: the palette, the application's colours and the style sheet.
struct VisualTheme
{
    bool dark = false;
    QColor accent;
    AppColor colors;
    QColor pageBackground;
    QColor paneBackground;
    QColor paneHeaderText;
    QColor paneSelectedText;
    QColor paneUnselectedText;
    QPalette palette;
    QString styleSheet;
};

// Light or dark, and the interface language; both live in the settings and every change is
// written at once and announced.
class AppTheme final : public QObject
{
    Q_OBJECT
public:
    static QColor accentColor() { return QColor(0x85, 0x22, 0xFB); }

    explicit AppTheme(StorageService &storage, QObject *parent = nullptr);

    ThemeMode mode() const;
    void setMode(ThemeMode mode);
    // Light or dark as shown (system follows the light theme: nothing stores it).
    bool isDark() const { return mode() == ThemeMode::dark; }
    LocaleCode locale() const;
    void setLocale(const LocaleCode &locale);

    static VisualTheme lightTheme();
    static VisualTheme darkTheme();
    // The colours of a switch between two themes, t from 0 (from) to 1 (to); the brightness
    // flips half-way.
    static VisualTheme interpolate(const VisualTheme &from, const VisualTheme &to, double t);
    VisualTheme current() const { return isDark() ? darkTheme() : lightTheme(); }

Q_SIGNALS:
    void changed();

private:
    StorageService &m_storage;
};
