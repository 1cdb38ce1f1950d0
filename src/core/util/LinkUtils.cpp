// SPDX-License-Identifier: GPL-3.0-or-later
#include "util/LinkUtils.h"

#include <QUrl>
#include <QUrlQuery>

bool validateUrl(const std::optional<QString> &text)
{
    if (!text || text->isEmpty())
        return false;
    // StrictMode makes QUrl reject invalid characters and bad percent-escapes instead of
    // correcting them, so isValid below is false for such texts.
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

QString cleanedLink(const QString &link)
{
    if (!validateUrl(link))
        return link;
    QUrl url(link, QUrl::StrictMode);
    url.setScheme(QStringLiteral("https"));
    QString host = url.host().toLower();
    for (const QString &prefix : {QStringLiteral("www."), QStringLiteral("m.")})
        if (host.startsWith(prefix))
            host.remove(0, prefix.size());
    url.setHost(host);
    if (url.port() == 80 || url.port() == 443)
        url.setPort(-1);
    url.setFragment(QString());
    QUrlQuery query(url);
    // Items are read and written back fully encoded, so kept parameters keep their percent-escapes
    // as they were.
    const auto items = query.queryItems(QUrl::FullyEncoded);
    QUrlQuery kept;
    for (const auto &[key, value] : items) {
        // Only the key decides and it is lower-cased, so "UTM_Source" and "FBCLID" are dropped
        // whatever their values.
        const QString name = key.toLower();
        const bool tracking = name.startsWith(QStringLiteral("utm_")) || name == QStringLiteral("fbclid") ||
                              name == QStringLiteral("gclid") || name == QStringLiteral("si") ||
                              name == QStringLiteral("feature");
        if (!tracking)
            kept.addQueryItem(key, value);
    }
    // A null string removes the query together with its "?", so no bare "?" is left when every
    // parameter was tracking.
    url.setQuery(kept.isEmpty() ? QString() : kept.query(QUrl::FullyEncoded), QUrl::StrictMode);
    QString path = url.path(QUrl::FullyEncoded);
    while (path.endsWith(QLatin1Char('/')))
        path.chop(1);
    url.setPath(path, QUrl::StrictMode);
    return url.toString(QUrl::FullyEncoded);
}
