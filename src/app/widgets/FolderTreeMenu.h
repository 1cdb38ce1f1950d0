// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QMenu>

class LibraryStore;

// A menu of library folders: a folder with sub-folders opens a menu of them (read when it
// opens, so folders made meanwhile are there); choosing a folder — its entry, or the label of
// an entry that opens sub-folders (click, Enter) — reports it and closes the whole menu.
class FolderTreeMenu final : public QMenu
{
    Q_OBJECT
public:
    static constexpr int maxLabelWidth = 150;

    // The entries are `folderIds`, in that order.
    FolderTreeMenu(LibraryStore &store, const QList<qint64> &folderIds, QWidget *parent = nullptr);

    // Makes the entries afresh: `folderIds`, in that order.
    void populate(const QList<qint64> &folderIds);
    // The folder behind an entry (0 when none).
    static qint64 folderOf(const QAction *action);

Q_SIGNALS:
    void folderChosen(qint64 folderId);

protected:
    void mouseReleaseEvent(QMouseEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;

private:
    void choose(const QAction *action);

    LibraryStore &m_store;
};
