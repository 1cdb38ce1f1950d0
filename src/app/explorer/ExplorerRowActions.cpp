// SPDX-License-Identifier: GPL-3.0-or-later
#include "explorer/ExplorerRowActions.h"

#include "base/DownloadProvider.h"
#include "base/Localization.h"
#include "base/Router.h"
#include "data/LibraryStore.h"
#include "data/StorageService.h"
#include "explorer/ListVideoInPlaylist.h"
#include "explorer/NewEntriesCheck.h"
#include "player/FileRowActions.h"
#include "services/DownloadManager.h"
#include "services/FailureContext.h"
#include "services/FileService.h"
#include "services/FolderRemoval.h"
#include "services/RateLimitRetry.h"
#include "shell/YtDlpOutput.h"
#include "update/ToolUpdateFlow.h"
#include "update/ToolUpdateRun.h"
#include "util/Detached.h"
#include "util/LogCategories.h"
#include "widgets/DeleteDialog.h"
#include "widgets/FileMenuActions.h"
#include "widgets/FolderListModel.h"
#include "widgets/FolderListRoles.h"
#include "widgets/FolderMenuDialog.h"
#include "widgets/InfoBar.h"
#include "widgets/MenuDialog.h"

#include <QApplication>
#include <QClipboard>
#include <QDebug>
#include <QMessageBox>

// The folder id is kept as a function, so each action reads the page's current folder. The object
// is parented to the host, which also receives the dialogs and bars.
ExplorerRowActions::ExplorerRowActions(Services services, Router &router, Parts parts,
                                       std::function<qint64()> folderId, QWidget *host)
    : QObject(host), m_services(std::move(services)), m_router(router), m_parts(parts),
      m_folderId(std::move(folderId)), m_host(host)
{
}

void ExplorerRowActions::onRowAction(const QModelIndex &index, FolderListView::Action action,
                                     const QPoint &globalPosition)
{
    // An invalid index is ignored, and so is a row whose folder or record cannot be read.
    if (!index.isValid())
        return;
    const int row = index.row();
    if (!m_parts.model.isFileRow(row)) {
        const auto sub = m_parts.model.folderAt(row);
        if (!sub)
            return;
        // A sub-folder row answers only to open, more and the context menu; every other action on
        // it is ignored.
        if (action == FolderListView::Action::open)
            m_router.push(Router::list(sub->id));
        else if (action == FolderListView::Action::more || action == FolderListView::Action::contextMenu)
            showFolderMenu(row, globalPosition);
        return;
    }
    const std::optional<YdlFile> file = m_parts.model.fileAt(row);
    if (!file)
        return;
    // For a download run by another window, each action that changes it (pause, resume, retry,
    // remove, failure action) is dropped, while open, the menu and details still work.
    const bool elsewhere = index.data(FolderListRole::runningElsewhere).toBool();
    switch (action) {
    case FolderListView::Action::open:
        m_parts.rows.onTap(*file, m_folderId());
        break;
    case FolderListView::Action::pause:
        if (!elsewhere)
            pause(file->id);
        break;
    case FolderListView::Action::resume:
    // A retry from the row takes the same path as resume.
    case FolderListView::Action::retry:
        if (!elsewhere)
            resume(file->id);
        break;
    case FolderListView::Action::remove:
        if (!elsewhere)
            confirmRemove(row);
        break;
    case FolderListView::Action::more:
    case FolderListView::Action::contextMenu:
        showFileMenu(row, elsewhere, globalPosition);
        break;
    case FolderListView::Action::failureAction:
        if (!elsewhere)
            runFailureAction(*file, FailureAction(index.data(FolderListRole::failureAction).toInt()));
        break;
    case FolderListView::Action::details:
        showFailureDetails(*file);
        break;
    }
}

void ExplorerRowActions::showFileMenu(int row, bool runningElsewhere, const QPoint &globalPosition)
{
    const std::optional<YdlFile> file = m_parts.model.fileAt(row);
    if (!file)
        return;
    const qint64 id = file->id;
    QPointer<FileMenuActions> menus(&m_parts.menus);
    // The callback keeps the record's id and a QPointer instead of the row, so it still removes
    // the right record if rows moved, and does nothing once the menu actions are gone.
    MenuDialog *menu = m_parts.menus.handleShowMore(*file, globalPosition, [menus, id] {
        if (menus)
            menus->removeRecord(id);
    });
    // Another window runs it: deleting it here would take its download over.
    menu->deleteAction()->setEnabled(!runningElsewhere);
}

FolderMenuDialog *ExplorerRowActions::showFolderMenu(int row, const QPoint &globalPosition)
{
    const std::optional<YdlFolder> sub = m_parts.model.folderAt(row);
    if (!sub)
        return nullptr;
    // The callbacks may run after this object is gone; the QPointer turns them into no-ops then.
    QPointer<ExplorerRowActions> self(this);
    auto *menu = new FolderMenuDialog(
        *sub,
        [self](const YdlFolder &folder) {
            if (self)
                runDetached(self->removeFolder(folder.id), QStringLiteral("delete folder"));
        },
        m_host);
    menu->offerNewEntriesCheck([self](const YdlFolder &folder) {
        if (self)
            runDetached(self->m_parts.newEntries.run(folder), QStringLiteral("new playlist entries"));
    });
    menu->openAt(globalPosition);
    return menu;
}

