// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>
#include <QStringList>

// The cookies yt-dlp signs in with, and the sites they are for. yt-dlp reads a browser's
// cookies itself (`fromBrowser`, "BROWSER[:PROFILE]") or an imported cookies.txt (`file`);
// at most one of the two is set. Only the file's path and the browser's name reach a command
// line, never a cookie.
struct CookieChoice
{
    QString fromBrowser;
    QString file;
    // Host names; a link's host matches one of them or is below it ("www.youtube.com" is
    // below "youtube.com").
    QStringList sites;

    bool isSet() const { return !fromBrowser.isEmpty() || !file.isEmpty(); }
    bool coversLink(const QString &link) const;
    // yt-dlp's options for these cookies, as words ("--cookies FILE"); empty when none is set.
    QStringList arguments() const;
    // The same for this link: empty unless the link is for one of the sites.
    QStringList argumentsFor(const QString &link) const;

    bool operator==(const CookieChoice &) const = default;
};
