// SPDX-License-Identifier: GPL-3.0-or-later
#include "explorer/ExplorerPage.h"

#include "base/DownloadProvider.h"
#include "base/HomeProvider.h"
#include "base/Localization.h"
#include "base/Router.h"
#include "data/LibraryStore.h"
#include "data/StorageService.h"
#include "explorer/CreateFolderFlyout.h"
#include "explorer/DownloadBar.h"
#include "explorer/ListTabBar.h"
#include "explorer/ListVideoInPlaylist.h"
#include "explorer/LoadingOverlay.h"
#include "explorer/NewEntriesCheck.h"
#include "explorer/SearchBar.h"
#include "model/DownloadStatus.h"
#include "player/FileRowActions.h"
#include "registry/ServiceRegistry.h"
#include "services/DownloadFlow.h"
#include "services/DownloadManager.h"
#include "services/FailureContext.h"
#include "services/FileService.h"
#include "services/FolderEntries.h"
#include "services/FolderRemoval.h"
#include "services/LibraryFolders.h"
#include "services/RateLimitRetry.h"
#include "update/ToolUpdateFlow.h"
#include "update/ToolUpdateRun.h"
#include "util/Detached.h"
#include "util/LogCategories.h"
#include "util/TextUtils.h"
#include "widgets/BaseSmartRefresher.h"
#include "widgets/DeleteDialog.h"
#include "widgets/FileMenuActions.h"
#include "widgets/Flyout.h"
#include "widgets/FolderListDelegate.h"
#include "widgets/FolderListModel.h"
#include "widgets/FolderMenuDialog.h"
#include "widgets/InfoBar.h"
#include "widgets/MenuDialog.h"
#include "widgets/SvgIcon.h"
#include "widgets/ThumbnailCache.h"

#include <QApplication>
#include <QClipboard>
#include <QMessageBox>
#include <QDebug>
#include <QDir>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QPushButton>
#include <QSet>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

namespace {
constexpr int kRefreshWaitMs = 1000;
// Rows read for the first frame: more than a screen holds.
constexpr int kFirstRows = 2 * FolderListModel::pageSize;
constexpr int kAllRowsLatestMs = 200;
} // namespace

