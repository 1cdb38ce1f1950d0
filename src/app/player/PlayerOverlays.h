// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "player/PlayerParts.h"

#include <QObject>
#include <QPointer>

class AppTheme;
class CurrentTrack;
class FileRowActions;
class ListTrack;
class MiniSizeVideo;
class PlayerFileList;
class QWidget;
class Router;
struct RouteMatch;

// The players' places in the home window: the player bar in its slot under the page while a
// track is current, the playing list and the mini player over the pages, and the video
// screen for its route. Also what the home window asks of the players. Without players
// there is nothing to show and the calls do nothing.
class PlayerOverlays final : public QObject
{
    Q_OBJECT
public:
    PlayerOverlays(PlayerParts parts, Router &router, AppTheme &theme, QWidget *host, QWidget *playerBarSlot);

    bool hasVideoPlayer() const { return m_parts.video != nullptr; }
    // The page for "/ydl/video/:folderId/:fileId".
    QWidget *makeVideoScreen(const RouteMatch &route) const;

    // The window goes to the tray.
    void onHideToTray();
    // The update screen is about to cover everything.
    void onUpdateScreen();
    // The notification was clicked: a video on its full screen leaves it.
    void onNotificationClick();

    CurrentTrack *playerBar() const;
    ListTrack *playingList() const;
    MiniSizeVideo *miniPlayer() const;

private:
    void retranslate();
    void showPlayerBar();
    // A row of the playing list or of the mini player's list was tapped: it plays as a row
    // of the explorer would (audio in the music player, video in the mini player).
    void openRow(const PlayerFileList &list, int row, qint64 folderId);

    PlayerParts m_parts;
    Router &m_router;
    QWidget *m_slot;
    QPointer<CurrentTrack> m_bar;
    QPointer<ListTrack> m_list;
    QPointer<MiniSizeVideo> m_mini;
    FileRowActions *m_rowActions;
};
