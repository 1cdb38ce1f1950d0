// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "widgets/FolderListView.h"

#include <QWidget>
#include <functional>

class FileMenuActions;
class PlayerFileList;
class PlayerIconButton;
class QLabel;
class QScrollArea;
class QVBoxLayout;
class Router;
class VideoFrame;
class VideoPlayerProvider;
struct PlayerParts;

// The content of the video screen: a header (back, the logo, close), then one scrolling
// column: the video (65 % of the window's height, shrinking as the column scrolls up), the
// caption with the folder's name, and the folder's videos. Opening it plays the record with
// its folder as the playlist, or shows what plays already (ids 0, or the screen rebuilt in
// place).
class VideoPlayerView final : public QWidget
{
    Q_OBJECT
public:
    // `parts` has a video player.
    VideoPlayerView(const PlayerParts &parts, Router &router, qint64 fileId, qint64 folderId,
                    QWidget *parent = nullptr);
    ~VideoPlayerView() override;

    // A row was tapped: its video plays.
    void onTapItem(int index);
    // A row's delete button: the record (by the road every list takes), and the playlist anew.
    void handleRemove(int index);
    void onRemoveFile(int index);

    VideoFrame *videoFrame() const { return m_frame; }
    PlayerIconButton *backButton() const { return m_back; }
    PlayerIconButton *closeButton() const { return m_close; }
    QLabel *caption() const { return m_caption; }
    QScrollArea *scrollArea() const { return m_scroll; }
    // The folder's videos.
    PlayerFileList *list() const { return m_list; }
    FileMenuActions *menuActions() const { return m_menuActions; }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void changeEvent(QEvent *event) override;

private:
    void back();
    void close();
    void showCaption();
    void collapse();
    void showPlaylist();
    void markPlaying();
    void onRowAction(int row, FolderListView::Action action, const QPoint &globalPosition);
    // Removes the record once the user agreed, wherever its row is by then.
    std::function<void()> removal(qint64 fileId);

    Router &m_router;
    VideoPlayerProvider &m_video;
    PlayerIconButton *m_back;
    PlayerIconButton *m_close;
    QLabel *m_logoText;
    QScrollArea *m_scroll;
    QVBoxLayout *m_column;
    QWidget *m_spacer;
    VideoFrame *m_frame;
    QLabel *m_caption;
    PlayerFileList *m_list;
    FileMenuActions *m_menuActions;
};
