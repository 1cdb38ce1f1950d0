// SPDX-License-Identifier: GPL-3.0-or-later
#include "model/CookieChoice.h"

#include <QUrl>

bool CookieChoice::coversLink(const QString &link) const
{
    // Only http and https links with a host can match. The comparison ignores case, and a site
    // must match the whole host or end at a dot boundary: for the site "youtube.com",
    // "music.youtube.com" matches but "notyoutube.com" does not.
    const QUrl url(link.trimmed());
    const QString scheme = url.scheme().toLower();
    if (scheme != QLatin1String("http") && scheme != QLatin1String("https"))
        return false;
    const QString host = url.host().toLower();
    if (host.isEmpty())
        return false;
    for (const QString &site : sites) {
        const QString name = site.trimmed().toLower();
        // Blank entries in `sites` are skipped, so they never match.
        if (!name.isEmpty() && (host == name || host.endsWith(QLatin1Char('.') + name)))
            return true;
    }
    return false;
}

QStringList CookieChoice::argumentsFor(const QString &link) const
{
    return coversLink(link) ? arguments() : QStringList();
}

namespace {
// yt-dlp looks for a Firefox profile (a folder, or a name inside its folders) with Python's
// glob, which reads "[", "*" and "?" in it as a pattern; in brackets each stands for itself.
QString firefoxSpecification(const QString &specification)
{
    // The text splits at the first colon only, so "firefox:a:b" gives the browser "firefox" and
    // the profile "a:b".
    const QString browser = specification.section(QLatin1Char(':'), 0, 0);
    const QString profile = specification.section(QLatin1Char(':'), 1);
    // Other browsers, and Firefox with no profile, pass through unchanged. The browser's own text
    // is kept as given, since it is only trimmed and lowercased for the comparison.
    if (browser.trimmed().toLower() != QLatin1String("firefox") || profile.isEmpty())
        return specification;
    QString escaped;
    for (const QChar character : profile) {
        // Each special character is wrapped in brackets: the profile "dev[1]" becomes "dev[[]1]".
        // "]" on its own is left alone.
        if (character == QLatin1Char('[') || character == QLatin1Char('*') || character == QLatin1Char('?'))
            escaped += QLatin1Char('[') + character + QLatin1Char(']');
        else
            escaped += character;
    }
    return browser + QLatin1Char(':') + escaped;
}
} // namespace

QStringList CookieChoice::arguments() const
{
    if (!isSet())
        return {};
    // When both a file and a browser are set, the file is the one used.
    if (!file.isEmpty())
        return {QStringLiteral("--cookies"), file};
    return {QStringLiteral("--cookies-from-browser"), firefoxSpecification(fromBrowser)};
}
