// SPDX-License-Identifier: GPL-3.0-or-later
#include "shell/SrtCut.h"

#include "shell/TimeWindow.h"

#include <QRegularExpression>
#include <QStringList>
#include <cmath>

namespace {
// Matches a cue's timing line: hours of any width, two-digit minutes and seconds, three-digit
// milliseconds after a comma or a dot; groups 1 to 4 hold the start and groups 5 to 8 the end.
const QRegularExpression &timeLine()
{
    static const QRegularExpression line(
        QStringLiteral("^\\s*(\\d+):(\\d{2}):(\\d{2})[,.](\\d{3})\\s*-->\\s*(\\d+):(\\d{2}):(\\d{2})[,.](\\d{3})"));
    return line;
}

// Reads the four groups from `first` on as one time in milliseconds: "01:02:03,450" gives
// ((1*60+2)*60+3)*1000+450 = 3723450.
qint64 milliseconds(const QRegularExpressionMatch &match, int first)
{
    return ((match.captured(first).toLongLong() * 60 + match.captured(first + 1).toLongLong()) * 60 +
            match.captured(first + 2).toLongLong()) * 1000 +
           match.captured(first + 3).toLongLong();
}

// Writes milliseconds back in SubRip form: 3723450 gives "01:02:03,450". Hours are padded to two
// digits and grow wider past 99.
QString timeText(qint64 ms)
{
    return QStringLiteral("%1:%2:%3,%4")
        .arg(ms / 3600000, 2, 10, QLatin1Char('0'))
        .arg(ms / 60000 % 60, 2, 10, QLatin1Char('0'))
        .arg(ms / 1000 % 60, 2, 10, QLatin1Char('0'))
        .arg(ms % 1000, 3, 10, QLatin1Char('0'));
}
} // namespace

QString SrtCut::cut(const QString &srt, qint64 startSeconds, std::optional<qint64> endSeconds)
{
    const TimeWindow window{startSeconds, endSeconds};
    QString text = srt;
    // The byte order mark is dropped and CRLF becomes LF, so the blank-line split below also works
    // on Windows files.
    text.remove(QChar(0xfeff)).replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    static const QRegularExpression blankLines(QStringLiteral("\n[ \t]*\n"));
    QString result;
    int number = 0;
    for (const QString &block : text.split(blankLines, Qt::SkipEmptyParts)) {
        QStringList lines = block.split(QLatin1Char('\n'));
        while (!lines.isEmpty() && lines.constLast().trimmed().isEmpty())
            lines.removeLast();
        // Any lines before the timing line are dropped. A block with no timing line empties, and
        // one with a timing line but no text keeps fewer than two lines; both are skipped.
        while (!lines.isEmpty() && !timeLine().match(lines.constFirst()).hasMatch())
            lines.removeFirst(); // the cue's number
        if (lines.size() < 2)
            continue;
        const QRegularExpressionMatch times = timeLine().match(lines.takeFirst());
        // Times go to the window in seconds; a cue for which it returns no span is left out, and
        // the span it returns is written back rounded to whole milliseconds.
        const std::optional<TimeWindow::Span> kept =
            window.keptSpan(milliseconds(times, 1) / 1000.0, milliseconds(times, 5) / 1000.0);
        if (!kept)
            continue;
        // The numbering counts only the cues kept, so it runs 1, 2, 3 whatever the source numbers
        // were.
        result += QString::number(++number) + QLatin1Char('\n') + timeText(std::llround(kept->from * 1000)) +
                  QStringLiteral(" --> ") + timeText(std::llround(kept->to * 1000)) + QLatin1Char('\n') +
                  lines.join(QLatin1Char('\n')) + QStringLiteral("\n\n");
    }
    return result;
}
