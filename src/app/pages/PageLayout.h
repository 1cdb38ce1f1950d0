// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "base/AppTheme.h"

#include <QFont>

class QFrame;
class QLabel;
class QVBoxLayout;
class QWidget;

// The parts the settings and about pages share: a scrolling column under the banner and the
// title, cards in the panel colour, and lines of text in a given size, weight and colour.
namespace PageLayout {
// Fills `page` with a scrolling column that starts with the banner and `title`; returns the
// column for the page's own content.
QVBoxLayout *scrollingColumn(QWidget *page, const QString &title);
// A card: corner radius 6, the panel colour in light mode, the pane's background in dark mode.
QFrame *card(const VisualTheme &theme, QWidget *parent);
QLabel *textLine(const QString &text, int pixelSize, QFont::Weight weight, const QColor &color, QWidget *parent);
// A card's caption: its title in capitals, small and in the secondary text colour.
QLabel *cardCaption(const QString &title, const VisualTheme &theme, QWidget *parent);
} // namespace PageLayout
