// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>
#include <stdexcept>

// Malformed clock or date text. Callers normally pass only texts the time fields produce, so
// this marks a programming error rather than bad user input.
class FormatError : public std::runtime_error
{
public:
    using std::runtime_error::runtime_error;
    explicit FormatError(const QString &message)
        : std::runtime_error(message.toStdString())
    {
    }
};
