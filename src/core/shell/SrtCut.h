// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>
#include <QtGlobal>
#include <optional>

// A SubRip text cut to a window of its media: the cues inside it kept (one reaching over an
// edge clipped to it), moved to start with the window, and numbered again. Malformed blocks
// are left out.
namespace SrtCut {
QString cut(const QString &srt, qint64 startSeconds, std::optional<qint64> endSeconds);
} // namespace SrtCut