// A failure thrown while awaiting is caught, logged, and shown once, but only while the host still
// exists. Ids kept because another program runs them produce a single error bar.
QCoro::Task<void> ExplorerRowActions::removeFolder(qint64 id)
{
    QPointer<ExplorerRowActions> self(this);
    // Held here: the deletion may outlive this screen.
    const std::shared_ptr<LibraryStore> store = m_services.store;
    const std::shared_ptr<DownloadManager> downloads = m_services.downloads;
    const std::shared_ptr<FileService> files = m_services.files;
    FolderRemoval removal(*store, *downloads, *files);
    QList<qint64> keptElsewhere;
    try {
        auto removing = removal.deleteFolder(id);
        keptElsewhere = co_await removing;
    } catch (const std::exception &error) {
        qWarning() << "Cannot delete folder" << id << ":" << error.what();
        if (self && self->m_host)
            InfoBar::display(self->m_host, l10n().error(), InfoBar::Severity::error, QString::fromUtf8(error.what()));
        co_return;
    }
    if (self && self->m_host && !keptElsewhere.isEmpty())
        InfoBar::display(self->m_host, l10n().error(), InfoBar::Severity::error,
                         l10n().downloadsKeptInAnotherProgram());
}

void ExplorerRowActions::pause(qint64 id)
{
    // Any error from pausing is left to InfoBar::runOrShow.
    InfoBar::runOrShow(m_host, [&] { m_services.downloads->pause(id); });
}

void ExplorerRowActions::resume(qint64 id)
{
    // A retry by hand replaces the one that waits for a rate limit.
    if (m_services.retries)
        m_services.retries->cancel(id);
    InfoBar::runOrShow(m_host, [&] { m_services.downloads->resume(id); });
}

QMessageBox *ExplorerRowActions::showFailureDetails(const YdlFile &file)
{
    // yt-dlp's error first: a warning printed before it explains little by itself.
    const QString message = YtDlpOutput::errorFirst(file.error);
    // The message is copied before the box opens, so it is on the clipboard while the box says so.
    QApplication::clipboard()->setText(message);
    auto *box = new QMessageBox(QMessageBox::NoIcon, l10n().details(), message, QMessageBox::NoButton, m_host);
    box->setObjectName(QStringLiteral("FailureDetails"));
    box->setInformativeText(l10n().copiedToClipboard());
    box->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
    box->addButton(l10n().ok(), QMessageBox::AcceptRole);
    // The box deletes itself on close; the returned pointer is valid only until then.
    box->setAttribute(Qt::WA_DeleteOnClose);
    box->open();
    return box;
}

void ExplorerRowActions::runFailureAction(const YdlFile &file, FailureAction action)
{
    switch (action) {
    case FailureAction::retry:
        resume(file.id);
        break;
    case FailureAction::retryLater:
        // Normally scheduled already; after a restart the row schedules it again.
        if (m_services.retries && !m_services.retries->retryAt(file.id))
            m_services.retries->onEnded(file.id);
        break;
    case FailureAction::signIn:
        Q_EMIT signInRequested();
        break;
    case FailureAction::chooseQuality:
        // The link is set before the signal, so the quality choice opens on the failed file's
        // link.
        m_services.provider->setLinkText(file.url);
        Q_EMIT qualityChoiceWanted();
        break;
    case FailureAction::updateYtDlp:
    case FailureAction::tryNightly:
        runDetached(updateThenRetry(file.id, action == FailureAction::tryNightly), QStringLiteral("Update yt-dlp"));
        break;
    case FailureAction::none:
        break;
    }
}

QCoro::Task<void> ExplorerRowActions::updateThenRetry(qint64 id, bool nightly)
{
    QPointer<ExplorerRowActions> self(this);
    // Nightly is chosen before the update starts, so the run fetches that build.
    if (nightly)
        FailureContext::chooseNightly(*m_services.storage);
    InfoBar::display(m_host, l10n().updatingYtDlp(), InfoBar::Severity::info);
    // Held here: the update may outlive this screen.
    const std::shared_ptr<ToolUpdateFlow> flow = m_services.tools;
    auto updating = ToolUpdateRun::run(*flow);
    const QString error = co_await updating;
    // After the await, the page or this object may be gone, and then nothing more happens.
    if (!self || !m_host)
        co_return;
    if (!error.isEmpty()) {
        InfoBar::display(m_host, l10n().error(), InfoBar::Severity::error, error);
        co_return;
    }
    // A record deleted while the update ran is not resumed.
    if (m_services.store->getFile(id))
        resume(id);
}

void ExplorerRowActions::confirmRemove(int row)
{
    const std::optional<YdlFile> file = m_parts.model.fileAt(row);
    if (!file)
        return;
    const qint64 id = file->id;
    QPointer<ExplorerRowActions> self(this);
    auto *dialog = new DeleteDialog(
        l10n().deleteThisFile(),
        [self, id] {
            if (!self)
                return;
            // The row may have moved while the dialog was open.
            const int current = self->m_parts.model.rowOfFile(id);
            if (current >= 0)
                self->removeFile(current);
        },
        m_host);
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    dialog->open();
}

void ExplorerRowActions::removeFile(int row)
{
    qCDebug(lcWindow).noquote() << QStringLiteral("remove file: ") + QString::number(row);
    // A row that is not a file row, or whose record cannot be read, removes nothing.
    const std::optional<YdlFile> item = m_parts.model.fileAt(row);
    if (!item)
        return;
    // The row goes when the store says the record went.
    m_parts.menus.removeRecord(item->id);
}
