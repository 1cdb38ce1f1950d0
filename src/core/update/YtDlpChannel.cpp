// SPDX-License-Identifier: GPL-3.0-or-later
#include "update/YtDlpChannel.h"

QString YtDlpChannels::name(YtDlpChannel channel)
{
    // Any value other than nightly is named "stable".
    return channel == YtDlpChannel::nightly ? QStringLiteral("nightly") : QStringLiteral("stable");
}

std::optional<YtDlpChannel> YtDlpChannels::fromName(const QString &name)
{
    if (name == QLatin1String("stable"))
        return YtDlpChannel::stable;
    if (name == QLatin1String("nightly"))
        return YtDlpChannel::nightly;
    // Matching is exact and case-sensitive, so "Nightly" or " stable" give none.
    return std::nullopt;
}
