// SPDX-License-Identifier: GPL-3.0-or-later
#include "services/FolderEntries.h"

#include "data/LibraryStore.h"
#include "model/OptionEnums.h"

#include <algorithm>

FolderEntries FolderEntries::read(LibraryStore &store, qint64 folderId, const QString &search,
                                  std::optional<int> firstFiles)
{
    FolderEntries entries;
    const std::optional<YdlFolder> folder = store.getFolderById(folderId);
    const YdlFolderType type = folder ? folder->folderType() : YdlFolderType::defaultFolder;
    const QString needle = search.toLower();
    FileListQuery query{.order = SortOrder::descending, .withTitles = !needle.isEmpty()};
    if (needle.isEmpty())
        query.limit = firstFiles;
    bool listsFiles = true;
    switch (type) {
    case YdlFolderType::download:
        break;
    case YdlFolderType::all:
        query.status = valueOf(DownloadStatus::successful);
        break;
    case YdlFolderType::video:
        query.status = valueOf(DownloadStatus::successful);
        query.formats = optionValues<VideoFormat>();
        break;
    case YdlFolderType::audio:
        query.status = valueOf(DownloadStatus::successful);
        query.formats = optionValues<AudioFormat>();
        break;
    case YdlFolderType::playlists:
    case YdlFolderType::collections:
        listsFiles = false;
        entries.folders = store.foldersWithParent(folderId);
        std::reverse(entries.folders.begin(), entries.folders.end());
        break;
    case YdlFolderType::defaultFolder:
        query.folderId = folderId;
        entries.folders = store.foldersWithParent(folderId);
        break;
    }
    if (listsFiles) {
        const QList<FileListEntry> files = store.fileEntries(query);
        entries.fileIds.reserve(files.size());
        for (const FileListEntry &file : files)
            if (needle.isEmpty() || file.title.toLower().contains(needle))
                entries.fileIds.append(file.id);
    }
    if (!needle.isEmpty())
        entries.folders.removeIf([&](const YdlFolder &folder) { return !folder.name.toLower().contains(needle); });
    return entries;
}
