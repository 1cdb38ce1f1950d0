// SPDX-License-Identifier: GPL-3.0-or-later
#include "explorer/ListVideoInPlaylist.h"

#include "base/Localization.h"
#include "explorer/PlaylistEntryModel.h"
#include "shell/PlaylistFetcher.h"
#include "util/Detached.h"
#include "util/LogCategories.h"
#include "widgets/CustomTextButton.h"
#include "widgets/InfoBar.h"

#include <QCheckBox>
#include <QDebug>
#include <QHBoxLayout>
#include <QLabel>
#include <QListView>
#include <QPointer>
#include <QScrollBar>
#include <QVBoxLayout>

// The next fetch starts right after the first page. For example, a page starting at 1 with 50
// entries sets m_nextStart to 51.
ListVideoInPlaylist::ListVideoInPlaylist(const PlaylistPage &firstPage, OnSelected onSelected, LoadMore fetchPage,
                                         QWidget *parent)
    : ContentDialog(parent), m_onSelected(std::move(onSelected)), m_fetchPage(std::move(fetchPage)),
      m_model(new PlaylistEntryModel(this)), m_delegate(new PlaylistEntryDelegate(this)),
      m_nextStart(firstPage.start + int(firstPage.entries.size())),
      m_hasMore(firstPage.mayHaveMore(PlaylistFetcher::pageSize))
{
    setObjectName(QStringLiteral("ListVideoInPlaylist"));
    setMaximumSize(maxWidth, maxHeight);
    setAccessibleName(l10n().playlist());
    setAccessibleDescription(firstPage.title);
    setWindowTitle(l10n().playlist());

    // Header: the title at one end, "Select all" with its box at the other.
    auto *header = new QHBoxLayout;
    auto *title = new QLabel(l10n().playlist(), this);
    title->setObjectName(QStringLiteral("PlaylistDialogTitle"));
    QFont titleFont = title->font();
    titleFont.setPixelSize(20);
    titleFont.setWeight(QFont::DemiBold);
    title->setFont(titleFont);
    header->addWidget(title);
    header->addStretch(1);
    auto *selectAllText = new QLabel(l10n().selectAll(), this);
    header->addWidget(selectAllText);
    m_selectAll = new QCheckBox(this);
    m_selectAll->setObjectName(QStringLiteral("PlaylistSelectAll"));
    m_selectAll->setAccessibleName(l10n().selectAll());
    selectAllText->setBuddy(m_selectAll);
    header->addWidget(m_selectAll);
    body()->addLayout(header);

    // The playlist's own title, as yt-dlp gave it (plain text, never markup).
    auto *playlistName = new QLabel(this);
    playlistName->setObjectName(QStringLiteral("PlaylistName"));
    playlistName->setTextFormat(Qt::PlainText);
    // The title is cut to 320 pixels (maxWidth minus 48) and shown as plain text, so markup in a
    // playlist title is displayed as typed.
    playlistName->setText(playlistName->fontMetrics().elidedText(firstPage.title, Qt::ElideRight, maxWidth - 48));
    // The tooltip is escaped so that a title which looks like rich text still shows literally.
    playlistName->setToolTip(firstPage.title.toHtmlEscaped());
    playlistName->setForegroundRole(QPalette::PlaceholderText);
    playlistName->setVisible(!firstPage.title.isEmpty());
    body()->addWidget(playlistName);

    m_view = new QListView(this);
    m_view->setObjectName(QStringLiteral("PlaylistEntries"));
    m_view->setAccessibleName(l10n().playlist());
    m_view->setModel(m_model);
    m_view->setItemDelegate(m_delegate);
    m_view->setUniformItemSizes(true);
    // The view's own selection is off because the chosen entries are kept by the model
    // (toggleSelectAll, selection()), which the delegate draws.
    m_view->setSelectionMode(QAbstractItemView::NoSelection);
    m_view->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_view->setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
    m_view->setMouseTracking(true);
    m_view->setFrameShape(QFrame::NoFrame);
    m_view->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    body()->addWidget(m_view, 1);

    m_empty = new QLabel(l10n().playlistIsEmpty(), this);
    m_empty->setObjectName(QStringLiteral("PlaylistEmpty"));
    m_empty->setAlignment(Qt::AlignCenter);
    m_empty->setWordWrap(true);
    m_empty->setMinimumHeight(80);
    body()->addWidget(m_empty);

    m_loadMore = new CustomTextButton(l10n().loadMore(), this);
    m_loadMore->setObjectName(QStringLiteral("PlaylistLoadMore"));
    m_loadMore->setAccessibleName(l10n().loadMore());
    body()->addWidget(m_loadMore, 0, Qt::AlignHCenter);

    m_download = addButton(l10n().downloadAction(), true);
    m_download->setObjectName(QStringLiteral("PlaylistDownload"));
    m_download->setAccessibleName(l10n().downloadAction());
    m_cancel = addButton(l10n().cancel());
    m_cancel->setObjectName(QStringLiteral("PlaylistCancel"));
    m_cancel->setAccessibleName(l10n().cancel());

    // The first page's entries go in before any connection exists. The call to updateControls
    // after the connections then sets the initial state of the controls.
    m_model->appendEntries(firstPage.entries);

    connect(m_model, &PlaylistEntryModel::selectionChanged, this, &ListVideoInPlaylist::updateControls);
    connect(m_selectAll, &QCheckBox::clicked, this, [this] { m_model->toggleSelectAll(); });
    // The click does not wait for the fetch. loadMore runs on its own, and its m_loadingMore guard
    // turns away repeated clicks while a page is on its way.
    connect(m_loadMore, &CustomTextButton::clicked, this, [this] { runDetached(loadMore(), QStringLiteral("Playlist page")); });
    connect(m_download, &CustomTextButton::clicked, this, [this] {
        // Without a callback, Download still closes the dialog as accepted.
        if (m_onSelected)
            m_onSelected(m_model->selection());
        accept();
    });
    connect(m_cancel, &CustomTextButton::clicked, this, &ListVideoInPlaylist::reject);
    updateControls();
    m_view->setFocus();
}

