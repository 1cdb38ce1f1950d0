// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "data/YdlFolder.h"

#include <QMenu>
#include <functional>

class FolderTreeMenu;
class LibraryStore;

// The menu of a file row: "Add to Folder" with the tree of the Playlist and Collections
// folders, "Copy Url", "Show in Finder", "Delete" and "Share" (copy the link, or send it by
// e-mail). It opens at a point of the screen and stays fully on screen.
class MenuDialog final : public QMenu
{
    Q_OBJECT
public:
    struct Callbacks
    {
        std::function<void(const YdlFolder &)> addToFolder;
        std::function<void()> copyLink;
        std::function<void()> remove;
        std::function<void()> showInFileManager;
        std::function<void()> sendByEmail;
    };

    MenuDialog(LibraryStore &store, Callbacks callbacks, QWidget *parent = nullptr);

    // The folders the tree starts from: those without a parent of the Playlist or the
    // Collections kind, in id order.
    static QList<qint64> topFolders(LibraryStore &store);

    // Opens below `globalPosition`, centred on it, moved where needed to stay on screen.
    void openAt(const QPoint &globalPosition);

    FolderTreeMenu *folderMenu() const { return m_folders; }
    QMenu *shareMenu() const { return m_share; }
    QAction *copyUrlAction() const { return m_copyUrl; }
    QAction *showInFileManagerAction() const { return m_showInFileManager; }
    QAction *deleteAction() const { return m_delete; }

private:
    LibraryStore &m_store;
    Callbacks m_callbacks;
    FolderTreeMenu *m_folders;
    QMenu *m_share;
    QAction *m_copyUrl;
    QAction *m_showInFileManager;
    QAction *m_delete;
};
