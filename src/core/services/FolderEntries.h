// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "data/YdlFolder.h"

#include <QList>
#include <QString>
#include <optional>

class LibraryStore;

// What a library folder lists, as ids of its files and its sub-folders: Download every
// record, All the finished ones, Video and Audio the finished ones of their kind (by format),
// Playlist and Collections their sub-folders; a user folder its own files and sub-folders.
// Newest first, filtered by a case-insensitive search text. Reading ids only keeps opening a
// folder of a hundred thousand records cheap; lists read the records they draw.
struct FolderEntries
{
    QList<qint64> fileIds;
    QList<YdlFolder> folders;

    // `firstFiles`: only that many files at most (without a search text), as a first screen.
    static FolderEntries read(LibraryStore &store, qint64 folderId, const QString &search = {},
                              std::optional<int> firstFiles = std::nullopt);
    // The next `count` files (without a search text) after `lastFileId` in the folder's order:
    // the rest of a list read with `firstFiles`, a page at a time.
    static QList<qint64> readFilesAfter(LibraryStore &store, qint64 folderId, qint64 lastFileId, int count);
};
