// SPDX-License-Identifier: GPL-3.0-or-later
#include "services/FolderContent.h"

#include "data/LibraryStore.h"
#include "services/FolderEntries.h"

FolderContent FolderContent::read(LibraryStore &store, qint64 folderId, const QString &search)
{
    FolderEntries entries = FolderEntries::read(store, folderId, search);
    // Reads the file records for the ids FolderEntries chose, and moves its sub-folder list over
    // instead of copying it.
    return FolderContent{store.getFiles(entries.fileIds), std::move(entries.folders)};
}
