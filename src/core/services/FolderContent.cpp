#include "services/FolderContent.h"

#include "data/LibraryStore.h"
#include "model/OptionEnums.h"

#include <algorithm>

namespace {
QList<YdlFile> successful(QList<YdlFile> files)
{
    files.removeIf([](const YdlFile &file) { return file.status != valueOf(DownloadStatus::successful); });
    return files;
}
} // namespace

FolderContent FolderContent::read(LibraryStore &store, qint64 folderId, const QString &search)
{
    FolderContent content;
    const std::optional<YdlFolder> folder = store.getFolderById(folderId);
    const YdlFolderType type = folder ? folder->folderType() : YdlFolderType::defaultFolder;
    switch (type) {
    case YdlFolderType::download:
        content.files = store.getAllFiles(SortOrder::descending);
        break;
    case YdlFolderType::all:
        content.files = store.filesWithStatus(valueOf(DownloadStatus::successful), SortOrder::descending);
        break;
    case YdlFolderType::video:
        content.files = successful(store.filesWithFormatIn(optionValues<VideoFormat>(), SortOrder::descending));
        break;
    case YdlFolderType::audio:
        content.files = successful(store.filesWithFormatIn(optionValues<AudioFormat>(), SortOrder::descending));
        break;
    case YdlFolderType::playlists:
    case YdlFolderType::collections:
        content.folders = store.foldersWithParent(folderId);
        std::reverse(content.folders.begin(), content.folders.end());
        break;
    case YdlFolderType::defaultFolder:
        content.files = store.getAllFileInParentFolder(folderId);
        content.folders = store.foldersWithParent(folderId);
        break;
    }
    const QString needle = search.toLower();
    if (!needle.isEmpty()) {
        content.files.removeIf([&](const YdlFile &file) { return !file.title.toLower().contains(needle); });
        content.folders.removeIf([&](const YdlFolder &folder) { return !folder.name.toLower().contains(needle); });
    }
    return content;
}
