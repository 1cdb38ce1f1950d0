#include "services/FolderRemoval.h"

#include "data/LibraryStore.h"
#include "services/DownloadManager.h"
#include "model/OptionEnums.h"
#include "services/FileService.h"

#include <QDebug>
#include <QFileInfo>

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
    DownloadManager &downloads = m_downloads;
    const FileService &files = m_files;
    QList<qint64> keptElsewhere;
    const QList<YdlFile> listed = store.getAllFileInParentFolder(folderId);
    for (const YdlFile &file : listed) {
        bool removed = false;
        try {
            auto removing = downloads.remove(file.id);
            removed = co_await removing;
        } catch (const std::exception &error) {
            // Its file could not be deleted: the record is gone all the same.
            qWarning() << "Cannot delete the file of record" << file.id << ":" << error.what();
            removed = true;
        }
        if (!removed) {
            keptElsewhere.append(file.id);
            continue;
        }
        try {
            // Media files named after the record's id, except one another record points to (a
            // title that ends in "_<id>" names another record's file the same way); other kinds
            // of files there are the user's.
            for (const QString &path : files.listFiles()) {
                const QFileInfo info(path);
                if (info.isFile() && isMediaFile(info) && FileService::belongsToRecord(info.fileName(), file.id) &&
                    store.filesWithPath(path).isEmpty())
                    files.deleteFile(path);
            }
        } catch (const std::exception &error) {
            qWarning() << "Cannot delete a file of record" << file.id << ":" << error.what();
        }
    }
    store.deleteFolder(folderId);
    co_return keptElsewhere;
}