ExplorerPage::ExplorerPage(ServiceRegistry &registry, Router &router, qint64 folderId, QWidget *parent)
    : QWidget(parent), m_registry(registry), m_router(router), m_store(*registry.get<LibraryStore>()),
      m_home(*registry.get<HomeProvider>()), m_downloads(registry.get<DownloadManager>()), m_folderId(folderId),
      m_thumbnails(ThumbnailCache::shared(registry))
{
    setObjectName(QStringLiteral("ExplorerPage"));
    m_column = new QVBoxLayout(this);
    m_column->setContentsMargins(0, 0, 0, 0);
    m_column->setSpacing(0);

    m_bar = new DownloadBar(registry, this);
    m_column->addWidget(m_bar);

    m_search = new SearchBar(this);
    m_column->addWidget(m_search);
    m_header = new ListTabBar(this);
    m_column->addWidget(m_header);

    m_model = new FolderListModel(m_store, this);
    m_list = new FolderListView;
    m_list->setObjectName(QStringLiteral("FolderList"));
    m_list->setAccessibleName(l10n().files());
    m_list->viewport()->setBackgroundRole(QPalette::Window);
    m_delegate = new FolderListDelegate(FolderListStyle::Form::full, 1.0, m_thumbnails.get(), m_list);
    m_list->setRowDelegate(m_delegate);
    m_list->setModel(m_model);
    m_refresher = new BaseSmartRefresher(m_list, this);
    m_column->addWidget(m_refresher, 1);

    m_createFolder = new QToolButton(this);
    m_createFolder->setObjectName(QStringLiteral("CreateFolderButton"));
    m_createFolder->setIcon(SvgIcon::icon(QStringLiteral("assets/svg/ic_add_folder.svg"), Qt::white, 24));
    m_createFolder->setIconSize(QSize(24, 24));
    m_createFolder->setFixedSize(56, 56);
    m_createFolder->setCursor(Qt::PointingHandCursor);
    m_createFolder->setToolTip(l10n().nameOfCollection());
    m_createFolder->setAccessibleName(l10n().nameOfCollection());
    m_createFolder->setStyleSheet(QStringLiteral("QToolButton#CreateFolderButton { background: %1; border: none;"
                                                 " border-radius: 28px; }"
                                                 "QToolButton#CreateFolderButton:hover { background: %2; }")
                                      .arg(QColor(0x85, 0x22, 0xFB).name(), QColor(0x85, 0x22, 0xFB).lighter(115).name()));
    m_overlay = new LoadingOverlay(this);
    m_rowActions = new FileRowActions(registry, &router, this, this);
    m_menuActions = new FileMenuActions(registry, this, this);

    connect(m_search, &SearchBar::textChanged, this, [this] {
        getData();
        refresh();
    });
    connect(&m_store, &LibraryStore::filesChanged, this, &ExplorerPage::onFilesChanged);
    connect(&m_store, &LibraryStore::foldersChanged, this, &ExplorerPage::onFoldersChanged);
    connect(&m_store, &LibraryStore::changedElsewhere, this, [this] {
        // Another program wrote to the library: everything shown may have changed.
        getData();
        m_model->refreshAll();
        refresh();
    });
    // Live percentages between the stored steps; a download that ends here may be a success.
    connect(m_downloads.get(), &DownloadManager::progress, m_model, &FolderListModel::setProgress);
    connect(m_downloads.get(), &DownloadManager::ended, this, &ExplorerPage::onDownloadEnded);
    {
        std::weak_ptr<DownloadManager> downloads = m_downloads;
        m_model->setOwnedElsewhere([downloads](qint64 id) {
            const auto manager = downloads.lock();
            return manager && manager->isOwnedElsewhere(id);
        });
    }
    m_model->setFailureContext([registry = &m_registry] {
        const auto flow = registry->get<ToolUpdateFlow>();
        return FailureContext::read(*registry->get<StorageService>(), flow->lastCheck());
    });
    if (m_registry.contains<RateLimitRetry>()) {
        const std::weak_ptr<RateLimitRetry> retries = m_registry.get<RateLimitRetry>();
        m_model->setRetryTimes([retries](qint64 id) {
            const auto retry = retries.lock();
            return retry ? retry->retryAt(id) : std::nullopt;
        });
        connect(retries.lock().get(), &RateLimitRetry::scheduled, m_model,
                [model = m_model](qint64 id) { model->refreshFile(id); });
    }
    connect(&m_store, &LibraryStore::settingDownloadChanged, this, [this] {
        refresh();
    });
    connect(m_list, &FolderListView::actionRequested, this, &ExplorerPage::onRowAction);
    connect(m_list, &FolderListView::rowApproached, m_rowActions, &FileRowActions::onApproach);
    connect(m_bar, &DownloadBar::downloadQueued, this, &ExplorerPage::downloadFolderWanted);
    // Nothing on the screen can be used while a playlist is listed.
    connect(m_bar, &DownloadBar::loadingChanged, this, &ExplorerPage::setLoading);
    // The playlist dialog's pictures come from the rows' loader and repaint as they arrive.
    m_bar->setPlaylistThumbnails([thumbnails = std::weak_ptr<ThumbnailCache>(m_thumbnails)](
                                     const QString &url, const QSize &pixels) {
        const auto cache = thumbnails.lock();
        return cache ? cache->thumbnail(url, pixels) : QPixmap();
    });
    m_newEntries = new NewEntriesCheck(m_registry, m_bar->flow(), this);
    connect(m_newEntries, &NewEntriesCheck::loadingChanged, this, &ExplorerPage::setLoading);
    m_newEntries->setThumbnailSource([thumbnails = std::weak_ptr<ThumbnailCache>(m_thumbnails)](
                                         const QString &url, const QSize &pixels) {
        const auto cache = thumbnails.lock();
        return cache ? cache->thumbnail(url, pixels) : QPixmap();
    });
    connect(m_thumbnails.get(), &ThumbnailCache::ready, this, [this] {
        for (ListVideoInPlaylist *dialog : {m_bar->playlistDialog(), m_newEntries->dialog()})
            if (dialog)
                dialog->view()->viewport()->update();
    });
    connect(m_header, &ListTabBar::backPressed, this, [this] { m_router.pop(); });
    connect(m_createFolder, &QToolButton::clicked, this, &ExplorerPage::onShowCreateFolderFlyout);
    connect(m_refresher, &BaseSmartRefresher::pullStarted, m_list, &FolderListView::cancelPendingClick);
    connect(m_refresher, &BaseSmartRefresher::onRefresh, this, [this] {
        // Nothing to read: the list follows the library by itself.
        QTimer::singleShot(kRefreshWaitMs, m_refresher, &BaseSmartRefresher::refreshCompleted);
    });
    connect(m_model, &QAbstractItemModel::rowsInserted, this, &ExplorerPage::refresh);
    connect(m_model, &QAbstractItemModel::rowsRemoved, this, &ExplorerPage::refresh);
    connect(m_model, &QAbstractItemModel::modelReset, this, &ExplorerPage::refresh);
    // A finished file deleted outside the program shows as failed.
    connect(&m_downloadFolderWatcher, &QFileSystemWatcher::directoryChanged, m_model, &FolderListModel::recheckFiles);
    watchDownloadFolder();

    refresh();
    // The first screen of rows is read for the first frame and the whole list right after it,
    // so the window opens as fast with a hundred thousand records as with none.
    QTimer::singleShot(0, this, [this] {
        readFirstRows();
    });
}

