// SPDX-License-Identifier: GPL-3.0-or-later
#include "update/ChecksumList.h"

#include <QRegularExpression>

QString ChecksumList::sha256Of(const QByteArray &list, const QString &name)
{
    // A line is 64 hex digits, then optionally whitespace, an optional "*" and a name, with
    // trailing spaces ignored; "AB…  *yt-dlp" gives the name "yt-dlp".
    static const QRegularExpression line(QStringLiteral("^([0-9a-fA-F]{64})(?:\\s+\\*?(.+?))?\\s*$"));
    const QStringList lines = QString::fromUtf8(list).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    for (const QString &text : lines) {
        const QRegularExpressionMatch match = line.match(text.trimmed());
        if (!match.hasMatch())
            continue;
        const QString listed = match.captured(2);
        // The first matching line wins. A nameless digest counts only when it is the list's only
        // non-empty line, and the result is lower-cased.
        if (listed == name || (listed.isEmpty() && lines.size() == 1))
            return match.captured(1).toLower();
    }
    return {};
}
