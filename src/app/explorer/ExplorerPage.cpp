// SPDX-License-Identifier: GPL-3.0-or-later
#include "explorer/ExplorerPage.h"

#include "base/Localization.h"
#include "base/Router.h"
#include "data/LibraryStore.h"
#include "data/StorageService.h"
#include "explorer/CreateFolderFlyout.h"
#include "explorer/DownloadBar.h"
#include "explorer/ExplorerParts.h"
#include "explorer/ExplorerRowActions.h"
#include "explorer/FolderRowReader.h"
#include "explorer/ListTabBar.h"
#include "explorer/ListVideoInPlaylist.h"
#include "explorer/LoadingOverlay.h"
#include "explorer/NewEntriesCheck.h"
#include "explorer/SearchBar.h"
#include "model/DownloadStatus.h"
#include "player/FileRowActions.h"
#include "services/DownloadFlow.h"
#include "services/DownloadManager.h"
#include "services/FailureContext.h"
#include "services/FileService.h"
#include "services/FolderEntries.h"
#include "services/LibraryFolders.h"
#include "services/RateLimitRetry.h"
#include "update/ToolUpdateFlow.h"
#include "util/Detached.h"
#include "util/LogCategories.h"
#include "util/TextUtils.h"
#include "widgets/BaseSmartRefresher.h"
#include "widgets/FileMenuActions.h"
#include "widgets/Flyout.h"
#include "widgets/FolderListDelegate.h"
#include "widgets/FolderListModel.h"
#include "widgets/FolderMenuDialog.h"
#include "widgets/InfoBar.h"
#include "widgets/SvgIcon.h"
#include "widgets/ThumbnailCache.h"

#include <QApplication>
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
// How long the pull-to-refresh spinner stays before it is marked done; nothing is read during the
// wait.
constexpr int kRefreshWaitMs = 1000;
} // namespace