void ExplorerPage::readFirstRows()
{
    if (m_allRowsRead)
        return;
    if (!isVisible()) {
        getData();
        refresh();
        return;
    }
    try {
        const FolderEntries entries = FolderEntries::read(m_store, m_folderId, m_search->text(), kFirstRows);
        m_model->setEntries(entries.fileIds, entries.folders);
        // A search or a short list was read whole.
        m_allRowsRead = !m_search->text().isEmpty() || entries.fileIds.size() < kFirstRows;
    } catch (const std::exception &error) {
        qWarning() << "Cannot read the folder's first rows:" << error.what();
    }
    refresh();
    if (m_allRowsRead)
        return;
    // The rest once the rows are painted, or soon in any case (a list too small to paint).
    m_list->viewport()->installEventFilter(this);
    QTimer::singleShot(kAllRowsLatestMs, this, &ExplorerPage::readAllRows);
}

void ExplorerPage::readAllRows()
{
    m_list->viewport()->removeEventFilter(this);
    if (m_allRowsRead || m_readingNextRows)
        return;
    if (m_model->fileCount() == 0) {
        getData();
        refresh();
        return;
    }
    m_readingNextRows = true;
    readNextRows();
}

void ExplorerPage::readNextRows()
{
    // A read of the whole list (another folder, a change of what it lists) ends the pages.
    if (m_allRowsRead) {
        m_readingNextRows = false;
        return;
    }
    QList<qint64> ids;
    try {
        ids = FolderEntries::readFilesAfter(m_store, m_folderId, m_model->fileIds().constLast(), rowsPerStep);
    } catch (const std::exception &error) {
        // The rows stay as they are until the next change of the library reads them.
        qWarning() << "Cannot read the folder's next rows:" << error.what();
        m_readingNextRows = false;
        return;
    }
    // Appended below the rows read so far: the view keeps its scroll position and selection.
    m_model->appendFiles(ids);
    if (ids.size() < rowsPerStep) {
        m_allRowsRead = true;
        m_readingNextRows = false;
    } else {
        QTimer::singleShot(0, this, &ExplorerPage::readNextRows);
    }
}

bool ExplorerPage::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_list->viewport() && event->type() == QEvent::Paint && !m_allRowsRead)
        QTimer::singleShot(0, this, &ExplorerPage::readAllRows);
    return QWidget::eventFilter(watched, event);
}

ExplorerPage::~ExplorerPage()
{
    if (m_createFolderFlyout)
        m_createFolderFlyout->deleteLater();
}

void ExplorerPage::watchDownloadFolder()
{
    const QString folder = m_registry.get<FileService>()->baseDir();
    if (!m_downloadFolderWatcher.directories().isEmpty())
        m_downloadFolderWatcher.removePaths(m_downloadFolderWatcher.directories());
    if (QFileInfo(folder).isDir())
        m_downloadFolderWatcher.addPath(folder);
}

bool ExplorerPage::event(QEvent *event)
{
    // Back in the window: files may have been deleted meanwhile.
    if (event->type() == QEvent::WindowActivate)
        m_model->recheckFiles();
    return QWidget::event(event);
}

// ---- folder ----

std::optional<YdlFolder> ExplorerPage::folder() const
{
    return m_store.getFolderById(m_folderId);
}

