// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "data/FileChange.h"
#include "data/FolderChange.h"
#include "data/YdlFile.h"
#include "data/YdlFolder.h"
#include "widgets/FolderListView.h"

#include <QFileSystemWatcher>
#include <QPointer>
#include <QWidget>
#include <memory>
#include <optional>

class BaseSmartRefresher;
class DownloadManager;
class DownloadBar;
class ExplorerRowActions;
class FileMenuActions;
class FileRowActions;
class FileService;
class FolderMenuDialog;
class FolderListDelegate;
class FolderListModel;
class FolderRowReader;
class LibraryStore;
class ListTabBar;
class LoadingOverlay;
class NewEntriesCheck;
class QToolButton;
class QVBoxLayout;
class Router;
class SearchBar;
class ThumbnailCache;
struct ExplorerParts;

// The main workspace: one folder of the library with the download bar at its top, a search
// bar, the list of the folder's records and sub-folders, and a button that makes a folder
// inside it. The list follows the library by itself: a changed record repaints its row, and
// the folder is read again only when what it lists can have changed.
class ExplorerPage final : public QWidget
{
    Q_OBJECT
public:
    ExplorerPage(ExplorerParts parts, Router &router, qint64 folderId, QWidget *parent = nullptr);
    ~ExplorerPage() override;

    qint64 folderId() const { return m_folderId; }
    // The router shows another folder on this same screen.
    void setFolderId(qint64 folderId);

    std::optional<YdlFolder> folder() const;
    bool isDownloadFolder() const;
    bool needShowCreateFolder() const;
    // Brings the screen's parts in line with the folder (bars, header, buttons).
    void refresh();
    // Deletes the record of row `index`: stops its download, removes what Lumora made for it
    // and the record.
    void onRemoveFile(int index);
    // Makes a folder named `name` (trimmed) inside the shown one.
    void handleAddFolder(const QString &name);
    // "Playlist / Summer": the names from the top folder down to the shown one.
    QString folderPathTitle() const;
    void setLoading(bool loading);
    bool isLoading() const { return m_isLoading; }
    void onShowCreateFolderFlyout();
    void retranslate();

    FolderListModel *model() const { return m_model; }
    FolderRowReader *rowReader() const { return m_rows; }
    FolderListView *listView() const { return m_list; }
    SearchBar *searchBar() const { return m_search; }
    ListTabBar *listHeader() const { return m_header; }
    QToolButton *createFolderButton() const { return m_createFolder; }
    BaseSmartRefresher *refresher() const { return m_refresher; }
    LoadingOverlay *loadingOverlay() const { return m_overlay; }
    FileRowActions *rowActions() const { return m_rowActions; }
    FileMenuActions *menuActions() const { return m_menuActions; }
    // The menu of the sub-folder in row `index`, opened at a point of the screen.
    FolderMenuDialog *showFolderMenu(int index, const QPoint &globalPosition);
    QWidget *createFolderFlyout() const { return m_createFolderFlyout; }
    DownloadBar *downloadBar() const { return m_bar; }
    // "Check for new entries" of a playlist's folder.
    NewEntriesCheck *newEntriesCheck() const { return m_newEntries; }


Q_SIGNALS:
    // "Sign in with a browser": the shell shows the Sign-in card of the Setting page.
    void signInRequested();
    // A download was queued from this page: the shell shows the Download folder.
    void downloadFolderWanted();

protected:
    void resizeEvent(QResizeEvent *event) override;
    bool event(QEvent *event) override;

private:
    void onFilesChanged(const QList<FileChange> &changes);
    void onFoldersChanged();
    void onDownloadEnded(qint64 id);
    void placeCreateFolderButton();
    void watchDownloadFolder();

    Router &m_router;
    LibraryStore &m_store;
    std::shared_ptr<DownloadManager> m_downloads;
    std::shared_ptr<FileService> m_files;
    qint64 m_folderId;
    QString m_folderNameText;
    bool m_isLoading = false;

    QVBoxLayout *m_column;
    DownloadBar *m_bar;
    SearchBar *m_search;
    ListTabBar *m_header;
    FolderListModel *m_model;
    FolderRowReader *m_rows;
    FolderListView *m_list;
    FolderListDelegate *m_delegate;
    BaseSmartRefresher *m_refresher;
    QToolButton *m_createFolder;
    LoadingOverlay *m_overlay;
    NewEntriesCheck *m_newEntries;
    FileRowActions *m_rowActions;
    FileMenuActions *m_menuActions;
    ExplorerRowActions *m_actions;
    QPointer<QWidget> m_createFolderFlyout;
    QFileSystemWatcher m_downloadFolderWatcher;
    std::shared_ptr<ThumbnailCache> m_thumbnails;
};
