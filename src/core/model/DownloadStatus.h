// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>
#include <cstdint>

// State of a library file, stored as its integer value.
enum class DownloadStatus : qint64 {
    fetching = 0,
    downloading = 1,
    paused = 2,
    successful = 3,
    failed = 4,
    processing = 5,
};

// The member whose value equals `value`; throws std::invalid_argument when none does.
DownloadStatus downloadStatusFromValue(qint64 value);
constexpr qint64 valueOf(DownloadStatus status) { return static_cast<qint64>(status); }
// "DownloadStatus.paused"
QString toString(DownloadStatus status);
