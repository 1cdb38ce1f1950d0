// SPDX-License-Identifier: GPL-3.0-or-later
#include "base/AppTheme.h"

#include "data/StorageService.h"

namespace {
// Fills the nine placeholders with the theme's colours as #AARRGGBB text. %4, the control colour,
// is reused as the background of buttons, line edits and hovered or selected pane items. %7, the
// accent, fills checked and accent buttons and draws the focused line edit's border. The hover
// colour %6 uses darker(80) in a dark theme, and a factor under 100 makes QColor lighter, so
// hovering brightens there. In a light theme darker(108) dims it slightly.
QString styleSheetFor(const VisualTheme &theme)
{
    // HexArgb keeps the alpha channel, so the translucent pane texts of both themes stay
    // translucent in the sheet.
    const auto hex = [](const QColor &color) { return color.name(QColor::HexArgb); };
    // Rounded controls with the accent colour; the navigation pane has its own background.
    return QStringLiteral(
               "QWidget#NavigationPane { background: %1; }"
               "QWidget#ContentArea { background: %2; }"
               "QLabel#PaneHeader { color: %3; font-size: 11pt; font-weight: 600; padding: 14px 12px 4px 12px; }"
               "QPushButton { background: %4; color: %5; border: none; border-radius: 6px; padding: 6px 14px; }"
               "QPushButton:hover { background: %6; }"
               "QPushButton:checked, QPushButton#AccentButton { background: %7; color: white; }"
               "QToolButton#PaneItem { border: none; border-radius: 6px; padding: 8px 10px; text-align: left;"
               " color: %8; font-size: 10.5pt; background: transparent; }"
               "QToolButton#PaneItem:hover { background: %4; }"
               "QToolButton#PaneItem[selected=\"true\"] { color: %9; font-weight: 700; background: %4; }"
               "QLineEdit { background: %4; color: %5; border: 1px solid transparent; border-radius: 6px; padding: 6px; }"
               "QLineEdit:focus { border: 1px solid %7; }")
        .arg(hex(theme.paneBackground), hex(theme.pageBackground), hex(theme.paneHeaderText),
             hex(theme.colors.controlColor), hex(theme.colors.textColor),
             hex(theme.colors.controlColor.darker(theme.dark ? 80 : 108)), hex(theme.accent),
             hex(theme.paneUnselectedText), hex(theme.paneSelectedText));
}

QPalette paletteFor(const VisualTheme &theme)
{
    QPalette palette;
    // Text colours come only from the dark flag, not from colors.textColor: white in a dark theme,
    // the near-black 0x1D1F24 in a light one.
    const QColor text = theme.dark ? QColor(Qt::white) : QColor(0x1D, 0x1F, 0x24);
    palette.setColor(QPalette::Window, theme.pageBackground);
    palette.setColor(QPalette::WindowText, text);
    // Base is the inverse of the text colour: the dark text value becomes the base of a dark
    // theme, and white is the base of a light one.
    palette.setColor(QPalette::Base, theme.dark ? QColor(0x1D, 0x1F, 0x24) : QColor(Qt::white));
    palette.setColor(QPalette::AlternateBase, theme.colors.panelColor);
    palette.setColor(QPalette::Text, text);
    palette.setColor(QPalette::Button, theme.colors.controlColor);
    palette.setColor(QPalette::ButtonText, text);
    palette.setColor(QPalette::Highlight, theme.accent);
    // Highlighted text is white in both themes, since the highlight is the accent.
    palette.setColor(QPalette::HighlightedText, Qt::white);
    palette.setColor(QPalette::PlaceholderText, theme.colors.secondaryTextColor);
    palette.setColor(QPalette::ToolTipBase, theme.colors.panelColor);
    palette.setColor(QPalette::ToolTipText, text);
    palette.setColor(QPalette::Link, theme.accent);
    return palette;
}

// Blends each channel, alpha included, linearly; the +0.5 rounds to the nearest integer. Example:
// from 0 to 255 at t = 0.5 gives 127.5 + 0.5, which truncates to 128. t is meant to lie between 0
// and 1.
QColor mixColor(const QColor &from, const QColor &to, double t)
{
    const auto channel = [t](int a, int b) { return int(a + (b - a) * t + 0.5); };
    return QColor(channel(from.red(), to.red()), channel(from.green(), to.green()), channel(from.blue(), to.blue()),
                  channel(from.alpha(), to.alpha()));
}

// Derives the palette and the style sheet from the colour fields. Every builder calls it last, so
// the two never lag behind the colours they were made from.
VisualTheme finish(VisualTheme theme)
{
    theme.palette = paletteFor(theme);
    theme.styleSheet = styleSheetFor(theme);
    return theme;
}
} // namespace

