// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "shell/FailureKind.h"

#include <QString>

// Reads a failed download's raw message (yt-dlp's "ERROR:" line, its last lines, or
// ffmpeg's) into a FailureKind: from yt-dlp's error message alone, its HTTP status first, and
// never from the words of a link or a path, and picks the action that fixes it. The lines come from the
// tools' own sources (yt-dlp's extractors, yt_dlp/utils/_utils.py, YoutubeDL.py, networking;
// ffmpeg's strerror texts); FailureClassifierTest holds a real line for every kind.
class FailureClassifier final
{
public:
    // What the action depends on besides the kind.
    struct Context
    {
        bool cookiesSet = false;      // cookiesFromBrowser or cookiesFile is set
        bool ytDlpIsNewest = false;   // the last tool check found no newer yt-dlp
        bool nightlyChannel = false;  // ytdlpChannel is "nightly" already
        // The link's host is one of the sites cookies are given for (cookieSites): no cookies
        // reach any other, whatever is set.
        bool cookiesCoverLink = true;
    };

    static FailureKind kindOf(const QString &rawError);
    static FailureAction actionFor(FailureKind kind, const Context &context);
    // A sign-in failure on a site the cookies are not given for: the site must be added to
    // the cookie sites before any sign-in helps.
    static bool needsCookieSite(FailureKind kind, const Context &context);
    // The stable name of a kind ("signInNeeded", …) for logs and tests.
    static QString name(FailureKind kind);
};
