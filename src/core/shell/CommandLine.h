// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>
#include <QStringList>
#include <stdexcept>

class CommandLineError : public std::invalid_argument
{
public:
    using std::invalid_argument::invalid_argument;
};

// Command lines as the engine stores and runs them: words separated by white space; double
// quotes group characters into one word and are removed; inside them a backslash makes the
// next double quote or backslash literal. Nothing else is special: no variables, no wildcards,
// no "%" expansion, no other shell syntax.
namespace CommandLine {
QStringList split(const QString &commandLine);
// The value in double quotes, escaped so that split() gives it back unchanged as one word.
QString quote(const QString &value);
} // namespace CommandLine
