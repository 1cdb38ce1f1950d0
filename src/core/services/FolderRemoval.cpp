// SPDX-License-Identifier: GPL-3.0-or-later
#include "services/FolderRemoval.h"

#include "data/LibraryStore.h"
#include "services/DownloadManager.h"
#include "model/OptionEnums.h"
#include "services/FileService.h"
#include "shell/SubtitleFiles.h"

#include <QDebug>
#include <QFileInfo>
#include <QSet>

namespace {
bool isMediaFile(const QFileInfo &info)
{
    const QString extension = info.suffix().toLower();
    return optionValues<VideoFormat>().contains(extension) || optionValues<AudioFormat>().contains(extension);
}
} // namespace

FolderRemoval::FolderRemoval(LibraryStore &store, DownloadManager &downloads, const FileService &files)
    : m_store(store), m_downloads(downloads), m_files(files)
{
}

QCoro::Task<QList<qint64>> FolderRemoval::deleteFolder(qint64 folderId)
{
    LibraryStore &store = m_store;
    const FileService &files = m_files;
    QList<qint64> ids;
    for (const YdlFile &file : store.getAllFileInParentFolder(folderId))
        ids.append(file.id);
    auto removing = m_downloads.removeAll(ids, folderId);
    const DownloadManager::Removal removal = co_await removing;
    // The records are gone all the same.
    for (const QString &failure : removal.failures)
        qWarning().noquote() << failure;

    // Media files named after a removed record's id, except one another record points to (a
    // title that ends in "_<id>" names another record's file the same way); other kinds of
    // files there are the user's.
    QSet<qint64> removed(ids.cbegin(), ids.cend());
    for (qint64 id : removal.keptElsewhere)
        removed.remove(id);
    QStringList named;
    if (!removed.isEmpty()) {
        for (const QString &path : files.listFiles()) {
            const QFileInfo info(path);
            const std::optional<qint64> owner = FileService::recordIdOf(info.fileName());
            if (owner && removed.contains(*owner) && isMediaFile(info) && info.isFile())
                named.append(path);
        }
    }
    const QSet<QString> pointedTo = store.pathsInUse(named);
    for (const QString &path : std::as_const(named)) {
        if (pointedTo.contains(path))
            continue;
        // With the subtitles beside it.
        for (const QString &file : QStringList{path} + SubtitleFiles::besideOf(path)) {
            try {
                files.deleteFile(file);
            } catch (const std::exception &error) {
                qWarning() << "Cannot delete" << file << ":" << error.what();
            }
        }
    }
    co_return removal.keptElsewhere;
}
