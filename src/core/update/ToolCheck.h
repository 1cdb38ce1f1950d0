// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "data/UpdateInfo.h"
#include "update/ReleaseSource.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <optional>

// One tool as a check sees it.
struct ToolStatus
{
    QString name;    // "yt-dlp", "Deno", "ffmpeg"
    QString path;    // the copy in use; empty: none
    QString version; // of the copy in use
    bool lumoraCopy = false;
    QString newest; // the newest release; empty when unknown or not offered
    bool updateDue = false;
    QString note; // why it is due, why nothing is offered, or what failed
    bool checkFailed = false; // the newest release could not be learnt (see note)
};

// What one check found: the state of yt-dlp, Deno and ffmpeg, and what to fetch.
struct ToolCheck
{
    bool fromService = false;
    // The update service's answer; when tools are due, with their records marked.
    std::optional<UpdateInfo> answer;
    bool applicationUpdate = false;
    QList<ToolStatus> tools;
    // yt-dlp's channel that updates follow, and the one Lumora's copy came from (none when the
    // copy in use is not Lumora's). They differ after the channel was changed: the next update
    // installs the newest release of the chosen one, even an older one.
    YtDlpChannel ytDlpChannel = YtDlpChannel::stable;
    std::optional<YtDlpChannel> ytDlpCopyChannel;
    // What the release pages offer and is due.
    std::optional<ReleaseAsset> ytDlpRelease;
    std::optional<ReleaseAsset> denoRelease;
    // Deno is fetched only when the yt-dlp installed before it accepts no runtime found here.
    bool denoUnlessAccepted = false;
    // JavaScript runtimes that were found and skipped, each with the reason.
    QStringList runtimeNotes;
    // Empty when every part of the check worked; else what failed.
    QString error;

    bool toolsDue() const
    {
        if (fromService)
            return answer && !applicationUpdate && ((answer->ytdlp && answer->ytdlp->needUpdate) ||
                                                    (answer->ffmpeg && answer->ffmpeg->needUpdate));
        return ytDlpRelease.has_value() || (denoRelease.has_value() && !denoUnlessAccepted);
    }
    const ToolStatus *tool(const QString &name) const
    {
        for (const ToolStatus &status : tools)
            if (status.name == name)
                return &status;
        return nullptr;
    }
};
