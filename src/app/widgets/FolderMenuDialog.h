// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "data/YdlFolder.h"

#include <QMenu>
#include <QPointer>
#include <functional>

class ContentDialog;

// The menu of a folder row: one entry, "Delete", which asks first ("Delete Folder"). "Yes"
// runs the deletion; "No", Escape or closing changes nothing.
class FolderMenuDialog final : public QMenu
{
    Q_OBJECT
public:
    static QString deleteMessage();

    FolderMenuDialog(YdlFolder folder, std::function<void(const YdlFolder &)> onDelete, QWidget *parent = nullptr);

    // Opens below `globalPosition`, centred on it, moved where needed to stay on screen.
    void openAt(const QPoint &globalPosition);
    // The question; it stays on screen until it is answered.
    ContentDialog *openDeleteDialog();

    QAction *deleteAction() const { return m_delete; }
    ContentDialog *deleteDialog() const { return m_dialog; }
    const YdlFolder &folder() const { return m_folder; }

Q_SIGNALS:
    // "Yes" or "No" (also for Escape and any other way of closing the question).
    void answered(const QString &result);

private:
    YdlFolder m_folder;
    std::function<void(const YdlFolder &)> m_onDelete;
    QAction *m_delete;
    QPointer<ContentDialog> m_dialog;
};
