// SPDX-License-Identifier: GPL-3.0-or-later
#include "services/PlaylistFlow.h"

#include "data/LibraryCopies.h"
#include "data/LibraryStore.h"
#include "services/DownloadFlow.h"
#include "services/NewPlaylistEntries.h"
#include "shell/PlaylistFetcher.h"
#include "util/Detached.h"

#include <QDebug>
#include <QSet>

PlaylistFlow::PlaylistFlow(LibraryStore &store, DownloadFlow &downloads, ToolPaths tools, QObject *parent)
    : QObject(parent), m_store(store), m_downloads(downloads), m_fetcher(new PlaylistFetcher(std::move(tools), this))
{
}

PlaylistFlow::~PlaylistFlow() = default;

QCoro::Task<PlaylistPage> PlaylistFlow::fetchPlaylist(QString link)
{
    // Starts at playlist position 1; the fetcher reads one page from there.
    auto fetching = m_fetcher->fetchPlaylist(link, 1);
    PlaylistPage page = co_await fetching;
    // Title and link are updated only after a successful fetch; a thrown PlaylistFetchError keeps
    // the previous playlist's values.
    m_playlistTitle = page.title;
    m_playlistLink = link;
    co_return page;
}

QCoro::Task<PlaylistPage> PlaylistFlow::fetchWholePlaylist(QString link)
{
    // The first page goes through fetchPlaylist so that title and link are remembered, just as for
    // a single page.
    auto first = fetchPlaylist(link);
    PlaylistPage whole = co_await first;
    PlaylistPage page = whole;
    // Fetching continues while the last page was non-empty and mayHaveMore(pageSize) allows it;
    // each start is whole.start plus the entries gathered so far, so start 1 with 50 entries asks
    // from 51.
    while (!page.entries.isEmpty() && page.mayHaveMore(PlaylistFetcher::pageSize)) {
        auto next = m_fetcher->fetchPlaylist(link, whole.start + int(whole.entries.size()));
        page = co_await next;
        whole.entries.append(page.entries);
    }
    // playlistCount is overwritten with the number of entries actually gathered.
    whole.playlistCount = whole.entries.size();
    co_return whole;
}

QCoro::Task<PlaylistPage> PlaylistFlow::fetchMore(QString link, int start)
{
    // Unlike fetchPlaylist, this leaves the remembered title and link untouched.
    auto fetching = m_fetcher->fetchPlaylist(std::move(link), start);
    co_return co_await fetching;
}

void PlaylistFlow::cancel()
{
    m_fetcher->cancel();
}

qint64 PlaylistFlow::makePlaylistFolder()
{
    // The folder takes the last listed title and remembers its link, which folderOfPlaylist and
    // newEntries later look up.
    YdlFolder folder(QString::fromLatin1(YdlFolder::defaultIcon), m_playlistTitle, qint64(YdlFolderType::defaultFolder));
    folder.parentFolderId = RootFolderId::playlist;
    folder.playlistUrl = m_playlistLink;
    m_store.addFolder(folder);
    return folder.id;
}

QCoro::Task<QList<VideoInfo>> PlaylistFlow::newEntries(qint64 folderId)
{
    const std::optional<YdlFolder> folder = m_store.getFolderById(folderId);
    // This check comes before any fetch, so an unknown folder or one without a playlist fails
    // without a query.
    if (!folder || folder->playlistUrl.isEmpty())
        throw std::invalid_argument("Folder " + std::to_string(folderId) + " remembers no playlist");
    auto listing = fetchWholePlaylist(folder->playlistUrl);
    const PlaylistPage playlist = co_await listing;
    // Read after the listing: what another program added to the folder meanwhile counts.
    const QList<YdlFile> held = m_store.getAllFileInParentFolder(folderId);
    QList<VideoInfo> fresh;
    // positions returns indices into playlist.entries, so the fresh entries are copied in playlist
    // order.
    for (qsizetype position : NewPlaylistEntries::positions(playlist.entries, held))
        fresh.append(playlist.entries.at(position));
    co_return fresh;
}

