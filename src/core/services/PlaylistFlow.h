// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "data/YdlFile.h"
#include "model/PlaylistPage.h"
#include "model/ToolPaths.h"

#include <QCoro/QCoroTask>
#include <QList>
#include <QObject>
#include <QString>
#include <optional>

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
    // Link of the last listed playlist: its folder remembers it.
    const QString &playlistLink() const { return m_playlistLink; }

    // The first 50 entries; keeps the playlist's title. Throws PlaylistFetchError.
    QCoro::Task<PlaylistPage> fetchPlaylist(QString link);
    // The next page, from playlist position `start` on. Throws PlaylistFetchError.
    QCoro::Task<PlaylistPage> fetchMore(QString link, int start);
    // Every entry, page after page; keeps the playlist's title. Throws PlaylistFetchError.
    QCoro::Task<PlaylistPage> fetchWholePlaylist(QString link);
    // Stops a query under way (the window closes); its fetch fails.
    void cancel();

    // The new folder under the Playlist root for the last listed playlist, remembering its
    // link; returns its id.
    qint64 makePlaylistFolder();

    // The entries of the playlist that folder `folderId` remembers which the folder does not
    // hold yet, in playlist order (NewPlaylistEntries), read against the folder as it is when
    // the listing ends. Throws PlaylistFetchError, or std::invalid_argument for a folder that
    // is gone or remembers no playlist; nothing is changed either way.
    QCoro::Task<QList<VideoInfo>> newEntries(qint64 folderId);

    struct Added
    {
        QList<qint64> queued; // new records, in the order given
        QList<qint64> linked; // records the library held elsewhere, now listed in the folder too
        std::optional<qint64> folderId; // the playlist's folder the entries went to, if any
    };
    // Puts the chosen entries into folder `folderId`, in the order given, each media once: an
    // entry whose media the library holds elsewhere (a finished record whose file is on disk,
    // as the current options ask for) joins the folder without a second download; the others
    // become records in the folder and are queued.
    Added addNewEntries(qint64 folderId, const QList<VideoInfo> &chosen);

    // When `createSubFolder`, gathers the entries in the folder under the Playlist root that
    // remembers the last listed playlist, made now (even for an empty selection) if none does.
    // An entry listed twice counts once; an entry whose media the library holds (in that
    // folder or elsewhere, file on disk, as the current options ask for) is not downloaded
    // again (linked) and joins the folder. The others get one record each, from the
    // last chosen to the first, so the first chosen is the newest and shows on top, and are
    // queued in the order chosen (queued, in that order).
    Added onSelectedPlaylist(const QList<VideoInfo> &selection, bool createSubFolder);

private:
    // A finished record elsewhere in the library holding the entry's media, file on disk.
    std::optional<YdlFile> copyElsewhere(const VideoInfo &entry);
    QList<qint64> queueEntries(const QList<VideoInfo> &selection);
    // Each chosen media once: what the library holds joins the folder (if any), the rest is queued.
    Added gather(const QList<VideoInfo> &chosen, std::optional<qint64> folderId);

    LibraryStore &m_store;
    DownloadFlow &m_downloads;
    PlaylistFetcher *m_fetcher;
    QString m_playlistTitle;
    QString m_playlistLink;
};
