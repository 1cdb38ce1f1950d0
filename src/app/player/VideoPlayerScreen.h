// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QWidget>

class Router;
class VideoPlayerView;
struct PlayerParts;

// The routed page "/ydl/video/:folderId/:fileId": the video player's view for the two ids.
class VideoPlayerScreen final : public QWidget
{
    Q_OBJECT
public:
    // `parts` has a video player.
    VideoPlayerScreen(const PlayerParts &parts, Router &router, qint64 folderId, qint64 fileId,
                      QWidget *parent = nullptr);

    qint64 folderId() const { return m_folderId; }
    qint64 fileId() const { return m_fileId; }
    VideoPlayerView *view() const { return m_view; }

private:
    qint64 m_folderId;
    qint64 m_fileId;
    VideoPlayerView *m_view;
};