std::optional<YdlFile> PlaylistFlow::copyElsewhere(const VideoInfo &entry)
{
    const NewPlaylistEntries::EntryKey key = NewPlaylistEntries::keyOf(entry);
    MediaSummary media;
    media.extractor = key.extractor;
    media.mediaId = key.mediaId;
    // An entry without an extractor and id is looked up as generic media, keyed by its cleaned
    // link.
    if (media.mediaId.isEmpty()) {
        // A linked entry of a feed or page: a generic record knows its media by that link.
        media.extractor = QStringLiteral("generic");
        media.mediaId = key.cleanLink;
    }
    // Copies are matched against the options a new download would be queued with now.
    const SettingDownloadMapper wanted = m_downloads.queuedOptions();
    // Looks first by media identity, then by the entry's raw url.
    if (std::optional<YdlFile> copy = LibraryCopies::ofMedia(m_store, media, 0, wanted))
        return copy;
    return LibraryCopies::ofLink(m_store, entry.url.value_or(QString()), wanted);
}

PlaylistFlow::Added PlaylistFlow::addNewEntries(qint64 folderId, const QList<VideoInfo> &chosen)
{
    // A vanished folder throws before anything is linked or queued.
    if (!m_store.getFolderById(folderId))
        throw std::invalid_argument("Folder " + std::to_string(folderId) + " is gone");
    return gather(chosen, folderId);
}

PlaylistFlow::Added PlaylistFlow::onSelectedPlaylist(const QList<VideoInfo> &selection, bool createSubFolder)
{
    std::optional<qint64> folderId;
    if (createSubFolder) {
        // A folder that already remembers the same link is reused, so choosing from the same
        // playlist again makes no second folder.
        const std::optional<YdlFolder> folder = m_store.folderOfPlaylist(m_playlistLink);
        folderId = folder ? folder->id : makePlaylistFolder();
    }
    return gather(selection, folderId);
}

PlaylistFlow::Added PlaylistFlow::gather(const QList<VideoInfo> &chosen, std::optional<qint64> folderId)
{
    Added added;
    added.folderId = folderId;
    QList<VideoInfo> toDownload;
    QSet<QString> seen;
    // The entry is taken by value because targetFolderId is set on this copy below.
    for (VideoInfo entry : chosen) {
        if (!entry.url || entry.url->isEmpty())
            continue;
        // An entry listed twice is one media: downloaded once.
        const QString media = NewPlaylistEntries::identity(NewPlaylistEntries::keyOf(entry));
        if (seen.contains(media))
            continue;
        seen.insert(media);
        // The folder's own copies are found too; listing one there again changes nothing.
        if (std::optional<YdlFile> copy = copyElsewhere(entry)) {
            // Without a folder, a copy that is found is only reported in linked and is placed
            // nowhere.
            if (folderId)
                m_store.addFile(*copy, {*folderId});
            added.linked.append(copy->id);
            continue;
        }
        // queueEntries passes targetFolderId on when it stores each new record.
        entry.targetFolderId = folderId;
        toDownload.append(entry);
    }
    added.queued = queueEntries(toDownload);
    return added;
}

QList<qint64> PlaylistFlow::queueEntries(const QList<VideoInfo> &selection)
{
    // Made from the last chosen to the first: the first chosen gets the highest id.
    QList<YdlFile> made;
    made.reserve(selection.size());
    std::exception_ptr failure;
    // Walks the selection backwards so that the first chosen entry is stored last.
    for (auto entry = selection.crbegin(); entry != selection.crend(); ++entry) {
        if (!entry->url || entry->url->isEmpty())
            continue;
        YdlFile record = m_downloads.newRecordFor(*entry->url);
        try {
            // Stores the record, into its target folder when it has one; a throw stops any further
            // records from being made.
            m_downloads.onAddListDownloadItem(record, entry->targetFolderId);
        } catch (const std::exception &error) {
            // The library refused a record: what was made still downloads, then the caller hears.
            qWarning() << "Cannot store a playlist entry:" << error.what();
            failure = std::current_exception();
            // Stopping here leaves every remaining, earlier-chosen entry without a record.
            break;
        }
        made.append(record);
    }

    // Queued in the order chosen: the last made first.
    QList<qint64> ids;
    // Reversing made restores the chosen order: chosen A, B, C are made C, B, A, then queued A, B,
    // C, and their ids are returned in that order.
    for (auto record = made.crbegin(); record != made.crend(); ++record) {
        // Each download runs detached; this method does not wait for any of them.
        runDetached(m_downloads.downloadRecord(*record), QStringLiteral("Playlist download"));
        ids.append(record->id);
    }
    if (failure)
        std::rethrow_exception(failure);
    return ids;
}