// Builds the screen from top to bottom: the download bar, the search bar, the header, and the list
// inside the pull-to-refresh wrapper. It then wires the library store, the download manager, the
// tool updater and the optional rate-limit retries straight to the model, so rows follow the
// library without this page reading them. Members of parts are moved out one by one, so each
// member is read only before its own move.
ExplorerPage::ExplorerPage(ExplorerParts parts, Router &router, qint64 folderId, QWidget *parent)
    : QWidget(parent), m_router(router), m_store(*parts.services.store),
      m_downloads(parts.services.downloads), m_files(parts.services.files), m_folderId(folderId),
      m_thumbnails(std::move(parts.thumbnails))
{
    setObjectName(QStringLiteral("ExplorerPage"));
    m_column = new QVBoxLayout(this);
    m_column->setContentsMargins(0, 0, 0, 0);
    m_column->setSpacing(0);

    // Copied before parts.bar is moved into the DownloadBar on the next line, because the
    // NewEntriesCheck built further down needs it too.
    const DownloadBarParts::PlaylistFlowMaker newPlaylistFlow = parts.bar.newPlaylistFlow;
    m_bar = new DownloadBar(std::move(parts.bar), this);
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
    // Parented to the view, so the delegate is deleted together with the list it paints.
    m_delegate = new FolderListDelegate(FolderListStyle::Form::full, 1.0, m_thumbnails.get(), m_list);
    m_list->setRowDelegate(m_delegate);
    m_list->setModel(m_model);
    m_refresher = new BaseSmartRefresher(m_list, this);
    m_column->addWidget(m_refresher, 1);
    // The reader asks these lambdas for the folder id and search text at each read, so a new
    // folder or new search text takes effect on the next read without rebuilding the reader. After
    // each read, rowsRead calls refresh, so the header count and the button follow the new rows.
    m_rows = new FolderRowReader(
        m_store, *m_model, m_list->viewport(), [this] { return m_folderId; }, [this] { return m_search->text(); },
        this);
    connect(m_rows, &FolderRowReader::rowsRead, this, &ExplorerPage::refresh);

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
    m_rowActions = new FileRowActions(std::move(parts.players), parts.services.storage, &router, this, this);
    m_menuActions = new FileMenuActions(m_store, m_files, m_downloads, this, this);

    // Each change of the search text reads the folder's rows again with the new filter.
    connect(m_search, &SearchBar::textChanged, m_rows, &FolderRowReader::readAll);
    connect(&m_store, &LibraryStore::filesChanged, this, &ExplorerPage::onFilesChanged);
    connect(&m_store, &LibraryStore::foldersChanged, this, &ExplorerPage::onFoldersChanged);
    connect(&m_store, &LibraryStore::changedElsewhere, this, [this] {
        // Another program wrote to the library: everything shown may have changed.
        m_rows->readAll();
        // readAll settles which rows the folder lists; refreshAll is the model's own update of the
        // rows it already holds, so both run.
        m_model->refreshAll();
    });
    // Live percentages between the stored steps; a download that ends here may be a success.
    connect(m_downloads.get(), &DownloadManager::progress, m_model, &FolderListModel::setProgress);
    connect(m_downloads.get(), &DownloadManager::ended, this, &ExplorerPage::onDownloadEnded);
    {
        // A weak pointer, so the model's callback never keeps the download manager alive; once the
        // manager is gone, every id counts as not owned elsewhere.
        std::weak_ptr<DownloadManager> downloads = m_downloads;
        m_model->setOwnedElsewhere([downloads](qint64 id) {
            const auto manager = downloads.lock();
            return manager && manager->isOwnedElsewhere(id);
        });
    }
    // The storage and tool services are captured here by copy, before parts.services is moved into
    // ExplorerRowActions further down, so the callback stays usable for as long as the model keeps
    // it.
    m_model->setFailureContext([storage = parts.services.storage, tools = parts.services.tools](const QString &link) {
        return FailureContext::read(*storage, tools->lastCheck(), link);
    });
    // A tool installed or checked changes what a failed row offers ("Update yt-dlp" no more).
    connect(parts.services.tools.get(), &ToolUpdateFlow::toolsChanged, m_model, &FolderListModel::refreshFailureActions);
    connect(parts.services.tools.get(), &ToolUpdateFlow::checked, m_model, &FolderListModel::refreshFailureActions);
    // Retries are optional: without them the model gets no retry times and no row refresh when a
    // retry is scheduled.
    if (parts.services.retries) {
        const std::weak_ptr<RateLimitRetry> retries = parts.services.retries;
        // No time is returned once the retry service is gone, the same answer as for an id with
        // nothing scheduled.
        m_model->setRetryTimes([retries](qint64 id) {
            const auto retry = retries.lock();
            return retry ? retry->retryAt(id) : std::nullopt;
        });
        // Only the affected row is refreshed, so a newly scheduled retry shows its time without
        // reading the folder again.
        connect(parts.services.retries.get(), &RateLimitRetry::scheduled, m_model,
                [model = m_model](qint64 id) { model->refreshFile(id); });
    }
    // Only the bars, header and button are brought in line here; the rows are not read again.
    connect(&m_store, &LibraryStore::settingDownloadChanged, this, [this] {
        refresh();
    });
    connect(m_list, &FolderListView::rowApproached, m_rowActions, &FileRowActions::onApproach);
    connect(m_bar, &DownloadBar::downloadQueued, this, &ExplorerPage::downloadFolderWanted);
    // Nothing on the screen can be used while a playlist is listed.
    connect(m_bar, &DownloadBar::loadingChanged, this, &ExplorerPage::setLoading);
    // The playlist dialog's pictures come from the rows' loader and repaint as they arrive.
    m_bar->setPlaylistThumbnails([thumbnails = std::weak_ptr<ThumbnailCache>(m_thumbnails)](
                                     const QString &url, const QSize &pixels) {
        // The lock fails when the cache is gone or the page was given none, and the picture is
        // then an empty pixmap.
        const auto cache = thumbnails.lock();
        return cache ? cache->thumbnail(url, pixels) : QPixmap();
    });
    // Built from the flow maker copied before the bar took its parts, together with the bar's own
    // flow.
    m_newEntries = new NewEntriesCheck(newPlaylistFlow, m_bar->flow(), this);
    // parts.services is moved here, which is why every capture of its members above comes first.
    // The folder id is passed as a lambda, so each action sees the folder shown at that moment.
    m_actions = new ExplorerRowActions(std::move(parts.services), m_router,
                                       {*m_model, *m_rowActions, *m_menuActions, *m_newEntries},
                                       [this] { return m_folderId; }, this);
    // Every click, button or menu request on a row goes through ExplorerRowActions, which tells
    // sub-folder rows from file rows.
    connect(m_list, &FolderListView::actionRequested, m_actions, &ExplorerRowActions::onRowAction);
    connect(m_actions, &ExplorerRowActions::signInRequested, this, &ExplorerPage::signInRequested);
    connect(m_actions, &ExplorerRowActions::qualityChoiceWanted, m_bar, &DownloadBar::onShowFormatOptionFlyout);
    // The bar and the new-entries check drive the same overlay through setLoading, so whichever
    // reports last decides whether it shows.
    connect(m_newEntries, &NewEntriesCheck::loadingChanged, this, &ExplorerPage::setLoading);
    m_newEntries->setThumbnailSource([thumbnails = std::weak_ptr<ThumbnailCache>(m_thumbnails)](
                                         const QString &url, const QSize &pixels) {
        const auto cache = thumbnails.lock();
        return cache ? cache->thumbnail(url, pixels) : QPixmap();
    });
    connect(m_thumbnails.get(), &ThumbnailCache::ready, this, [this] {
        // Any newly arrived picture repaints whichever of the two playlist dialogs exists; a null
        // dialog is skipped.
        for (ListVideoInPlaylist *dialog : {m_bar->playlistDialog(), m_newEntries->dialog()})
            if (dialog)
                dialog->view()->viewport()->update();
    });
    connect(m_header, &ListTabBar::backPressed, this, [this] { m_router.pop(); });
    connect(m_createFolder, &QToolButton::clicked, this, &ExplorerPage::onShowCreateFolderFlyout);
    // A pull that starts cancels a click the list still holds, so the drag does not also act on a
    // row.
    connect(m_refresher, &BaseSmartRefresher::pullStarted, m_list, &FolderListView::cancelPendingClick);
    connect(m_refresher, &BaseSmartRefresher::onRefresh, this, [this] {
        // Nothing to read: the list follows the library by itself.
        QTimer::singleShot(kRefreshWaitMs, m_refresher, &BaseSmartRefresher::refreshCompleted);
    });
    // Any change in the number of rows updates the header's count and the button through refresh.
    connect(m_model, &QAbstractItemModel::rowsInserted, this, &ExplorerPage::refresh);
    connect(m_model, &QAbstractItemModel::rowsRemoved, this, &ExplorerPage::refresh);
    connect(m_model, &QAbstractItemModel::modelReset, this, &ExplorerPage::refresh);
    // A finished file deleted outside the program shows as failed.
    connect(&m_downloadFolderWatcher, &QFileSystemWatcher::directoryChanged, m_model, &FolderListModel::recheckFiles);
    // watchDownloadFolder is called once here, so the folder is watched from the start.
    watchDownloadFolder();

    // Runs before any row is read, so the bars, header and button are already set for an empty
    // list.
    refresh();
    // The first screen of rows is read for the first frame and the whole list right after it,
    // so the window opens as fast with a hundred thousand records as with none.
    QTimer::singleShot(0, this, [this] { m_rows->readInSteps(isVisible()); });
}

