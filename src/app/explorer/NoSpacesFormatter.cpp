// SPDX-License-Identifier: GPL-3.0-or-later
#include "explorer/NoSpacesFormatter.h"

void NoSpacesFormatter::format(QString &text, int &cursor) const
{
    text.remove(QLatin1Char(' '));
    // Removing spaces shifts the text, so an inner cursor position could be wrong; the cursor goes
    // to the end instead.
    cursor = int(text.size());
}
