// SPDX-License-Identifier: GPL-3.0-or-later
#include "explorer/NumberRangeTextInputFormatter.h"

void NumberRangeTextInputFormatter::format(QString &text, int &cursor) const
{
    if (text.isEmpty()) {
        text = QStringLiteral("00");
    } else if (text.size() == 1) {
        text.prepend(QLatin1Char('0'));
    } else {
        // Only the last two characters count: "123" keeps "23". A value that is not a number, or
        // is negative or above the maximum, such as "75" or "a5", becomes "59".
        const QString lastTwo = text.right(2);
        bool isNumber = false;
        const int value = lastTwo.toInt(&isNumber);
        text = isNumber && value >= 0 && value <= maximum ? lastTwo : QString::number(maximum);
    }
    cursor = int(text.size());
}
