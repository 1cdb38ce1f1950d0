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

    bool operator==(const ToolPaths &) const = default;
};
