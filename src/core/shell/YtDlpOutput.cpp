// SPDX-License-Identifier: GPL-3.0-or-later
#include "shell/YtDlpOutput.h"

#include <QRegularExpression>

std::optional<double> YtDlpOutput::progressPercent(const QString &line)
{
    // The number needs digits, a dot and digits. "[download]  45.3% of" gives 45.3, while
    // "[download] 100% of" gives none.
    static const QRegularExpression pattern(QStringLiteral("\\[download\\]\\s+(\\d+\\.\\d+)%"));
    // The prefix test lets most lines skip the regular expression.
    if (!line.startsWith(QLatin1String("[download]")))
        return std::nullopt;
    const QRegularExpressionMatch match = pattern.match(line);
    if (!match.hasMatch())
        return std::nullopt;
    return match.captured(1).toDouble();
}

bool YtDlpOutput::isErrorLine(const QString &line)
{
    return line.startsWith(QLatin1String("ERROR:"));
}

QString YtDlpOutput::errorMessage(const QString &line)
{
    QString message = line;
    if (message.startsWith(QLatin1String("ERROR:")))
        message.remove(0, 6);
    return message.trimmed();
}

namespace {
// ProcessRunner's words before a failed tool's last lines.
const QRegularExpression &toolExitPattern()
{
    // A lazy match within the first line, up to " exited with status N" or " crashed", then ": "
    // or the end of the text. For example, "/usr/bin/yt-dlp exited with status 1: WARNING:
    // a\nERROR: b" leaves "WARNING: a\nERROR: b".
    static const QRegularExpression pattern(QStringLiteral("^[^\\n]*? (?:exited with status -?\\d+|crashed)(?:: |$)"));
    return pattern;
}
} // namespace

QStringList YtDlpOutput::toolLines(const QString &text)
{
    QString rest = text;
    if (const QRegularExpressionMatch exit = toolExitPattern().match(rest); exit.hasMatch())
        rest.remove(0, exit.capturedLength());
    QStringList lines;
    // Each line is trimmed, and lines that are blank once trimmed are dropped.
    for (const QString &line : rest.split(QLatin1Char('\n')))
        if (!line.trimmed().isEmpty())
            lines.append(line.trimmed());
    return lines;
}

bool YtDlpOutput::isToolExit(const QString &text)
{
    return toolExitPattern().match(text).hasMatch();
}

std::optional<QString> YtDlpOutput::errorMessageIn(const QStringList &lines)
{
    for (const QString &line : lines)
        if (isErrorLine(line))
            return errorMessage(line);
    return std::nullopt;
}

QString YtDlpOutput::withoutSource(const QString &message)
{
    // utils/_utils.py ExtractorError: f'[{ie}] ' then f'{video_id}: ' before the message.
    static const QRegularExpression source(QStringLiteral("^\\[[^\\]\\s]+\\]\\s+(?:[^\\s:]+:\\s+)?"));
    QString rest = message;
    if (const QRegularExpressionMatch match = source.match(rest); match.hasMatch())
        rest.remove(0, match.capturedLength());
    return rest;
}

QString YtDlpOutput::errorFirst(const QString &text)
{
    QStringList lines = toolLines(text);
    for (qsizetype i = 0; i < lines.size(); ++i) {
        if (isErrorLine(lines.at(i))) {
            // The first error line moves to the front without its prefix. For example, ["WARNING:
            // a", "ERROR: b"] gives "b\nWARNING: a". A text with no error line comes back
            // unchanged, the runner's words included.
            const QString error = errorMessage(lines.takeAt(i));
            lines.prepend(error);
            return lines.join(QLatin1Char('\n'));
        }
    }
    return text;
}

bool YtDlpOutput::explainsFailure(const QString &line)
{
    if (!line.startsWith(QLatin1String("WARNING:")))
        return false;
    // extractor/youtube/_video.py; each is printed once per run.
    return line.contains(QLatin1String("No supported JavaScript runtime could be found")) ||
           line.contains(QLatin1String("Signature solving failed")) ||
           line.contains(QLatin1String("n challenge solving failed"));
}

bool YtDlpOutput::isProgressStep(double percent, double storedPercent)
{
    // With 40 stored, 50.0 is not a step and 50.1 is; 100 is always a step.
    return percent == 100.0 || percent > storedPercent + 10;
}

std::optional<YtDlpOutput::JsRuntimeVerdict> YtDlpOutput::jsRuntimeVerdict(const QStringList &lines)
{
    static const QLatin1String marker("[debug] JS runtimes: ");
    for (const QString &line : lines) {
        const qsizetype at = line.indexOf(marker);
        if (at < 0)
            continue;
        const QString said = line.mid(at + marker.size()).trimmed();
        // The first header line decides. Empty text, "none…", "…(unsupported)" and "…(unknown)"
        // are refused, while "node-22.11.0" is accepted.
        const bool refused = said.isEmpty() || said.startsWith(QLatin1String("none")) ||
                             said.endsWith(QLatin1String("(unsupported)")) || said.endsWith(QLatin1String("(unknown)"));
        return JsRuntimeVerdict{!refused, said};
    }
    return std::nullopt;
}
