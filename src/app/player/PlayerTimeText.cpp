// SPDX-License-Identifier: GPL-3.0-or-later
#include "player/PlayerTimeText.h"

QString playerTimeText(std::optional<qint64> milliseconds)
{
    if (!milliseconds)
        return {};
    // Negative times clamp to zero. For example, 3725000 ms gives 3725 s: 3725/3600 = 1, 3725/60 %
    // 60 = 2, 3725 % 60 = 5, so "1:02:05".
    const qint64 seconds = std::max<qint64>(0, *milliseconds) / 1000;
    return QStringLiteral("%1:%2:%3")
        .arg(seconds / 3600)
        .arg(seconds / 60 % 60, 2, 10, QLatin1Char('0'))
        .arg(seconds % 60, 2, 10, QLatin1Char('0'));
}
