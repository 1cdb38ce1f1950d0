// SPDX-License-Identifier: GPL-3.0-or-later
#include "ShellWord.h"

#include <QRegularExpression>

// "a.b/c" comes back unchanged. "it's" becomes 'it'\''s': the quote closes, an escaped quote
// follows, and the quote reopens.
QString ShellWord::quoted(const QString &text)
{
    static const QRegularExpression plain(QStringLiteral("^[A-Za-z0-9_./:@%+=,-]+$"));
    if (plain.match(text).hasMatch())
        return text;
    QString escaped = text;
    escaped.replace(QLatin1Char('\''), QStringLiteral("'\\''"));
    return QLatin1Char('\'') + escaped + QLatin1Char('\'');
}
