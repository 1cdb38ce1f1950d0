// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "data/YdlFolder.h"

#include <QMenu>
#include <QPointer>
#include <functional>

class ContentDialog;

// The menu of a folder row: "Delete", which asks first ("Delete Folder"). "Yes" runs the
// deletion; "No", Escape or closing changes nothing. A playlist's folder that remembers its
// link may also offer "Check for new entries" (offerNewEntriesCheck).
class FolderMenuDialog final : public QMenu
{
    Q_OBJECT
public:
    static QString deleteMessage();

    FolderMenuDialog(YdlFolder folder, std::function<void(const YdlFolder &)> onDelete, QWidget *parent = nullptr);

    // Adds "Check for new entries" above "Delete" when the folder remembers a playlist link.
    void offerNewEntriesCheck(std::function<void(const YdlFolder &)> onCheck);
    // Opens below `globalPosition`, centred on it, moved where needed to stay on screen.
    void openAt(const QPoint &globalPosition);
    // The question; it stays on screen until it is answered.
    ContentDialog *openDeleteDialog();

    QAction *deleteAction() const { return m_delete; }
    QAction *newEntriesAction() const { return m_newEntries; }
    ContentDialog *deleteDialog() const { return m_dialog; }
    const YdlFolder &folder() const { return m_folder; }

Q_SIGNALS:
    // "Yes" or "No" (also for Escape and any other way of closing the question).
    void answered(const QString &result);

private:
    YdlFolder m_folder;
    std::function<void(const YdlFolder &)> m_onDelete;
    QAction *m_delete;
    QAction *m_newEntries = nullptr;
    QPointer<ContentDialog> m_dialog;
};
