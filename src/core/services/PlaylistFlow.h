// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "model/PlaylistPage.h"
#include "model/ToolPaths.h"

#include <QCoro/QCoroTask>
#include <QList>
#include <QObject>
#include <QString>

class DownloadFlow;
class LibraryStore;
class PlaylistFetcher;

// From a playlist link to one download per chosen entry: lists the entries (a page of 50 at a
// time), then makes a record for each chosen entry, gathered in a new folder under the
// Playlist root when asked, and queues them. The window and the command line share it.
class PlaylistFlow final : public QObject
{
    Q_OBJECT
public:
    // `tools`: what the queries run (see PlaylistFetcher).
    PlaylistFlow(LibraryStore &store, DownloadFlow &downloads, ToolPaths tools, QObject *parent = nullptr);
    ~PlaylistFlow() override;

    // Title of the last listed playlist: the name of the folder a selection goes to.
    const QString &playlistTitle() const { return m_playlistTitle; }

    // The first 50 entries; keeps the playlist's title. Throws PlaylistFetchError.
    QCoro::Task<PlaylistPage> fetchPlaylist(QString link);
    // The next page, from playlist position `start` on. Throws PlaylistFetchError.
    QCoro::Task<PlaylistPage> fetchMore(QString link, int start);
    // Stops a query under way (the window closes); its fetch fails.
    void cancel();

    // Makes the playlist folder under the Playlist root when `createSubFolder` (even for an
    // empty selection), then one record per entry that has a link, from the last chosen to
    // the first, so the first chosen is the newest and shows on top; then queues them in the
    // order chosen. Returns the record ids in the order chosen.
    QList<qint64> onSelectedPlaylist(QList<VideoInfo> selection, bool createSubFolder);

private:
    LibraryStore &m_store;
    DownloadFlow &m_downloads;
    PlaylistFetcher *m_fetcher;
    QString m_playlistTitle;
};
