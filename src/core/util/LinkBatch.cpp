// SPDX-License-Identifier: GPL-3.0-or-later
#include "util/LinkBatch.h"

#include "util/LinkUtils.h"

#include <QRegularExpression>
#include <QSet>

namespace {
// "word:" followed by something: a link of some scheme, or text that only looks like one.
bool hasScheme(const QString &word)
{
    static const QRegularExpression scheme(QStringLiteral("^[A-Za-z][A-Za-z0-9+.-]*:\\S"));
    return scheme.match(word).hasMatch();
}

// Drops what encloses or ends a sentence around a link: leading quotes and opening brackets,
// trailing quotes, stops, commas and closing brackets that have no opening one inside.
QString trimPunctuation(QString word)
{
    static const QString leading = QStringLiteral("<([{\"'");
    static const QString trailing = QStringLiteral(".,;:!?\"'");
    static const QList<std::pair<QChar, QChar>> brackets{
        {QLatin1Char('('), QLatin1Char(')')}, {QLatin1Char('['), QLatin1Char(']')},
        {QLatin1Char('{'), QLatin1Char('}')}, {QLatin1Char('<'), QLatin1Char('>')}};
    while (!word.isEmpty() && leading.contains(word.front()))
        word.remove(0, 1);
    bool trimmed = true;
    while (!word.isEmpty() && trimmed) {
        trimmed = false;
        const QChar last = word.back();
        if (trailing.contains(last)) {
            word.chop(1);
            trimmed = true;
            continue;
        }
        for (const auto &[open, close] : brackets) {
            if (last == close && word.count(open) < word.count(close)) {
                word.chop(1);
                trimmed = true;
                break;
            }
        }
    }
    return word;
}

// Every Unicode white space and line separator ends a word (QChar::isSpace covers U+00A0,
// U+0085, U+2028 and the other separators that a pattern's \s leaves out).
QStringList wordsOf(const QString &text)
{
    QStringList words;
    qsizetype start = -1;
    for (qsizetype index = 0; index <= text.size(); ++index) {
        const bool separator = index == text.size() || text.at(index).isSpace();
        if (separator && start >= 0) {
            words.append(text.mid(start, index - start));
            start = -1;
        } else if (!separator && start < 0) {
            start = index;
        }
    }
    return words;
}
} // namespace

LinkBatch LinkBatch::parse(const QString &text)
{
    LinkBatch batch;
    QSet<QString> seen;
    const QStringList words = wordsOf(text);
    for (const QString &raw : words) {
        const QString word = trimPunctuation(raw);
        if (!hasScheme(word))
            continue;
        const bool usable = word.size() <= maxLinkLength && validateUrl(word);
        if (seen.contains(word)) {
            ++batch.repeated;
            continue;
        }
        seen.insert(word);
        (usable ? batch.links : batch.skipped).append(word);
    }
    return batch;
}
