// SPDX-License-Identifier: GPL-3.0-or-later
#include "widgets/FolderListStyle.h"

// Copies each colour from a palette role, then sizes the three fonts from `font` times `scale`.
// The list counts as dark when its Base colour's lightness is below 128 on QColor's 0 to 255
// scale. That choice picks the greyed colour and the alphas: hover is the control colour laid over
// the row, selection is the accent.
FolderListStyle FolderListStyle::from(const QPalette &palette, const QFont &font, Form form, qreal scale)
{
    FolderListStyle style;
    style.form = form;
    style.scale = scale;
    style.text = palette.color(QPalette::Text);
    style.secondaryText = palette.color(QPalette::PlaceholderText);
    style.accent = palette.color(QPalette::Highlight);
    style.control = palette.color(QPalette::Button);
    style.panel = palette.color(QPalette::AlternateBase);
    const bool dark = palette.color(QPalette::Base).lightness() < 128;
    style.greyed = dark ? QColor(0x4A, 0x4F, 0x58) : QColor(0xC9, 0xCC, 0xD3);
    style.hover = style.control;
    style.hover.setAlpha(dark ? 110 : 150);
    style.selected = style.accent;
    style.selected.setAlpha(dark ? 70 : 38);

    style.titleFont = font;
    // The pixel floors keep text legible at small scales: compact at 0.5 gives 13 × 0.5 = 6.5,
    // rounded to 7 and raised to 8; full at 0.8 gives 15 × 0.8 = 12.
    style.titleFont.setPixelSize(qMax(8, qRound((form == Form::full ? 15 : 13) * scale)));
    style.titleFont.setWeight(QFont::DemiBold);
    style.smallFont = font;
    style.smallFont.setPixelSize(qMax(7, qRound(12 * scale)));
    style.chipFont = font;
    style.chipFont.setPixelSize(qMax(7, qRound(12 * scale)));
    style.chipFont.setWeight(QFont::DemiBold);
    return style;
}

int FolderListStyle::fileRowHeight() const
{
    // Scaled through px: a compact row at 0.8 is 96 × 0.8 = 76.8, rounded to 77 pixels.
    return px(compact() ? 96 : 108);
}

int FolderListStyle::folderRowHeight() const
{
    return px(74);
}
