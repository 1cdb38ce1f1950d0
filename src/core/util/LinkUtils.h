// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>
#include <optional>

// True exactly when the text parses as a URI (strictly) whose scheme, in lower case, is
// "http" or "https". Host and path play no part; none, empty and unparsable texts are false.
bool validateUrl(const std::optional<QString> &text);

// A link to a YouTube video, short or playlist: contains "youtube.com" or "youtu.be" and one
// of "/watch?v=", "/shorts", "/playlist". Plain case-sensitive substring tests, so a bare
// short link ("youtu.be/ID") does not count.
bool isYouTubeVideoLink(const QString &text);

// A Facebook video or story: contains "/www.facebook.com" and "/stories" or "/watch?v=".
// Case-sensitive substring tests.
bool isFacebookVideoLink(const QString &text);

// The link as the library compares links: http and https alike, the host in lower case and
// without "www." or "m.", no port that is the default, no fragment, no tracking parameters
// (utm_*, fbclid, gclid, si, feature) and no trailing "/". Two links that differ only so name
// the same media. Text that is no http or https link comes back as it is.
QString cleanedLink(const QString &link);
