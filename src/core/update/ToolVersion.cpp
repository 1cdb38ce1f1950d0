// SPDX-License-Identifier: GPL-3.0-or-later
#include "update/ToolVersion.h"

#include <QRegularExpression>

// Splits on '\n' only; trimmed() then drops a trailing '\r'. Empty or all-blank output gives an
// empty string.
QString ToolVersion::firstLine(const QString &output)
{
    const QStringList lines = output.split(QLatin1Char('\n'));
    for (const QString &line : lines)
        if (!line.trimmed().isEmpty())
            return line.trimmed();
    return {};
}

QDate ToolVersion::ytDlpDate(const QString &version)
{
    // A four-digit year, then a month and day of one or two digits, with an optional build part.
    // "2025.11.12.123456" gives 2025-11-12. "2025.13.01" matches, but QDate(2025,13,1) is invalid,
    // so it counts as no date.
    static const QRegularExpression pattern(QStringLiteral("^(\\d{4})\\.(\\d{1,2})\\.(\\d{1,2})(\\.\\d+)?$"));
    const QRegularExpressionMatch match = pattern.match(version.trimmed());
    if (!match.hasMatch())
        return {};
    return QDate(match.captured(1).toInt(), match.captured(2).toInt(), match.captured(3).toInt());
}

bool ToolVersion::isNewerYtDlp(const QString &candidate, const QString &installed)
{
    const QDate newer = ytDlpDate(candidate);
    const QDate older = ytDlpDate(installed);
    // A candidate without a date is never newer. An installed copy without one loses to any dated
    // candidate.
    if (!newer.isValid())
        return false;
    if (!older.isValid())
        return true;
    if (newer != older)
        return newer > older;
    // section(., 3) takes the text from the fourth part on. A stable release has none, so it reads
    // as 0, and "2025.11.12.5" beats "2025.11.12".
    const auto build = [](const QString &version) { return version.trimmed().section(QLatin1Char('.'), 3).toLongLong(); };
    return build(candidate) > build(installed);
}

QVersionNumber ToolVersion::runtimeVersion(const QString &output)
{
    // Accepts an optional "deno " or "node " prefix and a "v": "deno 2.5.6 (stable…)" gives 2.5.6
    // and "v22.11.0" gives 22.11.0. Only the first non-blank line is read.
    static const QRegularExpression pattern(QStringLiteral("^(?:deno\\s+|node\\s+)?v?(\\d+(?:\\.\\d+)*)"));
    const QRegularExpressionMatch match = pattern.match(firstLine(output));
    return match.hasMatch() ? QVersionNumber::fromString(match.captured(1)) : QVersionNumber();
}

QString ToolVersion::ffmpegVersion(const QString &output)
{
    // The version is the first run of non-space characters, so "5.1.6-0+deb12u1" is kept whole.
    static const QRegularExpression pattern(QStringLiteral("^ffmpeg version (\\S+)"));
    const QRegularExpressionMatch match = pattern.match(firstLine(output));
    return match.hasMatch() ? match.captured(1) : QString();
}
