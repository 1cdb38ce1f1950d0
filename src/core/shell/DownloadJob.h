// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "model/SettingDownloadMapper.h"
#include "model/ToolPaths.h"

#include <QString>

// What one download is: its record, the options it was started with, its link, its own work
// folder (inside the download folder, so the final move is a rename) and the tools to run.
struct DownloadJob
{
    qint64 id = 0;
    SettingDownloadMapper options;
    QString url;
    QString workFolder;
    ToolPaths tools;
    // One of many downloads lined up (a large playlist): yt-dlp spaces its requests out.
    bool paced = false;
    // A new download that stops, its record gone, when its metadata shows a finished copy of
    // the same media in the library (ShellRunner::alreadyInLibrary).
    bool skipPresent = false;
    // The media's language as its metadata names it (empty: unknown), for its own subtitles.
    QString mediaLanguage;

    // The folder the finished file goes to: the one holding the work folder.
    QString downloadDir() const;
    // The extension of the media the options ask for ("mp4", "mp3", …).
    QString mediaExtension() const;
    bool isVideo() const { return options.dlVideo; }
};
