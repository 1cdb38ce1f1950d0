// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "widgets/FolderListRowPart.h"
#include "widgets/FolderListStyle.h"

#include <QRect>
#include <QString>

class QPainter;

// The progress line of a download row: the bar, the percentage and the pause or resume
// button. Fetching and processing show a bar that moves without a percentage; downloading
// and paused show the stored or live percentage. Painted, not a widget.
class ProcessBarDownload final
{
public:
    struct Layout
    {
        QRect bar;
        QRect percent; // empty when no percentage is shown
        QRect button;  // empty when there is no button
    };

    // Shown for every status but successful and failed.
    static bool isShown(qint64 shownStatus);
    static int height(const FolderListStyle &style);
    // The button of this status: pause while fetching or downloading, resume while paused,
    // none while processing or while another program runs the download.
    static FolderListRowPart buttonPart(qint64 shownStatus, bool runningElsewhere);
    static bool isIndeterminate(qint64 shownStatus);

    static Layout layout(const QRect &area, const FolderListStyle &style, qint64 shownStatus, bool runningElsewhere);
    // `clockMs` moves the bar of a download whose progress is not known.
    static void paint(QPainter &painter, const Layout &layout, const FolderListStyle &style, qint64 shownStatus,
                      double percent, FolderListRowPart hovered, qint64 clockMs);

    // " 43%": a space, the percentage rounded to a whole number (halves upwards), "%".
    static QString percentText(double percent);
};
