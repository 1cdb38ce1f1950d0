// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "data/YdlFile.h"
#include "data/YdlFolder.h"

#include <QList>
#include <QString>

class LibraryStore;

// What a library folder shows, as whole records (FolderEntries says which).
struct FolderContent
{
    QList<YdlFile> files;
    QList<YdlFolder> folders;

    static FolderContent read(LibraryStore &store, qint64 folderId, const QString &search = {});
};
