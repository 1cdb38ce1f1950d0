// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "explorer/DownloadBarParts.h"
#include "explorer/ExplorerRowActions.h"
#include "player/FileRowActions.h"

#include <memory>

class ThumbnailCache;

// What a folder's screen works with, given to it whole: its download bar's parts, the
// services its rows' actions use, the players a tap plays in, and the pictures its rows paint.
struct ExplorerParts
{
    DownloadBarParts bar;
    ExplorerRowActions::Services services;
    FileRowActions::Players players;
    std::shared_ptr<ThumbnailCache> thumbnails; // none: rows paint empty boxes
};
