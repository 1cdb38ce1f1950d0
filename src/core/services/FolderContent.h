#pragma once

#include "data/YdlFile.h"
#include "data/YdlFolder.h"

#include <QList>
#include <QString>

class LibraryStore;

// What a library folder shows: its files and sub-folders. Download lists every record, All
// the finished ones, Video and Audio the finished ones of their kind (by format), Playlist
// and Collections their sub-folders; a user folder its own files and sub-folders. Newest
// first, filtered by a case-insensitive search text.
struct FolderContent
{
    QList<YdlFile> files;
    QList<YdlFolder> folders;

    static FolderContent read(LibraryStore &store, qint64 folderId, const QString &search = {});
};
