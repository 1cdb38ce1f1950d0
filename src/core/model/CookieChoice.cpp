// SPDX-License-Identifier: GPL-3.0-or-later
#include "model/CookieChoice.h"

#include <QUrl>

bool CookieChoice::coversLink(const QString &link) const
{
    const QUrl url(link.trimmed());
    const QString scheme = url.scheme().toLower();
    if (scheme != QLatin1String("http") && scheme != QLatin1String("https"))
        return false;
    const QString host = url.host().toLower();
    if (host.isEmpty())
        return false;
    for (const QString &site : sites) {
        const QString name = site.trimmed().toLower();
        if (!name.isEmpty() && (host == name || host.endsWith(QLatin1Char('.') + name)))
            return true;
    }
    return false;
}

QStringList CookieChoice::argumentsFor(const QString &link) const
{
    return coversLink(link) ? arguments() : QStringList();
}

QStringList CookieChoice::arguments() const
{
    if (!isSet())
        return {};
    if (!file.isEmpty())
        return {QStringLiteral("--cookies"), file};
    return {QStringLiteral("--cookies-from-browser"), fromBrowser};
}
