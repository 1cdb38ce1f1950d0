// SPDX-License-Identifier: GPL-3.0-or-later
#include "services/FolderEntries.h"

#include "data/LibraryStore.h"
#include "model/OptionEnums.h"

#include <algorithm>

namespace {
// How the folder's files are asked for; none when it lists only sub-folders.
std::optional<FileListQuery> fileQueryOf(const std::optional<YdlFolder> &folder, qint64 folderId)
{
    // Every query lists newest first; each folder type below only narrows which files qualify.
    FileListQuery query{.order = SortOrder::descending};
    // A folder id the store does not know is treated as a user folder, so its files are asked for
    // by that id.
    switch (folder ? folder->folderType() : YdlFolderType::defaultFolder) {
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
        // These roots list only sub-folders, so no file query runs for them.
        return std::nullopt;
    case YdlFolderType::defaultFolder:
        // Only a user folder filters by membership; the other folder types filter by status and
        // format across the whole library.
        query.folderId = folderId;
        break;
    }
    return query;
}
} // namespace

FolderEntries FolderEntries::read(LibraryStore &store, qint64 folderId, const QString &search,
                                  std::optional<int> firstFiles)
{
    FolderEntries entries;
    const std::optional<YdlFolder> folder = store.getFolderById(folderId);
    const YdlFolderType type = folder ? folder->folderType() : YdlFolderType::defaultFolder;
    const QString needle = search.toLower();
    if (type == YdlFolderType::playlists || type == YdlFolderType::collections) {
        entries.folders = store.foldersWithParent(folderId);
        // The Playlist and Collections roots show their sub-folders in the reverse of the order
        // foldersWithParent gives.
        std::reverse(entries.folders.begin(), entries.folders.end());
    } else if (type == YdlFolderType::defaultFolder) {
        entries.folders = store.foldersWithParent(folderId);
    }
    if (std::optional<FileListQuery> query = fileQueryOf(folder, folderId)) {
        // Titles are fetched only when a search needs them to match against.
        query->withTitles = !needle.isEmpty();
        // The firstFiles limit applies only without a search, because limiting before the title
        // filter could drop matching files that lie past the first screen.
        if (needle.isEmpty())
            query->limit = firstFiles;
        const QList<FileListEntry> files = store.fileEntries(*query);
        entries.fileIds.reserve(files.size());
        for (const FileListEntry &file : files)
            if (needle.isEmpty() || file.title.toLower().contains(needle))
                entries.fileIds.append(file.id);
    }
    // Folders are filtered by name after they are read, with the same lowered needle, so a search
    // can leave both lists empty.
    if (!needle.isEmpty())
        entries.folders.removeIf([&](const YdlFolder &folder) { return !folder.name.toLower().contains(needle); });
    return entries;
}

QList<qint64> FolderEntries::readFilesAfter(LibraryStore &store, qint64 folderId, qint64 lastFileId, int count)
{
    // No search text applies here; a root that lists only sub-folders yields an empty page.
    std::optional<FileListQuery> query = fileQueryOf(store.getFolderById(folderId), folderId);
    if (!query)
        return {};
    // after and limit page through the same newest-first query that read used, so lastFileId
    // should be the last id of the previous page.
    query->after = lastFileId;
    query->limit = count;
    QList<qint64> ids;
    const QList<FileListEntry> files = store.fileEntries(*query);
    ids.reserve(files.size());
    for (const FileListEntry &file : files)
        ids.append(file.id);
    return ids;
}
