// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QColor>
#include <QFont>
#include <QPalette>

// Colours, type and sizes of folder list rows, taken from the list's palette and font so that
// rows follow the theme. `scale` sizes everything (1.0 in the explorer, 0.8 in the players'
// small lists); the compact form is the players' (number or playing bars, no menu below 1.0).
struct FolderListStyle
{
    enum class Form { full, compact };

    Form form = Form::full;
    qreal scale = 1.0;
    QColor text;
    QColor secondaryText;
    QColor accent;
    QColor control;
    QColor panel;
    QColor greyed;
    QColor hover;
    QColor selected;
    QFont titleFont;
    QFont smallFont;
    QFont chipFont;

    static FolderListStyle from(const QPalette &palette, const QFont &font, Form form, qreal scale);

    bool compact() const { return form == Form::compact; }
    // Status, actions and the menu: the explorer's rows and the video screen's list.
    bool showsStatus() const { return scale >= 1.0; }
    int px(qreal logical) const { return qRound(logical * scale); }
    int fileRowHeight() const;
    int folderRowHeight() const;

    static QColor orange() { return QColor(0xF2, 0x99, 0x1E); }
    static QColor blue() { return QColor(0x2D, 0x7F, 0xF9); }
    static QColor green() { return QColor(0x1F, 0xA9, 0x5A); }
    static QColor red() { return QColor(0xE5, 0x48, 0x4D); }
};