ExplorerPage::~ExplorerPage()
{
    // The QPointer is null once the flyout is gone, so a flyout already destroyed is not deleted
    // twice; deleteLater lets one still handling an event finish first.
    if (m_createFolderFlyout)
        m_createFolderFlyout->deleteLater();
}

// The old paths are removed first, so at most one folder is watched, and a changed download folder
// is never watched beside the old one.
void ExplorerPage::watchDownloadFolder()
{
    const QString folder = m_files->baseDir();
    // The check avoids calling removePaths with an empty list on the first call.
    if (!m_downloadFolderWatcher.directories().isEmpty())
        m_downloadFolderWatcher.removePaths(m_downloadFolderWatcher.directories());
    // A folder that does not exist yet is not watched until this runs again.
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
    // A folder missing from the store counts as not a download folder.
    return shown && shown->folderType() == YdlFolderType::download;
}

bool ExplorerPage::needShowCreateFolder() const
{
    const auto shown = folder();
    if (!shown)
        return false;
    const YdlFolderType type = shown->folderType();
    // Only the default, playlists and collections kinds offer the button; a missing folder or any
    // other kind hides it.
    return type == YdlFolderType::defaultFolder || type == YdlFolderType::playlists ||
           type == YdlFolderType::collections;
}

// Builds the path by walking parentFolderId upward and prepending each name, so the top comes
// first. For a folder "Summer" (id 5) whose parent is root folder 1, it gives the root's localized
// name, then " / Summer". A parent missing from the store ends the walk with the names gathered so
// far.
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
        // A root folder ends the walk, so its parent id 0 is never looked up.
        if (current->parentFolderId == 0)
            break;
        current = m_store.getFolderById(current->parentFolderId);
    }
    return names.join(QStringLiteral(" / "));
}

// The flyout closes first, because handleAddFolder reads m_folderId when a name is submitted, and
// a name typed for the old folder would otherwise land in the new one. The rows are read once,
// explicitly, for the new folder with an empty search.
void ExplorerPage::setFolderId(qint64 folderId)
{
    qCDebug(lcWindow) << "explore page shows folder" << folderId;
    if (m_createFolderFlyout)
        m_createFolderFlyout->close();
    m_folderId = folderId;
    m_search->clearQuietly();
    m_rows->readAll();
    m_list->scrollToTop();
}

