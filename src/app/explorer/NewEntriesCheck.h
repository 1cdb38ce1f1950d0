// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "data/YdlFolder.h"
#include "explorer/DownloadBarParts.h"
#include "explorer/PlaylistEntryDelegate.h"

#include <QCoro/QCoroTask>
#include <QObject>
#include <QPointer>

class DownloadFlow;
class ListVideoInPlaylist;
class PlaylistFlow;
class QWidget;

// "Check for new entries" of a playlist's folder: lists the playlist again while the explorer
// is blocked (loadingChanged), then offers the entries the folder does not hold yet, all
// ticked, in the playlist dialog; "Download" puts the chosen ones into the folder in the
// playlist's order (PlaylistFlow::addNewEntries). No new entry, or a playlist that cannot be
// listed, is said in an info bar; nothing is changed then.
class NewEntriesCheck final : public QObject
{
    Q_OBJECT
public:
    // Each check lists the playlist with a flow of `newPlaylistFlow` on `downloads`.
    NewEntriesCheck(DownloadBarParts::PlaylistFlowMaker newPlaylistFlow, DownloadFlow &downloads, QWidget *screen);
    ~NewEntriesCheck() override;

    void setThumbnailSource(PlaylistEntryDelegate::ThumbnailSource source) { m_thumbnails = std::move(source); }
    // Completes when the dialog or the message is shown. One check at a time.
    QCoro::Task<void> run(YdlFolder folder);
    ListVideoInPlaylist *dialog() const { return m_dialog; }

Q_SIGNALS:
    void loadingChanged(bool loading);

private:
    void addChosen(qint64 folderId);

    DownloadBarParts::PlaylistFlowMaker m_newPlaylistFlow;
    DownloadFlow &m_downloads;
    QWidget *m_screen;
    PlaylistEntryDelegate::ThumbnailSource m_thumbnails;
    QPointer<PlaylistFlow> m_flow;
    QPointer<ListVideoInPlaylist> m_dialog;
};
