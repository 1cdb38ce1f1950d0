// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "data/UpdateInfo.h"
#include "update/ToolBootstrap.h"

#include <QList>

class HttpClient;
class StorageService;

// The steps that install what an update service's answer marks as due, yt-dlp first, then
// ffmpeg, into `toolFolder`. Each records the tool's announced version once it is installed,
// never before.
QList<ToolFetchStep> serviceFetchSteps(HttpClient &http, StorageService &storage, const QString &toolFolder,
                                       const UpdateInfo &answer);
