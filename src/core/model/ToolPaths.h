#pragma once

#include <QString>

// Where a download's tools are, handed to its runner as a value.
struct ToolPaths
{
    QString ytDlp;
    QString ffmpeg;
    // yt-dlp's --js-runtimes value ("deno:/path/to/deno", "node:/usr/bin/node"); empty: pass nothing.
    QString jsRuntime;
};
