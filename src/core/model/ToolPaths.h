// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "model/CookieChoice.h"

#include <QString>

// Where the tools a download runs are, handed to the runner as a value.
struct ToolPaths
{
    QString ytDlp;
    QString ffmpeg;
    // yt-dlp's --js-runtimes value ("deno:/path/to/deno", "node:/usr/bin/node"); empty: none
    // is passed.
    QString jsRuntime;
    // Lumora's own tool folder, where a download keeps its own name for the programs it runs
    // from there (an update may replace them meanwhile); empty: none is kept.
    QString ownFolder;
    // The cookies yt-dlp is given for the links of their sites (read afresh for every run, so
    // a retry after signing in uses them).
    CookieChoice cookies;
    // The SponsorBlock service yt-dlp asks (its --sponsorblock-api), read afresh for every run.
    QString sponsorBlockApi;

    bool operator==(const ToolPaths &) const = default;
};
