// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QByteArray>
#include <QString>

// Cookies for the sign-in tests, as a browser keeps them or exports them.
namespace CookieFixtures {
// A Netscape cookies.txt with one session cookie for `host` (no subdomains, any path).
QByteArray cookiesTxt(const QString &host, const QByteArray &name, const QByteArray &value);
// A Firefox profile folder with a cookies.sqlite holding one cookie for `host` that expires
// in a day, in the moz_cookies table yt-dlp reads (schema version 12: expiry in seconds).
bool makeFirefoxProfile(const QString &folder, const QString &host, const QByteArray &name, const QByteArray &value,
                        QString *error = nullptr);
} // namespace CookieFixtures
