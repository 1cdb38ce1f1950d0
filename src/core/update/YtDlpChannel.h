// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>
#include <optional>

// yt-dlp's release channels that Lumora follows: "stable", its regular releases, and "nightly",
// the builds of any day with changes, published in yt-dlp/yt-dlp-nightly-builds with the same
// files and signing key.
enum class YtDlpChannel { stable, nightly };

namespace YtDlpChannels {
// The name stored in the settings and given on the command line.
QString name(YtDlpChannel channel);
// None for any other text.
std::optional<YtDlpChannel> fromName(const QString &name);
} // namespace YtDlpChannels
