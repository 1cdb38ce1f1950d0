// SPDX-License-Identifier: GPL-3.0-or-later
#include "services/PlaylistFlow.h"

#include "data/LibraryStore.h"
#include "services/DownloadFlow.h"
#include "shell/PlaylistFetcher.h"
#include "util/Detached.h"

#include <QDebug>

PlaylistFlow::PlaylistFlow(LibraryStore &store, DownloadFlow &downloads, ToolPaths tools, QObject *parent)
    : QObject(parent), m_store(store), m_downloads(downloads), m_fetcher(new PlaylistFetcher(std::move(tools), this))
{
}

PlaylistFlow::~PlaylistFlow() = default;

QCoro::Task<PlaylistPage> PlaylistFlow::fetchPlaylist(QString link)
{
    auto fetching = m_fetcher->fetchPlaylist(std::move(link), 1);
    PlaylistPage page = co_await fetching;
    m_playlistTitle = page.title;
    co_return page;
}

QCoro::Task<PlaylistPage> PlaylistFlow::fetchMore(QString link, int start)
{
    auto fetching = m_fetcher->fetchPlaylist(std::move(link), start);
    co_return co_await fetching;
}

void PlaylistFlow::cancel()
{
    m_fetcher->cancel();
}

QList<qint64> PlaylistFlow::onSelectedPlaylist(QList<VideoInfo> selection, bool createSubFolder)
{
    if (createSubFolder) {
        YdlFolder folder(QStringLiteral("assets/svg/ic_folder.svg"), m_playlistTitle,
                         qint64(YdlFolderType::defaultFolder));
        folder.parentFolderId = RootFolderId::playlist;
        m_store.addFolder(folder);
        for (VideoInfo &entry : selection)
            entry.targetFolderId = folder.id;
    }

    // Made from the last chosen to the first: the first chosen gets the highest id.
    QList<YdlFile> made;
    made.reserve(selection.size());
    std::exception_ptr failure;
    for (auto entry = selection.crbegin(); entry != selection.crend(); ++entry) {
        if (!entry->url || entry->url->isEmpty())
            continue;
        YdlFile record = m_downloads.intialVideoDetail(*entry->url);
        try {
            m_downloads.onAddListDownloadItem(record, entry->targetFolderId);
        } catch (const std::exception &error) {
            // The library refused a record: what was made still downloads, then the caller hears.
            qWarning() << "Cannot store a playlist entry:" << error.what();
            failure = std::current_exception();
            break;
        }
        made.append(record);
    }

    // Queued in the order chosen: the last made first.
    QList<qint64> ids;
    for (auto record = made.crbegin(); record != made.crend(); ++record) {
        runDetached(m_downloads.dowloadVideo(*record), QStringLiteral("Playlist download"));
        ids.append(record->id);
    }
    if (failure)
        std::rethrow_exception(failure);
    return ids;
}
