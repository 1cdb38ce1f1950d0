// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QCoro/QCoroTask>
#include <QList>
#include <QtGlobal>

class DownloadManager;
class FileService;
class LibraryStore;

// Deletes a folder together with the records it lists (from the whole library) and what
// Lumora made for them on disk; its sub-folders stay. A running download among them is
// stopped first, so it never writes its record back or leaves its tools running; one that
// another process runs is left alone. Files on disk go only through the record's own rules:
// its finished file and the media files named after its id, unless another record points to
// them, and its work folder. However many records it holds, the library is written once
// (one notification) and the download folder listed once.
class FolderRemoval final
{
public:
    FolderRemoval(LibraryStore &store, DownloadManager &downloads, const FileService &files);

    // Completes when everything is deleted; returns the ids of records left because another
    // process runs them.
    QCoro::Task<QList<qint64>> deleteFolder(qint64 folderId);

private:
    LibraryStore &m_store;
    DownloadManager &m_downloads;
    const FileService &m_files;
};