// Everything here is derived from the stored folder and the model's row count, so it can run any
// number of times. For a collection whose parent is folder 3, the header shows the path and is
// told it is inner; for a root collection, it gets an empty path. The download folder hides the
// search bar.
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
        // A playlists folder labels the button for playlists; the default and collections kinds
        // label it for collections.
        const QString label = shown->folderType() == YdlFolderType::playlists ? l10n().nameOfPlaylist()
                                                                              : l10n().nameOfCollection();
        m_createFolder->setToolTip(label);
        m_createFolder->setAccessibleName(label);
        placeCreateFolderButton();
        m_createFolder->raise();
    }
    // The overlay is raised last, so it stays above the floating button.
    m_overlay->raise();
}

void ExplorerPage::retranslate()
{
    m_search->retranslate();
    m_bar->retranslate();
    m_list->setAccessibleName(l10n().files());
    // refresh fetches the folder and button names again in the new language, and the viewport
    // update repaints the rows the delegate draws.
    refresh();
    m_list->viewport()->update();
}

void ExplorerPage::resizeEvent(QResizeEvent *event)
{
    // The base handler runs first; the button is then placed from the new size.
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
    // While a search is active, a new title or new metadata can make a record start or stop
    // matching, so it counts like a membership change. Without a search, such a change only
    // repaints its row. One read covers any number of changes.
    const bool membership = std::any_of(changes.cbegin(), changes.cend(), [searching](const FileChange &change) {
        return change.changesMembership() ||
               (searching && (change.fields & (FileField::title | FileField::metaData)));
    });
    if (membership)
        m_rows->readAll();
    // Records of kind changed still get their row refreshed, even after a full read; records of
    // other kinds are not refreshed here.
    for (const FileChange &change : changes)
        if (change.kind == ChangeKind::changed)
            m_model->refreshFile(change.id);
}

void ExplorerPage::onDownloadEnded(qint64 id)
{
    // The record is read again to tell a success from any other end; nothing shows if the record
    // is already gone or the page is hidden.
    const std::optional<YdlFile> record = m_store.getFile(id);
    if (record && record->status == valueOf(DownloadStatus::successful) && isVisible())
        InfoBar::display(this, l10n().downloadSuccessful());
}

void ExplorerPage::onFoldersChanged()
{
    // Sub-folders are rows of this list, so any folder change reads the rows again.
    m_rows->readAll();
}

// ---- rows ----

FolderMenuDialog *ExplorerPage::showFolderMenu(int index, const QPoint &globalPosition)
{
    return m_actions->showFolderMenu(index, globalPosition);
}

void ExplorerPage::onRemoveFile(int index)
{
    m_actions->removeFile(index);
}

// ---- navigation and folders ----

void ExplorerPage::handleAddFolder(const QString &name)
{
    // When the shown folder is gone from the store, the new folder goes to the top level, with
    // parent 0.
    const qint64 parentId = folder() ? m_folderId : 0;
    InfoBar::runOrShow(this, [&] { LibraryFolders(m_store).addFolder(name, parentId); });
}

void ExplorerPage::onShowCreateFolderFlyout()
{
    // A second click on the button closes an open flyout instead of opening another.
    if (m_createFolderFlyout) {
        m_createFolderFlyout->close();
        return;
    }
    const auto shown = folder();
    // The flyout starts with the text kept from the last time; the flag tells it whether a
    // playlist or a collection is being made.
    auto *content = new CreateFolderFlyout(shown && shown->folderType() == YdlFolderType::playlists,
                                           m_folderNameText);
    auto *flyout = new Flyout(content, m_createFolder, Flyout::Placement::topCenter);
    connect(content, &CreateFolderFlyout::createRequested, this, [this, flyout](const QString &name, bool keepText) {
        handleAddFolder(name);
        // keepText decides whether the next opening starts with this name or empty.
        m_folderNameText = keepText ? name : QString();
        flyout->close();
    });
    connect(content, &CreateFolderFlyout::cancelled, this, [this, flyout](const QString &text) {
        m_folderNameText = text;
        flyout->close();
    });
    // Escape or a click outside keeps what was typed for the next time.
    connect(flyout, &Flyout::closed, this, [this, content = QPointer<CreateFolderFlyout>(content)] {
        // Create and cancel already stored the text and marked the content handled, so only a
        // close by another way reads the field. The QPointer is null when the content is already
        // gone, and nothing is read then.
        if (content && !content->isHandled())
            m_folderNameText = content->nameField()->text();
    });
    // Kept so the button can toggle it, and so setFolderId and the destructor can close or delete
    // it.
    m_createFolderFlyout = flyout;
    flyout->open();
    content->nameField()->setFocus();
}

void ExplorerPage::setLoading(bool loading)
{
    // Stored for isLoading, because the overlay is not asked for its state.
    m_isLoading = loading;
    m_overlay->setActive(loading);
}