void ListVideoInPlaylist::setThumbnailSource(PlaylistEntryDelegate::ThumbnailSource source)
{
    m_delegate->setThumbnailSource(std::move(source));
    m_view->viewport()->update();
}

void ListVideoInPlaylist::updateControls()
{
    const bool empty = m_model->rowCount() == 0;
    m_view->setVisible(!empty);
    m_empty->setVisible(empty);
    // "Select all" is enabled only when the model has something selectable, and checked only when
    // everything is selected.
    m_selectAll->setEnabled(m_model->selectableCount() > 0);
    m_selectAll->setChecked(m_model->allSelected());
    m_loadMore->setVisible(m_hasMore);
    m_loadMore->setEnabled(!m_loadingMore);
}

QCoro::Task<void> ListVideoInPlaylist::loadMore()
{
    // A second call during a fetch, a finished playlist, or a missing fetcher returns at once and
    // changes nothing.
    if (!m_hasMore || m_loadingMore || !m_fetchPage)
        co_return;
    // The dialog may be closed and deleted while the fetch is awaited. The QPointer is checked
    // after resuming, before any member is touched.
    QPointer<ListVideoInPlaylist> self(this);
    m_loadingMore = true;
    updateControls();
    // An empty optional after the try block marks a failure, whether the call threw or the awaited
    // task threw.
    std::optional<PlaylistPage> page;
    try {
        auto fetching = m_fetchPage(m_nextStart);
        page = co_await fetching;
    } catch (const std::exception &error) {
        qCDebug(lcWindow) << "Cannot list more of the playlist:" << error.what();
    }
    if (!self)
        co_return;
    // The loading flag is cleared on failure too. Since m_hasMore is unchanged, "Load more" comes
    // back enabled so the user can try again.
    m_loadingMore = false;
    if (!page) {
        InfoBar::display(this, l10n().error(), InfoBar::Severity::error, l10n().cantResloveMediaSource());
        updateControls();
        Q_EMIT loadMoreFailed();
        co_return;
    }
    // The row count before appending is the index of the first new row. For example, with 50 rows
    // shown, the first new entry lands at row 50 and is scrolled to the top.
    const int firstNew = m_model->rowCount();
    m_nextStart = page->start + int(page->entries.size());
    m_hasMore = page->mayHaveMore(PlaylistFetcher::pageSize);
    m_model->appendEntries(page->entries);
    updateControls();
    // An empty page adds no row to scroll to; whether more may follow is still taken from
    // mayHaveMore.
    if (!page->entries.isEmpty())
        m_view->scrollTo(m_model->index(firstNew), QAbstractItemView::PositionAtTop);
    Q_EMIT moreLoaded(int(page->entries.size()));
}

void ListVideoInPlaylist::showEvent(QShowEvent *event)
{
    // The size is set before the base class shows the dialog, so it appears at its final size.
    fitToWindow();
    ContentDialog::showEvent(event);
}

void ListVideoInPlaylist::fitToWindow()
{
    // Half the window's height, within the dialog's bounds; in a small window tall enough to
    // show several entries, never taller than the window.
    const QWidget *owner = parentWidget() ? parentWidget()->window() : nullptr;
    // A 1000-pixel window gives 500. A 600-pixel window gives 300, which is raised to 460. A
    // 400-pixel window gives 460, capped at the window's 400. Without a parent window the height
    // is 460.
    const int height = owner ? qMin(qBound(minHeight, owner->height() / 2, maxHeight), owner->height()) : minHeight;
    resize(maxWidth, height);
    // A fixed size keeps the dialog from being resized away from this height while it is open.
    setFixedSize(maxWidth, height);
}
