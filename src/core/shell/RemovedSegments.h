// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "shell/TimeWindow.h"

#include <QList>
#include <QString>
#include <QStringList>

// The parts of the media yt-dlp cut out (SponsorBlock segments removed), in seconds of the
// media as it was before, merged and in order. The time window the user chose is in those
// seconds too; `map` moves it onto the shorter media.
class RemovedSegments
{
public:
    struct Span
    {
        double start = 0;
        double end = 0;
        bool operator==(const Span &) const = default;
    };

    RemovedSegments() = default;
    explicit RemovedSegments(QList<Span> spans);

    // From yt-dlp's report (SponsorBlockArguments::reportFile, its last line counts): the
    // segments of the removed categories, but only when the reported duration shows that yt-dlp
    // did cut (it declines to remove the whole video, or a file cut already). Nothing for a
    // report that is missing or cannot be read.
    static RemovedSegments fromReport(const QString &reportText, const QStringList &removedCategories,
                                      qint64 mediaLength);

    const QList<Span> &spans() const { return m_spans; }
    bool isEmpty() const { return m_spans.isEmpty(); }
    // Seconds removed between `from` and `to`.
    double within(double from, double to) const;
    // The window on the media without the removed parts, and that media's length.
    TimeWindow map(const TimeWindow &window) const;
    qint64 shortened(qint64 mediaLength) const;

private:
    QList<Span> m_spans;
};
