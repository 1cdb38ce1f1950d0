// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QByteArray>
#include <QString>

// Keeps cookies out of what the program shows, logs and stores of a tool's output.
namespace CookieText {
// The line without the cookie contents a tool may print: yt-dlp's "skipping cookie file
// entry due to …: '<the line>'" keeps only its reason, and a "Cookie:" or "Set-Cookie:"
// header only its name.
QString redacted(const QString &line);
// yt-dlp's metadata JSON without the cookies it puts there for later runs: every "cookies"
// member and every "Cookie" header. Text that is not JSON comes back as it was.
QByteArray metadataWithoutCookies(const QByteArray &json);
} // namespace CookieText
