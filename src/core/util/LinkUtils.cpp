// SPDX-License-Identifier: GPL-3.0-or-later
#include "util/LinkUtils.h"

#include <QUrl>

bool validateUrl(const std::optional<QString> &text)
{
    if (!text || text->isEmpty())
        return false;
    const QUrl url(*text, QUrl::StrictMode);
    if (!url.isValid())
        return false;
    const QString scheme = url.scheme().toLower();
    return scheme == QStringLiteral("http") || scheme == QStringLiteral("https");
}

bool isYouTubeVideoLink(const QString &text)
{
    const bool youTubeDomain = text.contains(QStringLiteral("youtube.com")) || text.contains(QStringLiteral("youtu.be"));
    const bool videoPath = text.contains(QStringLiteral("/watch?v=")) || text.contains(QStringLiteral("/shorts"))
                           || text.contains(QStringLiteral("/playlist"));
    return youTubeDomain && videoPath;
}

bool isFacebookVideoLink(const QString &text)
{
    return text.contains(QStringLiteral("/www.facebook.com"))
           && (text.contains(QStringLiteral("/stories")) || text.contains(QStringLiteral("/watch?v=")));
}
