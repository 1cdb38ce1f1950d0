// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>

// One step of the filtering an edit of a text field goes through: it gets the text and the
// cursor position after the edit and may change both. Fields chain several of them.
class TextInputFormatter
{
public:
    virtual ~TextInputFormatter() = default;
    virtual void format(QString &text, int &cursor) const = 0;
};
