// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "data/YdlFile.h"
#include "shell/FailureKind.h"
#include "widgets/FolderListView.h"

#include <QCoro/QCoroTask>
#include <QObject>
#include <QPointer>
#include <functional>
#include <memory>

class DownloadManager;
class DownloadProvider;
class FileMenuActions;
class FileRowActions;
class FileService;
class FolderListModel;
class FolderMenuDialog;
class LibraryStore;
class NewEntriesCheck;
class QMessageBox;
class QModelIndex;
class RateLimitRetry;
class Router;
class StorageService;
class ToolUpdateFlow;

// What the explorer's rows do when they are used: a record opens, pauses, resumes, retries,
// goes (after a question), shows its menu, runs its failure's own action or shows the
// failure's details; a sub-folder opens or shows its menu. Dialogs and messages open over
// `host`.
class ExplorerRowActions final : public QObject
{
    Q_OBJECT
public:
    struct Parts
    {
        FolderListModel &model;
        FileRowActions &rows;
        FileMenuActions &menus;
        NewEntriesCheck &newEntries;
    };
    // The services the rows' actions use. Shared: a folder's deletion or a tool update may
    // outlive the screen that started it.
    struct Services
    {
        std::shared_ptr<LibraryStore> store;
        std::shared_ptr<DownloadManager> downloads;
        std::shared_ptr<FileService> files;
        std::shared_ptr<StorageService> storage;
        std::shared_ptr<ToolUpdateFlow> tools;
        std::shared_ptr<DownloadProvider> provider;
        std::shared_ptr<RateLimitRetry> retries; // none: failures to retry later wait for the row
    };
    ExplorerRowActions(Services services, Router &router, Parts parts, std::function<qint64()> folderId,
                       QWidget *host);

    void onRowAction(const QModelIndex &index, FolderListView::Action action, const QPoint &globalPosition);
    // The menu of the sub-folder in row `row`, opened at a point of the screen.
    FolderMenuDialog *showFolderMenu(int row, const QPoint &globalPosition);
    // Deletes the record of row `row`: stops its download, removes what Lumora made for it
    // and the record.
    void removeFile(int row);

Q_SIGNALS:
    // "Sign in with a browser".
    void signInRequested();
    // "Choose another quality": the link is in the link field; the format choice opens.
    void qualityChoiceWanted();

private:
    void showFileMenu(int row, bool runningElsewhere, const QPoint &globalPosition);
    void confirmRemove(int row);
    QCoro::Task<void> removeFolder(qint64 id);
    void pause(qint64 id);
    void resume(qint64 id);
    // "Details" of a failed download: its raw message, copied to the clipboard too.
    QMessageBox *showFailureDetails(const YdlFile &file);
    void runFailureAction(const YdlFile &file, FailureAction action);
    // Runs the tool update (on the nightly channel when asked), then the download again.
    QCoro::Task<void> updateThenRetry(qint64 id, bool nightly);

    Services m_services;
    Router &m_router;
    Parts m_parts;
    std::function<qint64()> m_folderId;
    QPointer<QWidget> m_host;
};