// Only a reference to the storage is kept, so the storage must outlive this object.
AppTheme::AppTheme(StorageService &storage, QObject *parent) : QObject(parent), m_storage(storage) {}

ThemeMode AppTheme::mode() const
{
    const int index = m_storage.themeMode();
    // Stored 0 means system and 2 means dark; 1 and any unknown value read as light.
    return index == 0 ? ThemeMode::system : index == 2 ? ThemeMode::dark : ThemeMode::light;
}

// Stores the enum's numeric value, which matches the indices read by mode(). changed is emitted
// even when the mode is unchanged.
void AppTheme::setMode(ThemeMode mode)
{
    m_storage.setThemeMode(int(mode));
    Q_EMIT changed();
}

LocaleCode AppTheme::locale() const
{
    return m_storage.locale();
}

// As with setMode, the value is written at once and changed is emitted every time.
void AppTheme::setLocale(const LocaleCode &locale)
{
    m_storage.setLocale(locale);
    Q_EMIT changed();
}

// Page and pane are both white; the pane is told apart only by its texts and the style sheet.
VisualTheme AppTheme::lightTheme()
{
    VisualTheme theme;
    theme.dark = false;
    theme.accent = accentColor();
    theme.colors = AppColor::light();
    theme.pageBackground = Qt::white;
    theme.paneBackground = Qt::white;
    // Header and unselected pane texts are black at alpha 0x42 and 0xB7, so they soften over any
    // background.
    theme.paneHeaderText = QColor(0, 0, 0, 0x42);
    theme.paneSelectedText = accentColor();
    theme.paneUnselectedText = QColor(0, 0, 0, 0xB7);
    return finish(theme);
}

VisualTheme AppTheme::darkTheme()
{
    VisualTheme theme;
    theme.dark = true;
    theme.accent = accentColor();
    theme.colors = AppColor::dark();
    // The page is darker than the pane (0x131417 against 0x1D1F24).
    theme.pageBackground = QColor(0x13, 0x14, 0x17);
    theme.paneBackground = QColor(0x1D, 0x1F, 0x24);
    theme.paneHeaderText = QColor(255, 255, 255, 0x42);
    theme.paneSelectedText = Qt::white;
    theme.paneUnselectedText = QColor(255, 255, 255, 0xB7);
    return finish(theme);
}

// Mixes every pane and page colour, plus the AppColor set through its lerp. The dark flag and the
// accent are copied from the nearer end, so the palette's text and base colours jump at the
// halfway point. finish then rebuilds the palette and the style sheet from the mixed colours.
VisualTheme AppTheme::interpolate(const VisualTheme &from, const VisualTheme &to, double t)
{
    // Exactly t = 0.5 already takes `to`.
    VisualTheme theme = t < 0.5 ? from : to;
    theme.colors = from.colors.lerp(to.colors, t);
    theme.pageBackground = mixColor(from.pageBackground, to.pageBackground, t);
    theme.paneBackground = mixColor(from.paneBackground, to.paneBackground, t);
    theme.paneHeaderText = mixColor(from.paneHeaderText, to.paneHeaderText, t);
    theme.paneSelectedText = mixColor(from.paneSelectedText, to.paneSelectedText, t);
    theme.paneUnselectedText = mixColor(from.paneUnselectedText, to.paneUnselectedText, t);
    return finish(theme);
}
