// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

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

    bool operator==(const ToolPaths &) const = default;
};
