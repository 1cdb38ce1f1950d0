// SPDX-License-Identifier: GPL-3.0-or-later
#include "player/PlayerOverlays.h"

#include "base/AppTheme.h"
#include "base/Router.h"
#include "player/CurrentTrack.h"
#include "player/FileRowActions.h"
#include "player/ListTrack.h"
#include "player/MiniSizeVideo.h"
#include "player/MusicPlayerProvider.h"
#include "player/PlayerFileList.h"
#include "player/VideoPlayerProvider.h"
#include "player/VideoPlayerScreen.h"
#include "widgets/ThumbnailCache.h"

#include <QVBoxLayout>

// The row actions get both players, and either may be empty. They are parented to this object, so
// they live as long as the overlays.
PlayerOverlays::PlayerOverlays(PlayerParts parts, Router &router, AppTheme &theme, QWidget *host,
                               QWidget *playerBarSlot)
    : QObject(host), m_parts(std::move(parts)), m_router(router), m_slot(playerBarSlot),
      m_rowActions(new FileRowActions({m_parts.music, m_parts.video}, m_parts.storage, &router, host, this))
{
    // The player bar and the playing list exist only with a music player; otherwise m_bar and
    // m_list stay null.
    if (MusicPlayerProvider *music = m_parts.music.get()) {
        auto *slotLayout = new QVBoxLayout(m_slot);
        slotLayout->setContentsMargins(0, 0, 0, 0);
        m_bar = new CurrentTrack(*music, m_parts.thumbnails, m_slot);
        slotLayout->addWidget(m_bar);
        m_list = new ListTrack(*music, host);
        // The queue is made without a parent and handed to the list widget, at 0.8 of the
        // explorer's row scale.
        auto *queue = new PlayerFileList(*m_parts.store, m_parts.thumbnails, 0.8);
        m_list->setList(queue);
        // Only the open action is handled. The folder id is 0 when the music player has no
        // playlist folder.
        connect(queue, &PlayerFileList::actionRequested, this,
                [this, queue, music](int row, FolderListView::Action action) {
                    if (action == FolderListView::Action::open)
                        openRow(*queue, row, music->playListFolder() ? music->playListFolder()->id : 0);
                });
        // The bar's slot follows the current track. It is called once now so the slot starts in
        // the right state.
        connect(music, &MusicPlayback::currentFileChanged, this, &PlayerOverlays::showPlayerBar);
        showPlayerBar();
    }
    // Without a video player m_mini stays null and the mini player's list is never built.
    if (VideoPlayerProvider *video = m_parts.video.get()) {
        m_mini = new MiniSizeVideo(*video, router, host);
        auto *playlist = new PlayerFileList(*m_parts.store, m_parts.thumbnails, 0.8);
        m_mini->setList(playlist);
        connect(playlist, &PlayerFileList::actionRequested, this,
                [this, playlist, video](int row, FolderListView::Action action) {
                    if (action == FolderListView::Action::open)
                        openRow(*playlist, row, video->videoFolder() ? video->videoFolder()->id : 0);
                });
    }
    // After the new texts are in place.
    connect(&theme, &AppTheme::changed, this, &PlayerOverlays::retranslate, Qt::QueuedConnection);
}

CurrentTrack *PlayerOverlays::playerBar() const
{
    return m_bar;
}

ListTrack *PlayerOverlays::playingList() const
{
    return m_list;
}

MiniSizeVideo *PlayerOverlays::miniPlayer() const
{
    return m_mini;
}

// A row that no longer has a record does nothing.
void PlayerOverlays::openRow(const PlayerFileList &list, int row, qint64 folderId)
{
    if (const std::optional<YdlFile> file = list.fileAt(row))
        m_rowActions->onTap(*file, folderId);
}

void PlayerOverlays::showPlayerBar()
{
    // The slot is hidden when there is no music player or no current file.
    m_slot->setVisible(m_parts.music && m_parts.music->currentFile().has_value());
}

QWidget *PlayerOverlays::makeVideoScreen(const RouteMatch &route) const
{
    return new VideoPlayerScreen(m_parts, m_router, route.folderId, route.fileId);
}

void PlayerOverlays::onHideToTray()
{
    if (m_parts.video)
        m_parts.video->stopPlayingVideo();
}

// The track list is toggled only when it is shown, so after this call it is always closed.
void PlayerOverlays::onUpdateScreen()
{
    if (m_parts.video)
        m_parts.video->stopPlayingVideo();
    if (m_parts.music && m_parts.music->isShowTrackList())
        m_parts.music->toggleShowTrackList();
}

// Pops the route only when all of these hold: a video plays, it is not in the mini player, the
// router can go back, and the current location matches the video page. A location that
// Router::match does not recognise is taken as a default RouteMatch.
void PlayerOverlays::onNotificationClick()
{
    VideoPlayerProvider *video = m_parts.video.get();
    if (video && video->isPlayingVideo() && !video->isMiniSizePlayingVideo() && m_router.canPop()
        && Router::match(m_router.location()).value_or(RouteMatch{}).page == RouteMatch::Page::video)
        m_router.pop();
}

// The QPointer members are null for parts never built or already destroyed, so only existing
// widgets are retranslated.
void PlayerOverlays::retranslate()
{
    if (m_bar)
        m_bar->retranslate();
    if (m_list)
        m_list->retranslate();
    if (m_mini)
        m_mini->retranslate();
}
