// SPDX-License-Identifier: GPL-3.0-or-later
#include "player/PlayerFileList.h"

#include "base/Localization.h"
#include "data/FileChange.h"
#include "data/LibraryStore.h"
#include "widgets/FolderListDelegate.h"
#include "widgets/FolderListModel.h"
#include "widgets/ThumbnailCache.h"

#include <QEvent>
#include <QVBoxLayout>

// The model, view and delegate are Qt children of this widget. The cache's shared pointer is held
// here because the delegate only gets the raw pointer, which must outlive it.
PlayerFileList::PlayerFileList(LibraryStore &store, std::shared_ptr<ThumbnailCache> thumbnails, qreal scale,
                               QWidget *parent)
    : QWidget(parent), m_thumbnails(std::move(thumbnails))
{
    setObjectName(QStringLiteral("PlayerFileList"));
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    m_model = new FolderListModel(store, this);
    m_view = new FolderListView(this);
    m_view->setObjectName(QStringLiteral("PlayerFileListView"));
    m_view->setAccessibleName(l10n().files());
    m_view->viewport()->setAutoFillBackground(false);
    m_view->setAutoFillBackground(false);
    // Rows are drawn in the compact form at the caller's scale; 0.8 is what the player overlays
    // pass.
    m_delegate = new FolderListDelegate(FolderListStyle::Form::compact, scale, m_thumbnails.get(), m_view);
    m_view->setRowDelegate(m_delegate);
    m_view->setModel(m_model);
    column->addWidget(m_view);
    // A panel gives the list what is left of it, down to nothing (the mini player collapsed).
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Ignored);
    m_view->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Ignored);

    // Clicks that land on no valid index are dropped; the owner only ever hears a row number.
    connect(m_view, &FolderListView::actionRequested, this,
            [this](const QModelIndex &index, FolderListView::Action action, const QPoint &globalPosition) {
                if (index.isValid())
                    Q_EMIT actionRequested(index.row(), action, globalPosition);
            });
    // Only entries of kind changed refresh a row here; other kinds of change are left to whoever
    // sets the rows.
    connect(&store, &LibraryStore::filesChanged, this, &PlayerFileList::onFilesChanged);
    // A change made by another process makes every row be read again.
    connect(&store, &LibraryStore::changedElsewhere, m_model, &FolderListModel::refreshAll);
    // These three connections keep the pinned height right whenever the row count changes.
    connect(m_model, &QAbstractItemModel::rowsInserted, this, &PlayerFileList::fitRows);
    connect(m_model, &QAbstractItemModel::rowsRemoved, this, &PlayerFileList::fitRows);
    connect(m_model, &QAbstractItemModel::modelReset, this, &PlayerFileList::fitRows);
}

// Only the ids reach the model, which reads each record from the store itself, so the YdlFile
// values passed in serve just for order. The second argument is passed empty.
void PlayerFileList::setFiles(const QList<YdlFile> &files)
{
    QList<qint64> ids;
    ids.reserve(files.size());
    for (const YdlFile &file : files)
        ids.append(file.id);
    m_model->setEntries(ids, {});
}

void PlayerFileList::setPlaying(qint64 fileId, bool animated)
{
    m_model->setPlaying(fileId, animated);
}

// With fits on, the scroll bar goes away, the vertical policy becomes Fixed and fitRows pins the
// height. With it off, the policy returns to Ignored and fitRows lifts the limits again.
void PlayerFileList::setFitsAllRows(bool fits)
{
    m_fitsAllRows = fits;
    m_view->setVerticalScrollBarPolicy(fits ? Qt::ScrollBarAlwaysOff : Qt::ScrollBarAsNeeded);
    const QSizePolicy::Policy vertical = fits ? QSizePolicy::Fixed : QSizePolicy::Ignored;
    setSizePolicy(QSizePolicy::Preferred, vertical);
    m_view->setSizePolicy(QSizePolicy::Preferred, vertical);
    fitRows();
}

int PlayerFileList::rowCount() const
{
    return m_model->rowCount();
}

std::optional<YdlFile> PlayerFileList::fileAt(int row) const
{
    return m_model->fileAt(row);
}

void PlayerFileList::onFilesChanged(const QList<FileChange> &changes)
{
    for (const FileChange &change : changes)
        if (change.kind == ChangeKind::changed)
            m_model->refreshFile(change.id);
}

// The first row's size hint is used for every row, so rows are taken to be of equal height. For
// example, 5 rows of 40 with a frame width of 1 give 5*40 + 2 = 202. An empty list shrinks to just
// the two frame edges.
void PlayerFileList::fitRows()
{
    if (!m_fitsAllRows) {
        m_view->setMinimumHeight(0);
        m_view->setMaximumHeight(QWIDGETSIZE_MAX);
        return;
    }
    const int rows = m_model->rowCount();
    const int rowHeight = rows > 0 ? m_view->sizeHintForRow(0) : 0;
    m_view->setFixedHeight(rows * rowHeight + 2 * m_view->frameWidth());
}

void PlayerFileList::changeEvent(QEvent *event)
{
    // Row heights follow the font.
    if (event->type() == QEvent::FontChange || event->type() == QEvent::StyleChange)
        fitRows();
    // The base handler still runs for every event, including those that refit.
    QWidget::changeEvent(event);
}
