// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "data/LibraryStore.h"
#include "model/DownloadStatus.h"

// True when no record of the library is being fetched, downloaded or processed: the queue has
// come to rest and the library may go.
inline bool noDownloadRunning(LibraryStore &store)
{
    for (const YdlFile &file : store.getAllFiles()) {
        if (file.status == valueOf(DownloadStatus::fetching) || file.status == valueOf(DownloadStatus::downloading) ||
            file.status == valueOf(DownloadStatus::processing))
            return false;
    }
    return true;
}
