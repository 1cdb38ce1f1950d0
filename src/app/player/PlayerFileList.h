// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "data/YdlFile.h"
#include "widgets/FolderListView.h"

#include <QList>
#include <QWidget>
#include <memory>
#include <optional>

class FolderListDelegate;
class FolderListModel;
class LibraryStore;
class ThumbnailCache;
struct FileChange;

// A player's list of records (the playing list, the video screen's and the mini player's
// lists): the explorer's rows in their compact form at a scale, numbered, with playing bars on
// the record that plays. Records are read from the library as they are drawn and repaint when
// they change there. What is done on a row is the owner's business (`actionRequested`).
class PlayerFileList final : public QWidget
{
    Q_OBJECT
public:
    PlayerFileList(LibraryStore &store, std::shared_ptr<ThumbnailCache> thumbnails, qreal scale,
                   QWidget *parent = nullptr);

    // The rows, in this order.
    void setFiles(const QList<YdlFile> &files);
    // The record that plays (0: none), and whether it plays now (the bars move).
    void setPlaying(qint64 fileId, bool animated);
    // Tall enough for every row and without a scroll bar of its own, for a list inside an
    // outer scrolling column.
    void setFitsAllRows(bool fits);

    FolderListView *view() const { return m_view; }
    FolderListModel *model() const { return m_model; }
    FolderListDelegate *rowDelegate() const { return m_delegate; }
    int rowCount() const;
    // The record of a row as last read; none when the row is gone.
    std::optional<YdlFile> fileAt(int row) const;

Q_SIGNALS:
    // A row was tapped, its button pressed or its key used.
    void actionRequested(int row, FolderListView::Action action, const QPoint &globalPosition);

protected:
    void changeEvent(QEvent *event) override;

private:
    void onFilesChanged(const QList<FileChange> &changes);
    void fitRows();

    std::shared_ptr<ThumbnailCache> m_thumbnails;
    FolderListModel *m_model;
    FolderListView *m_view;
    FolderListDelegate *m_delegate;
    bool m_fitsAllRows = false;
};
