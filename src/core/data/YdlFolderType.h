// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QtGlobal>

// Folder kinds, stored as their integer values.
enum class YdlFolderType : qint64 {
    download = 0,
    all = 1,
    video = 2,
    audio = 3,
    playlists = 4,
    collections = 5,
    defaultFolder = 6,
};

// The member whose value equals `value`; throws std::invalid_argument when none does.
YdlFolderType folderTypeFromValue(qint64 value);
