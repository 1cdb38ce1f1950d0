// SPDX-License-Identifier: GPL-3.0-or-later
#include "explorer/FilteringTextInputFormatter.h"

FilteringTextInputFormatter::FilteringTextInputFormatter(const QString &pattern, bool allow)
    // \s and friends also mean the non-ASCII spaces (no-break space, line separator, ...).
    : m_pattern(pattern, QRegularExpression::UseUnicodePropertiesOption), m_allow(allow)
{
}

FilteringTextInputFormatter FilteringTextInputFormatter::allow(const QString &pattern)
{
    return FilteringTextInputFormatter(pattern, true);
}

FilteringTextInputFormatter FilteringTextInputFormatter::deny(const QString &pattern)
{
    return FilteringTextInputFormatter(pattern, false);
}

// Allow mode keeps only the matched spans, and deny mode keeps only the text between matches. The
// new cursor is the count of kept characters that stood before the old cursor. For example,
// deny("\\s") on "a b" with the cursor at 3 keeps 'a' (index 0) and 'b' (index 2), both before the
// cursor, giving "ab" with the cursor at 2.
void FilteringTextInputFormatter::format(QString &text, int &cursor) const
{
    QString kept;
    kept.reserve(text.size());
    int keptBeforeCursor = 0;
    // Matches are taken over the whole text, so a pattern may span several characters.
    qsizetype position = 0;
    const auto keep = [&](qsizetype from, qsizetype to) {
        for (qsizetype i = from; i < to; ++i) {
            kept.append(text.at(i));
            if (i < cursor)
                ++keptBeforeCursor;
        }
    };
    auto matches = m_pattern.globalMatch(text);
    while (matches.hasNext()) {
        const auto match = matches.next();
        // An empty match keeps nothing in allow mode. In deny mode, skipping it leaves `position`
        // unchanged, so that stretch of text is kept later by the next match's gap or by the tail.
        if (match.capturedLength() == 0)
            continue;
        if (m_allow)
            keep(match.capturedStart(), match.capturedEnd());
        else
            keep(position, match.capturedStart());
        position = match.capturedEnd();
    }
    // In deny mode the text after the last match is kept; in allow mode it is dropped with
    // everything else that matched nothing.
    if (!m_allow)
        keep(position, text.size());
    text = kept;
    cursor = keptBeforeCursor;
}
