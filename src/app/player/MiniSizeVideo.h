// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QWidget>

class PlayerFileList;
class PlayerIconButton;
class QLabel;
class QPropertyAnimation;
class QVBoxLayout;
class Router;
class VideoFrame;
class VideoPlayerProvider;

// The mini player: a box at the bottom right over every page while a video plays outside
// its screen. The video with close and expand over it while the pointer is there, the
// title with "Playing list", and the folder's videos in a list that slides open (250 ms).
class MiniSizeVideo final : public QWidget
{
    Q_OBJECT
    Q_PROPERTY(int boxHeight READ boxHeight WRITE setBoxHeight)
public:
    static constexpr int boxWidth = 420;
    static constexpr int margin = 10;
    static constexpr int collapsedHeight = 302;
    static constexpr int videoHeight = 250;
    static constexpr int animationMs = 250;

    // `host` is the home window's frame; the box lays itself out inside it.
    MiniSizeVideo(VideoPlayerProvider &video, Router &router, QWidget *host);

    int boxHeight() const { return m_boxHeight; }
    void setBoxHeight(int height);
    // The list open: the host's height less 205.
    int expandedHeight() const;
    bool isListExpanded() const { return m_expanded; }
    void setListExpanded(bool expanded);
    bool isPointerOverVideo() const { return m_pointerOver; }

    VideoFrame *videoFrame() const { return m_frame; }
    PlayerIconButton *closeButton() const { return m_close; }
    PlayerIconButton *expandButton() const { return m_expand; }
    PlayerIconButton *listButton() const { return m_listButton; }
    QLabel *titleLabel() const { return m_title; }
    QLabel *subtitleLabel() const { return m_subtitle; }
    // The folder's videos; they follow the playlist and mark the video that plays.
    // Given once, after construction.
    void setList(PlayerFileList *list);
    PlayerFileList *list() const { return m_list; }
    // The language changed.
    void retranslate();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    void follow();
    void place();
    void showTitle();
    void showPlaylist();
    void markPlaying();
    void setPointerOver(bool over);

    VideoPlayerProvider &m_video;
    Router &m_router;
    QWidget *m_host;
    QVBoxLayout *m_column;
    VideoFrame *m_frame;
    PlayerIconButton *m_close;
    PlayerIconButton *m_expand;
    QLabel *m_title;
    QLabel *m_subtitle;
    PlayerIconButton *m_listButton;
    PlayerFileList *m_list = nullptr;
    QPropertyAnimation *m_animation;
    int m_boxHeight = collapsedHeight;
    bool m_expanded = false;
    bool m_pointerOver = false;
};