bool ExplorerPage::isDownloadFolder() const
{
    const auto shown = folder();
    return shown && shown->folderType() == YdlFolderType::download;
}

bool ExplorerPage::needShowCreateFolder() const
{
    const auto shown = folder();
    if (!shown)
        return false;
    const YdlFolderType type = shown->folderType();
    return type == YdlFolderType::defaultFolder || type == YdlFolderType::playlists ||
           type == YdlFolderType::collections;
}

QString ExplorerPage::folderPathTitle() const
{
    QStringList names;
    QSet<qint64> seen;
    std::optional<YdlFolder> current = folder();
    // Parents are followed to the top; a loop in broken data ends the walk.
    while (current && !seen.contains(current->id)) {
        seen.insert(current->id);
        // A root folder by its name in the language in force, as the navigation pane shows it.
        names.prepend(current->parentFolderId == 0 ? getNameL10n(current->name) : current->name);
        if (current->parentFolderId == 0)
            break;
        current = m_store.getFolderById(current->parentFolderId);
    }
    return names.join(QStringLiteral(" / "));
}

void ExplorerPage::setFolderId(qint64 folderId)
{
    qCDebug(lcWindow) << "explore page shows folder" << folderId;
    if (m_createFolderFlyout)
        m_createFolderFlyout->close();
    m_folderId = folderId;
    m_search->clearQuietly();
    getData();
    refresh();
    m_list->scrollToTop();
}

void ExplorerPage::getData()
{
    try {
        const FolderEntries entries = FolderEntries::read(m_store, m_folderId, m_search->text());
        m_model->setEntries(entries.fileIds, entries.folders);
        m_allRowsRead = true;
    } catch (const std::exception &error) {
        // Read on a change of the library, which nobody here asked for: the rows stay as
        // they are until the next change reads them.
        qWarning() << "Cannot read the folder's rows:" << error.what();
    }
}

void ExplorerPage::refresh()
{
    const auto shown = folder();
    const bool download = shown && shown->folderType() == YdlFolderType::download;
    const bool createFolder = needShowCreateFolder();
    m_search->setVisible(!download);
    m_bar->setFolderName(shown ? getNameL10n(shown->name) : QString());
    const bool inner = createFolder && shown && shown->parentFolderId != 0;
    m_header->setPath(inner ? folderPathTitle() : QString(), inner);
    m_header->setCount(download, m_model->rowCount());
    m_createFolder->setVisible(createFolder);
    if (createFolder) {
        const QString label = shown->folderType() == YdlFolderType::playlists ? l10n().nameOfPlaylist()
                                                                              : l10n().nameOfCollection();
        m_createFolder->setToolTip(label);
        m_createFolder->setAccessibleName(label);
        placeCreateFolderButton();
        m_createFolder->raise();
    }
    m_overlay->raise();
}

void ExplorerPage::retranslate()
{
    m_search->retranslate();
    m_bar->retranslate();
    m_list->setAccessibleName(l10n().files());
    refresh();
    m_list->viewport()->update();
}

void ExplorerPage::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    placeCreateFolderButton();
}

void ExplorerPage::placeCreateFolderButton()
{
    // Floats near the bottom-right corner, 24 from the right and 32 from the bottom.
    m_createFolder->move(width() - m_createFolder->width() - 24, height() - m_createFolder->height() - 32);
}

// ---- changes of the library ----

void ExplorerPage::onFilesChanged(const QList<FileChange> &changes)
{
    // Rows are read again only when what the folder lists can have changed; a changed record
    // otherwise repaints its own row.
    const bool searching = !m_search->text().isEmpty();
    const bool membership = std::any_of(changes.cbegin(), changes.cend(), [searching](const FileChange &change) {
        return change.changesMembership() ||
               (searching && (change.fields & (FileField::title | FileField::metaData)));
    });
    if (membership)
        getData();
    for (const FileChange &change : changes)
        if (change.kind == ChangeKind::changed)
            m_model->refreshFile(change.id);
}

void ExplorerPage::onDownloadEnded(qint64 id)
{
    const std::optional<YdlFile> record = m_store.getFile(id);
    if (record && record->status == valueOf(DownloadStatus::successful) && isVisible())
        InfoBar::display(this, l10n().downloadSuccessful());
}

void ExplorerPage::onFoldersChanged()
{
    getData();
    refresh();
}

