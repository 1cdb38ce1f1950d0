// SPDX-License-Identifier: GPL-3.0-or-later
#include "shell/SrtCut.h"

#include <QRegularExpression>
#include <QStringList>
#include <limits>

namespace {
const QRegularExpression &timeLine()
{
    static const QRegularExpression line(
        QStringLiteral("^\\s*(\\d+):(\\d{2}):(\\d{2})[,.](\\d{3})\\s*-->\\s*(\\d+):(\\d{2}):(\\d{2})[,.](\\d{3})"));
    return line;
}

qint64 milliseconds(const QRegularExpressionMatch &match, int first)
{
    return ((match.captured(first).toLongLong() * 60 + match.captured(first + 1).toLongLong()) * 60 +
            match.captured(first + 2).toLongLong()) * 1000 +
           match.captured(first + 3).toLongLong();
}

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
    const qint64 from = startSeconds * 1000;
    const qint64 to = endSeconds ? *endSeconds * 1000 : std::numeric_limits<qint64>::max();
    QString text = srt;
    text.remove(QChar(0xfeff)).replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    static const QRegularExpression blankLines(QStringLiteral("\n[ \t]*\n"));
    QString result;
    int number = 0;
    for (const QString &block : text.split(blankLines, Qt::SkipEmptyParts)) {
        QStringList lines = block.split(QLatin1Char('\n'));
        while (!lines.isEmpty() && lines.constLast().trimmed().isEmpty())
            lines.removeLast();
        while (!lines.isEmpty() && !timeLine().match(lines.constFirst()).hasMatch())
            lines.removeFirst(); // the cue's number
        if (lines.size() < 2)
            continue;
        const QRegularExpressionMatch times = timeLine().match(lines.takeFirst());
        qint64 begin = milliseconds(times, 1);
        qint64 end = milliseconds(times, 5);
        if (end <= from || begin >= to)
            continue;
        begin = qMax(begin, from);
        end = qMin(end, to);
        result += QString::number(++number) + QLatin1Char('\n') + timeText(begin - from) + QStringLiteral(" --> ") +
                  timeText(end - from) + QLatin1Char('\n') + lines.join(QLatin1Char('\n')) + QStringLiteral("\n\n");
    }
    return result;
}
