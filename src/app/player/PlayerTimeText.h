// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>
#include <optional>

// A player's time: hours unpadded, minutes and seconds two digits, the fraction of a second
// dropped ("0:03:07", "1:02:05"); the empty text while it is not known.
QString playerTimeText(std::optional<qint64> milliseconds);
