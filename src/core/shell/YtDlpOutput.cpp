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

bool YtDlpOutput::isProgressStep(double percent, double storedPercent)
{
    return percent == 100.0 || percent > storedPercent + 10;
}
