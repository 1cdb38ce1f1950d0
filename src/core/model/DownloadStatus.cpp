// SPDX-License-Identifier: GPL-3.0-or-later
#include "model/DownloadStatus.h"

#include <array>
#include <stdexcept>
#include <string>

namespace {
// A name's position is the enum value it names, so this order must follow the values 0 to 5.
constexpr std::array<const char *, 6> kNames{"fetching",   "downloading", "paused",
                                             "successful", "failed",      "processing"};
}

DownloadStatus downloadStatusFromValue(qint64 value)
{
    // The range is checked before the cast, because casting an out-of-range integer would give a
    // value that is no member. For example, 6 or -1 throws.
    if (value < 0 || value >= qint64(kNames.size()))
        throw std::invalid_argument("No DownloadStatus has the value " + std::to_string(value));
    return static_cast<DownloadStatus>(value);
}

QString toString(DownloadStatus status)
{
    // at() throws std::out_of_range for a status outside the table.
    return QStringLiteral("DownloadStatus.") + QString::fromLatin1(kNames.at(std::size_t(status)));
}
