// SPDX-License-Identifier: GPL-3.0-or-later
#include "widgets/FileMenuActions.h"

#include "base/Localization.h"
#include "data/LibraryStore.h"
#include "platform/LinkSharer.h"
#include "services/DownloadManager.h"
#include "services/FileService.h"
#include "services/LibraryFolders.h"
#include "util/Detached.h"
#include "widgets/DeleteDialog.h"
#include "widgets/InfoBar.h"
#include "widgets/MenuDialog.h"

#include <QClipboard>
#include <QDebug>
#include <QGuiApplication>
#include <QTimer>

namespace {
// Carries out the actions of a file row's menu. handleShowMore builds a MenuDialog whose callbacks
// lead back to the handle methods; each callback captures the file by value, so the menu works on
// its own copy. Sharing, revealing and removing run as detached coroutines, and their results
// appear as InfoBars over the host. Deleting takes two steps: handleDeleteFile only asks, and the
// onRemove supplied by the caller does the removing. removeWith, the coroutine behind
// removeRecord, takes the manager as a shared_ptr and the host as a QPointer, so both can be used
// safely after its await.
QCoro::Task<void> removeWith(std::shared_ptr<DownloadManager> downloads, QPointer<QWidget> host, qint64 id,
                             std::function<void()> onRemoved)
{
    QString error;
    bool keptElsewhere = false;
    try {
        auto removing = downloads->remove(id);
        // A false result means another program still runs the download. The record stays, an error
        // is shown and onRemoved is skipped.
        keptElsewhere = !co_await removing;
        if (keptElsewhere)
            error = l10n().downloadRunsInAnotherProgram();
    } catch (const std::exception &failure) {
        qWarning() << "Cannot delete record" << id << ":" << failure.what();
        error = QString::fromUtf8(failure.what());
    }
    // The host is checked again because it may have been destroyed while the removal was awaited.
    if (host && !error.isEmpty())
        InfoBar::display(host, l10n().error(), InfoBar::Severity::error, error);
    // A thrown error is shown, but because keptElsewhere stays false, onRemoved still runs.
    if (!keptElsewhere && onRemoved)
        onRemoved();
}
} // namespace

FileMenuActions::FileMenuActions(LibraryStore &store, std::shared_ptr<FileService> files,
                                 std::shared_ptr<DownloadManager> downloads, QWidget *host, QObject *parent)
    : QObject(parent), m_store(store), m_files(std::move(files)), m_downloads(std::move(downloads)), m_host(host),
      m_sharer(createLinkSharer())
{
}

FileMenuActions::~FileMenuActions() = default;

void FileMenuActions::setLinkSharer(std::unique_ptr<LinkSharer> sharer)
{
    m_sharer = std::move(sharer);
}

MenuDialog *FileMenuActions::handleShowMore(const YdlFile &file, const QPoint &globalPosition,
                                            std::function<void()> onRemove)
{
    const qint64 id = file.id;
    MenuDialog::Callbacks callbacks;
    callbacks.addToFolder = [this, id](const YdlFolder &folder) { handleAddFileToFolder(id, folder); };
    callbacks.copyLink = [this, file] { handleCopyUrl(file); };
    callbacks.sendByEmail = [this, file] { handleShare(file); };
    callbacks.showInFileManager = [this, file] { handleRevealInFileManager(file); };
    callbacks.remove = [this, onRemove] { handleDeleteFile(onRemove); };
    auto *menu = new MenuDialog(m_store, std::move(callbacks), m_host);
    menu->setAccessibleName(file.shownTitle());
    menu->openAt(globalPosition);
    return menu;
}

void FileMenuActions::handleAddFileToFolder(qint64 fileId, const YdlFolder &target)
{
    std::optional<qint64> linkedTo;
    try {
        // An empty result means the file was added without a folder id to report, so addedToFolder
        // is not emitted, though the confirmation still appears.
        linkedTo = LibraryFolders(m_store).addFileToFolder(fileId, target);
    } catch (const std::exception &error) {
        qWarning() << "Cannot add the file to the folder:" << error.what();
        InfoBar::display(m_host, l10n().error(), InfoBar::Severity::error, QString::fromUtf8(error.what()));
        // On failure, only the error is shown; the confirmation and the signal are both skipped.
        return;
    }
    if (linkedTo)
        Q_EMIT addedToFolder(fileId, *linkedTo);
    InfoBar::display(m_host, l10n().addToFolder());
}

void FileMenuActions::handleCopyUrl(const YdlFile &file)
{
    if (QClipboard *clipboard = QGuiApplication::clipboard())
        clipboard->setText(file.url);
    InfoBar::display(m_host, l10n().copiedToClipboard());
}

void FileMenuActions::handleShare(const YdlFile &file)
{
    // With no sharer the action silently does nothing.
    if (!m_sharer)
        return;
    QPointer<FileMenuActions> self(this);
    // The lambda captures nothing on purpose. Its parameters are copied into the coroutine frame,
    // while captures would live in the temporary lambda object, which is gone once the coroutine
    // suspends. The shared_ptr keeps the sharer alive, and the QPointer lets a late error be
    // reported only if this object still exists.
    auto send = [](QPointer<FileMenuActions> actions, std::shared_ptr<LinkSharer> sharer, QString title,
                   QString link) -> QCoro::Task<void> {
        try {
            auto sending = sharer->sendByEmail(title, link);
            co_await sending;
        } catch (const std::exception &error) {
            if (actions) {
                InfoBar::display(actions->m_host, l10n().error(), InfoBar::Severity::error,
                                 QString::fromUtf8(error.what()));
                Q_EMIT actions->shareFailed(QString::fromUtf8(error.what()));
            }
        }
    };
    runDetached(send(self, m_sharer, file.shownTitle(), file.url), QStringLiteral("Share by e-mail"));
}

void FileMenuActions::handleRevealInFileManager(const YdlFile &file)
{
    runDetached(m_files->revealInFileManager(file.path), QStringLiteral("Show in folder"));
}

void FileMenuActions::handleDeleteFile(std::function<void()> onRemove)
{
    // The timer is tied to `this`, so a pending question is dropped if this object is destroyed
    // within the 300 ms delay.
    QTimer::singleShot(deleteDialogDelayMs, this, [this, onRemove] {
        // m_deleteDialog is a QPointer that turns null once the dialog closes and deletes itself,
        // so only one question can be open at a time.
        if (m_deleteDialog || !m_host)
            return;
        auto *dialog = new DeleteDialog(
            l10n().deleteThisFile(),
            [onRemove] {
                // The owner of downloads stops a running one before its record goes.
                if (onRemove)
                    onRemove();
            },
            m_host->window());
        dialog->setAttribute(Qt::WA_DeleteOnClose);
        m_deleteDialog = dialog;
        // open shows the dialog window-modal over the host's window without blocking the caller.
        dialog->open();
    });
}

void FileMenuActions::removeRecord(qint64 id, std::function<void()> onRemoved)
{
    runDetached(removeWith(m_downloads, m_host, id, std::move(onRemoved)),
                QStringLiteral("remove file"));
}
