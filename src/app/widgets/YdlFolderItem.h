// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "widgets/FolderListRowPart.h"
#include "widgets/FolderListStyle.h"

#include <QRect>
#include <QString>

class QPainter;

// A sub-folder as a row: its position, icon, name and how many files it lists, and the more
// button. Painted by FolderListDelegate, never a widget.
class YdlFolderItem final
{
public:
    struct Layout
    {
        QRect number;
        QRect icon;
        QRect name;
        QRect count;
        QRect more; // empty in the compact form
    };

    static Layout layout(const QRect &row, const FolderListStyle &style);
    static void paint(QPainter &painter, const QRect &row, const FolderListStyle &style, int number,
                      const QString &name, const QString &iconAsset, qint64 fileCount, FolderListRowPart hovered);
    static FolderListRowPart partAt(const QRect &row, const FolderListStyle &style, const QPoint &point);
    static QRect partRect(const QRect &row, const FolderListStyle &style, FolderListRowPart part);
    // "3 files" (also for one file).
    static QString countText(qint64 fileCount);
};
