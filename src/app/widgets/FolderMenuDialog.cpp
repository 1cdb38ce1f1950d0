// SPDX-License-Identifier: GPL-3.0-or-later
#include "widgets/FolderMenuDialog.h"

#include "base/Localization.h"
#include "widgets/ContentDialog.h"
#include "widgets/CustomTextButton.h"

#include <QLabel>
#include <QTimer>
#include <QVBoxLayout>

// One text serves both the label and the dialog's accessible description.
QString FolderMenuDialog::deleteMessage()
{
    return l10n().deleteFolderQuestion();
}

FolderMenuDialog::FolderMenuDialog(YdlFolder folder, std::function<void(const YdlFolder &)> onDelete, QWidget *parent)
    : QMenu(parent), m_folder(std::move(folder)), m_onDelete(std::move(onDelete))
{
    setObjectName(QStringLiteral("FolderMenuDialog"));
    setAccessibleName(m_folder.name);
    m_delete = addAction(l10n().delete_());
    // The menu is closed by the time its entry runs; the question opens over the window.
    connect(m_delete, &QAction::triggered, this, [this] { openDeleteDialog(); });
    // Closed without the question: nothing more to do.
    connect(this, &QMenu::aboutToHide, this, [this] {
        // Deferred by a zero-delay timer because aboutToHide comes before the chosen entry runs.
        // Checking at once would delete the menu before "Delete" could open the question. With no
        // question open, the menu deletes itself.
        QTimer::singleShot(0, this, [this] {
            if (!m_dialog)
                deleteLater();
        });
    });
}

void FolderMenuDialog::offerNewEntriesCheck(std::function<void(const YdlFolder &)> onCheck)
{
    // Folders without a playlist link get nothing, and a second call adds no second entry.
    if (m_folder.playlistUrl.isEmpty() || m_newEntries)
        return;
    m_newEntries = new QAction(l10n().checkForNewEntries(), this);
    // Inserted before m_delete, so it sits above "Delete".
    insertAction(m_delete, m_newEntries);
    connect(m_newEntries, &QAction::triggered, this, [this, onCheck = std::move(onCheck)] {
        if (onCheck)
            onCheck(m_folder);
    });
}

void FolderMenuDialog::openAt(const QPoint &globalPosition)
{
    // As the item menu: below the point, centred on it, kept on screen by QMenu.
    popup(globalPosition - QPoint(sizeHint().width() / 2, 0));
}

ContentDialog *FolderMenuDialog::openDeleteDialog()
{
    // A second call returns the open question instead of stacking another.
    if (m_dialog)
        return m_dialog;
    // The question belongs to the window the menu's parent is in, not to the menu, which is
    // already hidden.
    QWidget *owner = parentWidget() ? parentWidget()->window() : nullptr;
    auto *dialog = new ContentDialog(owner);
    dialog->setObjectName(QStringLiteral("DeleteFolderDialog"));
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    dialog->setTitle(l10n().deleteFolder());
    auto *message = new QLabel(deleteMessage(), dialog);
    message->setWordWrap(true);
    dialog->body()->addWidget(message);
    dialog->setAccessibleDescription(deleteMessage());
    CustomTextButton *no = dialog->addButton(l10n().no());
    CustomTextButton *yes = dialog->addButton(l10n().yes(), true);
    no->setObjectName(QStringLiteral("DeleteFolderNo"));
    yes->setObjectName(QStringLiteral("DeleteFolderYes"));
    // Shared by both handlers and starting as "No", so any close that does not come through "Yes"
    // reports "No".
    auto result = std::make_shared<QString>(QStringLiteral("No"));
    connect(no, &CustomTextButton::clicked, dialog, &ContentDialog::reject);
    connect(yes, &CustomTextButton::clicked, dialog, [this, dialog, result] {
        // A second "Yes" click before the dialog closes does not run the deletion twice.
        if (*result == QLatin1String("Yes"))
            return;
        *result = QStringLiteral("Yes");
        if (m_onDelete)
            m_onDelete(m_folder);
        dialog->accept();
    });
    // finished fires on accept, reject and close alike. The menu is deleted here because
    // aboutToHide's check found m_dialog set and left it alive.
    connect(dialog, &QDialog::finished, this, [this, result] {
        Q_EMIT answered(*result);
        // The menu's layer goes with the question.
        deleteLater();
    });
    m_dialog = dialog;
    // Deleting is never the answer a stray Enter gives.
    no->setFocus();
    dialog->open();
    return dialog;
}
