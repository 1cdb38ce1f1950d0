// SPDX-License-Identifier: GPL-3.0-or-later
#include "shell/CommandLine.h"

QStringList CommandLine::split(const QString &commandLine)
{
    QStringList words;
    QString word;
    bool inWord = false;   // an empty "" is a word too
    bool inQuotes = false;
    for (qsizetype i = 0; i < commandLine.size(); ++i) {
        const QChar c = commandLine.at(i);
        if (inQuotes) {
            // Inside quotes, only a double quote or a backslash after a backslash is an escape.
            // Before any other character the backslash stays literal, so "a\b" gives a\b.
            if (c == QLatin1Char('\\') && i + 1 < commandLine.size() &&
                (commandLine.at(i + 1) == QLatin1Char('"') || commandLine.at(i + 1) == QLatin1Char('\\'))) {
                word += commandLine.at(++i);
            } else if (c == QLatin1Char('"')) {
                inQuotes = false;
            } else {
                word += c;
            }
        } else if (c == QLatin1Char('"')) {
            // A quote also opens grouping in the middle of a word: ab"c d"e gives the single word
            // abc de.
            inQuotes = true;
            inWord = true;
        } else if (c.isSpace()) {
            // Because an empty "" sets inWord, it is appended as an empty word, while runs of
            // white space add nothing.
            if (inWord)
                words.append(word);
            word.clear();
            inWord = false;
        } else {
            word += c;
            inWord = true;
        }
    }
    // A quote still open at the end throws instead of returning a partial split.
    if (inQuotes)
        throw CommandLineError("Unterminated double quote in command line");
    if (inWord)
        words.append(word);
    return words;
}

QString CommandLine::quote(const QString &value)
{
    QString quoted;
    quoted.reserve(value.size() + 2);
    quoted += QLatin1Char('"');
    for (const QChar c : value) {
        // Only the two characters that split() unescapes inside quotes are escaped: a"b becomes
        // "a\"b".
        if (c == QLatin1Char('"') || c == QLatin1Char('\\'))
            quoted += QLatin1Char('\\');
        quoted += c;
    }
    quoted += QLatin1Char('"');
    return quoted;
}
