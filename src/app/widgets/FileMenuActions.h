// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "data/YdlFile.h"
#include "data/YdlFolder.h"
#include "widgets/DeleteDialog.h"

#include <QObject>
#include <QPointer>
#include <functional>
#include <memory>

class DownloadManager;
class FileService;
class LibraryStore;
class LinkSharer;
class MenuDialog;
class QWidget;

// What the menu of a file row does: adds the record to a folder (to the Playlist root: to a
// new folder named after it), copies its link, shares it (by e-mail here), shows its file in
// the file manager, and deletes it after asking. Messages appear over `host`'s window.
class FileMenuActions final : public QObject
{
    Q_OBJECT
public:
    static constexpr int deleteDialogDelayMs = 300;

    FileMenuActions(LibraryStore &store, std::shared_ptr<FileService> files, std::shared_ptr<DownloadManager> downloads,
                    QWidget *host, QObject *parent = nullptr);
    ~FileMenuActions() override;

    // Opens the item menu for `file` at a point of the screen; `onRemove` deletes the record
    // once the user has confirmed.
    MenuDialog *handleShowMore(const YdlFile &file, const QPoint &globalPosition, std::function<void()> onRemove);

    void handleAddFileToFolder(qint64 fileId, const YdlFolder &target);
    void handleCopyUrl(const YdlFile &file);
    void handleShare(const YdlFile &file);
    void handleRevealInFileManager(const YdlFile &file);
    // Asks "Delete this file?" a moment later; "Yes" runs `onRemove`.
    void handleDeleteFile(std::function<void()> onRemove);
    // The one road by which every list deletes a record: its download stops, its work folder
    // goes, its file too unless another record points to it, then the record. What fails is
    // shown over `host`'s window; `onRemoved` follows unless another program runs it.
    void removeRecord(qint64 id, std::function<void()> onRemoved = {});

    void setLinkSharer(std::unique_ptr<LinkSharer> sharer);
    DeleteDialog *deleteDialog() const { return m_deleteDialog; }

Q_SIGNALS:
    void addedToFolder(qint64 fileId, qint64 folderId);
    void shareFailed(const QString &error);

private:
    LibraryStore &m_store;
    std::shared_ptr<FileService> m_files;
    std::shared_ptr<DownloadManager> m_downloads;
    QPointer<QWidget> m_host;
    std::shared_ptr<LinkSharer> m_sharer;
    QPointer<DeleteDialog> m_deleteDialog;
};
