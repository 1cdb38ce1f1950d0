// SPDX-License-Identifier: GPL-3.0-or-later
#include "services/LibraryFolders.h"

#include "data/LibraryStore.h"

YdlFolder LibraryFolders::addFolder(const QString &name, qint64 parentId)
{
    // The name is trimmed, the icon is the default, and the type is always defaultFolder, so user
    // folders take files by membership.
    YdlFolder folder(QString::fromLatin1(YdlFolder::defaultIcon), name.trimmed(),
                     qint64(YdlFolderType::defaultFolder));
    folder.parentFolderId = parentId;
    m_store.addFolder(folder);
    return folder;
}

std::optional<qint64> LibraryFolders::addFileToFolder(qint64 fileId, const YdlFolder &target)
{
    // A fresh read: the copy a row shows may be behind a running download.
    std::optional<YdlFile> file = m_store.getFile(fileId);
    if (!file)
        return std::nullopt;
    switch (target.folderType()) {
    // User folders and the Collections root take the record directly, and the returned id is the
    // target itself.
    case YdlFolderType::defaultFolder:
    case YdlFolderType::collections:
        m_store.addFile(*file, {target.id});
        return target.id;
    case YdlFolderType::playlists: {
        // The new folder is named by shownTitle and sits under the Playlist root with type
        // defaultFolder, so it lists its record by membership like a user folder.
        YdlFolder folder(QString::fromLatin1(YdlFolder::defaultIcon), file->shownTitle(),
                         qint64(YdlFolderType::defaultFolder));
        folder.parentFolderId = target.id;
        m_store.addFileToNewFolder(*file, folder);
        return folder.id;
    }
    default:
        return std::nullopt;
    }
}
