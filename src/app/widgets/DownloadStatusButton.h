// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "widgets/FolderListRowPart.h"
#include "widgets/FolderListStyle.h"

#include <QColor>
#include <QRect>
#include <QString>

class QPainter;

// The status end of a download row: retry and delete for a paused or failed download, the
// status chip, the kind icon with the format, and the more button. Painted, not a widget.
class DownloadStatusButton final
{
public:
    struct Layout
    {
        QRect retry;  // empty unless paused or failed
        QRect remove; // empty unless paused or failed
        QRect chip;
        QRect typeIcon;
        QRect formatChip;
        QRect more;
    };

    // The width every row reserves for it, so that the columns line up whatever the status.
    static int areaWidth(const FolderListStyle &style);
    static bool offersRetry(qint64 shownStatus);
    static Layout layout(const QRect &area, const FolderListStyle &style, qint64 shownStatus);
    static void paint(QPainter &painter, const Layout &layout, const FolderListStyle &style, qint64 shownStatus,
                      const QString &format, FolderListRowPart hovered);

    // The chip's label and colour for a status.
    static QString label(qint64 shownStatus);
    static QColor color(qint64 shownStatus);
    static bool isVideoFormat(const QString &format);
    static QString typeIcon(const QString &format);
};
