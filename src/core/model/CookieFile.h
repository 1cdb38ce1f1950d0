// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QByteArray>
#include <QString>
#include <optional>

// A cookies.txt in the Netscape format that yt-dlp reads with --cookies (and writes back when
// it ends): a first line "# Netscape HTTP Cookie File" (or "# HTTP Cookie File"), then one
// cookie a line, seven fields separated by tabs (domain, TRUE when the domain begins with a
// dot, path, secure, expiry in seconds or empty, name, value); "#HttpOnly_" may precede a
// line, other lines beginning with "#" and empty lines are comments.
namespace CookieFile {
// Larger files are refused; a browser's whole jar stays well below this.
inline constexpr qint64 maximumBytes = 8 * 1024 * 1024;

struct Problem
{
    enum class Kind { notNetscape, json, badLine, noCookies, tooLarge };
    Kind kind = Kind::notNetscape;
    int line = 0; // 1-based, for badLine
    // In English, for the command line and the log; never holds a cookie's name or value.
    QString message() const;
};

// The text as yt-dlp is to read it, line for line: without a byte order mark (yt-dlp reads
// the file as plain UTF-8, so a mark hides the first line) and with the lines it would skip
// with a warning blanked (a comment or a "$" line after white space). Validate and keep this.
QByteArray forYtDlp(const QByteArray &text);
// What is wrong with this text (as forYtDlp gives it); none when yt-dlp reads every line.
std::optional<Problem> validate(const QByteArray &text);
// How many cookies the text holds (assumed valid).
int cookieCount(const QByteArray &text);
} // namespace CookieFile
