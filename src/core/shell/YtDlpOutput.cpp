// SPDX-License-Identifier: GPL-3.0-or-later
#include "shell/YtDlpOutput.h"

#include <QRegularExpression>

std::optional<double> YtDlpOutput::progressPercent(const QString &line)
{
    static const QRegularExpression pattern(QStringLiteral("\\[download\\]\\s+(\\d+\\.\\d+)%"));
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
        const bool refused = said.isEmpty() || said.startsWith(QLatin1String("none")) ||
                             said.endsWith(QLatin1String("(unsupported)")) || said.endsWith(QLatin1String("(unknown)"));
        return JsRuntimeVerdict{!refused, said};
    }
    return std::nullopt;
}