// ---- rows ----

void ExplorerPage::onRowAction(const QModelIndex &index, FolderListView::Action action,
                               const QPoint &globalPosition)
{
    if (!index.isValid())
        return;
    const int row = index.row();
    if (!m_model->isFileRow(row)) {
        const auto sub = m_model->folderAt(row);
        if (!sub)
            return;
        if (action == FolderListView::Action::open)
            m_router.push(Router::list(sub->id));
        else if (action == FolderListView::Action::more || action == FolderListView::Action::contextMenu)
            showFolderMenu(row, globalPosition);
        return;
    }
    const std::optional<YdlFile> file = m_model->fileAt(row);
    if (!file)
        return;
    const bool elsewhere = index.data(FolderListRole::runningElsewhere).toBool();
    switch (action) {
    case FolderListView::Action::open:
        m_rowActions->onTap(*file, m_folderId);
        break;
    case FolderListView::Action::pause:
        if (!elsewhere)
            pause(file->id);
        break;
    case FolderListView::Action::resume:
    case FolderListView::Action::retry:
        if (!elsewhere)
            resume(*file);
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

void ExplorerPage::showFileMenu(int row, bool runningElsewhere, const QPoint &globalPosition)
{
    const std::optional<YdlFile> file = m_model->fileAt(row);
    if (!file)
        return;
    const qint64 id = file->id;
    QPointer<ExplorerPage> self(this);
    MenuDialog *menu = m_menuActions->handleShowMore(*file, globalPosition, [self, id] {
        if (self)
            self->m_menuActions->removeRecord(id);
    });
    // Another window runs it: deleting it here would take its download over.
    menu->deleteAction()->setEnabled(!runningElsewhere);
}

FolderMenuDialog *ExplorerPage::showFolderMenu(int index, const QPoint &globalPosition)
{
    const std::optional<YdlFolder> sub = m_model->folderAt(index);
    if (!sub)
        return nullptr;
    QPointer<ExplorerPage> self(this);
    auto *menu = new FolderMenuDialog(
        *sub,
        [self](const YdlFolder &folder) {
            if (self)
                runDetached(self->removeFolder(folder.id), QStringLiteral("delete folder"));
        },
        this);
    menu->offerNewEntriesCheck([self](const YdlFolder &folder) {
        if (self)
            runDetached(self->m_newEntries->run(folder), QStringLiteral("new playlist entries"));
    });
    menu->openAt(globalPosition);
    return menu;
}

QCoro::Task<void> ExplorerPage::removeFolder(qint64 id)
{
    QPointer<ExplorerPage> self(this);
    // Held here: the deletion may outlive this screen.
    const std::shared_ptr<LibraryStore> store = m_registry.get<LibraryStore>();
    const std::shared_ptr<DownloadManager> downloads = m_downloads;
    const std::shared_ptr<FileService> files = m_registry.get<FileService>();
    FolderRemoval removal(*store, *downloads, *files);
    QList<qint64> keptElsewhere;
    try {
        auto removing = removal.deleteFolder(id);
        keptElsewhere = co_await removing;
    } catch (const std::exception &error) {
        qWarning() << "Cannot delete folder" << id << ":" << error.what();
        if (self)
            InfoBar::display(self, l10n().error(), InfoBar::Severity::error, QString::fromUtf8(error.what()));
        co_return;
    }
    if (self && !keptElsewhere.isEmpty())
        InfoBar::display(self, l10n().error(), InfoBar::Severity::error,
                         l10n().downloadsKeptInAnotherProgram());
}

void ExplorerPage::pause(qint64 id)
{
    InfoBar::runOrShow(this, [&] { m_downloads->pause(id); });
}

void ExplorerPage::resume(const YdlFile &file)
{
    InfoBar::runOrShow(this, [&] { m_downloads->resume(file.id); });
}

QMessageBox *ExplorerPage::showFailureDetails(const YdlFile &file)
{
    QApplication::clipboard()->setText(file.error);
    auto *box = new QMessageBox(QMessageBox::NoIcon, l10n().details(), file.error, QMessageBox::NoButton, this);
    box->setObjectName(QStringLiteral("FailureDetails"));
    box->setInformativeText(l10n().copiedToClipboard());
    box->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
    box->addButton(l10n().ok(), QMessageBox::AcceptRole);
    box->setAttribute(Qt::WA_DeleteOnClose);
    box->open();
    return box;
}

void ExplorerPage::runFailureAction(const YdlFile &file, FailureAction action)
{
    switch (action) {
    case FailureAction::retry:
        resume(file);
        break;
    case FailureAction::retryLater:
        // Normally scheduled already; after a restart the row schedules it again.
        if (m_registry.contains<RateLimitRetry>() && !m_registry.get<RateLimitRetry>()->retryAt(file.id))
            m_registry.get<RateLimitRetry>()->onEnded(file.id);
        break;
    case FailureAction::signIn:
        Q_EMIT signInRequested();
        break;
    case FailureAction::chooseQuality:
        m_registry.get<DownloadProvider>()->setLinkText(file.url);
        m_bar->onShowFormatOptionFlyout();
        break;
    case FailureAction::updateYtDlp:
    case FailureAction::tryNightly:
        runDetached(updateThenRetry(file.id, action == FailureAction::tryNightly), QStringLiteral("Update yt-dlp"));
        break;
    case FailureAction::none:
        break;
    }
}

QCoro::Task<void> ExplorerPage::updateThenRetry(qint64 id, bool nightly)
{
    QPointer<ExplorerPage> self(this);
    if (nightly)
        FailureContext::chooseNightly(*m_registry.get<StorageService>());
    InfoBar::display(this, l10n().updatingYtDlp(), InfoBar::Severity::info);
    // Held here: the update may outlive this screen.
    const std::shared_ptr<ToolUpdateFlow> flow = m_registry.get<ToolUpdateFlow>();
    auto updating = ToolUpdateRun::run(*flow);
    const QString error = co_await updating;
    if (!self)
        co_return;
    if (!error.isEmpty()) {
        InfoBar::display(self, l10n().error(), InfoBar::Severity::error, error);
        co_return;
    }
    if (const std::optional<YdlFile> record = m_store.getFile(id))
        resume(*record);
}

void ExplorerPage::confirmRemove(int row)
{
    const std::optional<YdlFile> file = m_model->fileAt(row);
    if (!file)
        return;
    const qint64 id = file->id;
    auto *dialog = new DeleteDialog(
        l10n().deleteThisFile(),
        [this, id] {
            // The row may have moved while the dialog was open.
            const int current = m_model->rowOfFile(id);
            if (current >= 0)
                onRemoveFile(current);
        },
        this);
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    dialog->open();
}

void ExplorerPage::onRemoveFile(int index)
{
    qCDebug(lcWindow).noquote() << QStringLiteral("remove file: ") + QString::number(index);
    const std::optional<YdlFile> item = m_model->fileAt(index);
    if (!item)
        return;
    // The row goes when the store says the record went.
    m_menuActions->removeRecord(item->id);
}

// ---- navigation and folders ----

void ExplorerPage::handleAddFolder(const QString &name)
{
    const qint64 parentId = folder() ? m_folderId : 0;
    InfoBar::runOrShow(this, [&] { LibraryFolders(m_store).addFolder(name, parentId); });
}

void ExplorerPage::onShowCreateFolderFlyout()
{
    if (m_createFolderFlyout) {
        m_createFolderFlyout->close();
        return;
    }
    const auto shown = folder();
    auto *content = new CreateFolderFlyout(shown && shown->folderType() == YdlFolderType::playlists,
                                           m_folderNameText);
    auto *flyout = new Flyout(content, m_createFolder, Flyout::Placement::topCenter);
    connect(content, &CreateFolderFlyout::createRequested, this, [this, flyout](const QString &name, bool keepText) {
        handleAddFolder(name);
        m_folderNameText = keepText ? name : QString();
        flyout->close();
    });
    connect(content, &CreateFolderFlyout::cancelled, this, [this, flyout](const QString &text) {
        m_folderNameText = text;
        flyout->close();
    });
    // Escape or a click outside keeps what was typed for the next time.
    connect(flyout, &Flyout::closed, this, [this, content = QPointer<CreateFolderFlyout>(content)] {
        if (content && !content->isHandled())
            m_folderNameText = content->nameField()->text();
    });
    m_createFolderFlyout = flyout;
    flyout->open();
    content->nameField()->setFocus();
}

void ExplorerPage::setLoading(bool loading)
{
    m_isLoading = loading;
    m_overlay->setActive(loading);
}
