// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "data/YdlFolder.h"

#include <QString>
#include <optional>

class LibraryStore;

// The library's rules for folders a user makes and fills, the same in the window and in
// `lumora`. Store errors reach the caller.
class LibraryFolders final
{
public:
    explicit LibraryFolders(LibraryStore &store) : m_store(store) {}

    // Stores a new folder of the user's, named `name` (trimmed), under `parentId` (0: none).
    YdlFolder addFolder(const QString &name, qint64 parentId);
    // Lists the record in `target`. The Playlist root holds folders, not records: there the
    // record gets a new folder of its own, named after it, made in the same write. Returns the
    // folder that lists the record now; none when the record is gone or `target` takes no
    // records (All, Audio, Video and Download list records by their own rules).
    std::optional<qint64> addFileToFolder(qint64 fileId, const YdlFolder &target);

private:
    LibraryStore &m_store;
};
