// SPDX-License-Identifier: GPL-3.0-or-later
#include "util/ShellQuoting.h"

QString ShellQuoting::quote(const QString &word)
{
    static const QString plain = QStringLiteral("@%+=:,./_-");
    // The empty word starts as not plain, so it comes back as '' and still reaches the command as
    // one empty argument.
    bool safe = !word.isEmpty();
    for (const QChar character : word) {
        // The check is limited to ASCII because isLetterOrNumber alone would also accept letters
        // such as "é", which then would not be quoted.
        const bool asciiLetterOrDigit = character.unicode() < 128 && character.isLetterOrNumber();
        safe = safe && (asciiLetterOrDigit || plain.contains(character));
    }
    if (safe)
        return word;
    QString quoted = word;
    // Each quote closes the quoted run, adds an escaped quote and reopens it: "it's" gives
    // 'it'\''s'.
    quoted.replace(QLatin1Char('\''), QStringLiteral("'\\''"));
    return QLatin1Char('\'') + quoted + QLatin1Char('\'');
}
