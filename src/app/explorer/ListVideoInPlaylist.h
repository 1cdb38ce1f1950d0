// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "explorer/PlaylistEntryDelegate.h"
#include "model/PlaylistPage.h"
#include "widgets/ContentDialog.h"

#include <QCoro/QCoroTask>
#include <functional>

class CustomTextButton;
class PlaylistEntryModel;
class QCheckBox;
class QLabel;
class QListView;

// The entries of a playlist to choose from: "Select all" with its check box, the entries
// (a model and a view), "Load more" under them while the playlist has more, and "Download"
// and "Cancel". Download hands the chosen entries, in the order they were chosen, to the
// caller and closes; Cancel closes and makes nothing. A playlist without entries says so.
class ListVideoInPlaylist final : public ContentDialog
{
    Q_OBJECT
public:
    static constexpr int maxWidth = 368;
    static constexpr int maxHeight = 756;
    static constexpr int minHeight = 460;

    using OnSelected = std::function<void(QList<VideoInfo>)>;
    // Fetches the page from playlist position `start` on; throws on failure.
    using LoadMore = std::function<QCoro::Task<PlaylistPage>(int start)>;

    ListVideoInPlaylist(const PlaylistPage &firstPage, OnSelected onSelected, LoadMore fetchPage,
                        QWidget *parent = nullptr);

    void setThumbnailSource(PlaylistEntryDelegate::ThumbnailSource source);

    PlaylistEntryModel *model() const { return m_model; }
    QListView *view() const { return m_view; }
    QCheckBox *selectAllBox() const { return m_selectAll; }
    CustomTextButton *loadMoreButton() const { return m_loadMore; }
    CustomTextButton *downloadButton() const { return m_download; }
    CustomTextButton *cancelButton() const { return m_cancel; }
    QLabel *emptyLabel() const { return m_empty; }
    bool hasMore() const { return m_hasMore; }
    bool isLoadingMore() const { return m_loadingMore; }

    // Appends the next page; completes when it is shown (or its fetch failed).
    QCoro::Task<void> loadMore();

Q_SIGNALS:
    void moreLoaded(int count);
    void loadMoreFailed();

protected:
    void showEvent(QShowEvent *event) override;

private:
    void updateControls();
    void fitToWindow();

    OnSelected m_onSelected;
    LoadMore m_fetchPage;
    PlaylistEntryModel *m_model;
    PlaylistEntryDelegate *m_delegate;
    QListView *m_view;
    QCheckBox *m_selectAll;
    QLabel *m_empty;
    CustomTextButton *m_loadMore;
    CustomTextButton *m_download;
    CustomTextButton *m_cancel;
    int m_nextStart;
    bool m_hasMore;
    bool m_loadingMore = false;
};
