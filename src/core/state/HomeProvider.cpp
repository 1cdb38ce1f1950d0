/*
 * Keeps the home screen's state, read from the library store. init seeds the root folders when the
 * store has none, then builds the sidebar, then asks the store to mark its files paused. The
 * seeding has to come first so that on a first run getSideBar already finds the new folders. The
 * setters each store one value and emit changed, so views read the state again after every call,
 * even when the value is the same.
 */
#include "state/HomeProvider.h"

#include "data/LibraryStore.h"

HomeProvider::HomeProvider(LibraryStore &store, QObject *parent) : QObject(parent), m_store(store) {}

void HomeProvider::init()
{
    createRootFolder();
    getSideBar();
    m_store.updateAllFileInDatabaseToPaused();
}

void HomeProvider::createRootFolder()
{
    // Seeding happens only when the store has no folder at all; any existing folder, even one that
    // is not a root, skips all six.
    if (!m_store.getAllFolders().isEmpty())
        return;
    // The order gives the fixed ids 1 to 6 that the rest of the program relies on.
    const struct
    {
        const char *name;
        const char *imageUrl;
        YdlFolderType type;
    } roots[] = {
        {"All", "assets/svg/ic_all.svg", YdlFolderType::all},
        {"Audio", "assets/svg/ic_audio.svg", YdlFolderType::audio},
        {"Video", "assets/svg/ic_video.svg", YdlFolderType::video},
        {"Playlist", "assets/svg/ic_playlist.svg", YdlFolderType::playlists},
        {"Collections", "assets/svg/ic_playlist.svg", YdlFolderType::collections},
        {"Download", "assets/svg/ic_download.svg", YdlFolderType::download},
    };
    for (const auto &root : roots) {
        // The folder type is stored as its integer value, and the name and image path are read as
        // Latin-1.
        YdlFolder folder(QString::fromLatin1(root.imageUrl), QString::fromLatin1(root.name), qint64(root.type));
        m_store.addFolder(folder);
    }
}

void HomeProvider::getSideBar()
{
    // Both are cleared first so that a repeated call rebuilds the sidebar instead of adding to it.
    m_rootFolders.clear();
    m_downloadFolder.reset();
    // Top-level folders are split: every non-download folder goes to the sidebar list, and only
    // the first download-type folder is kept; any later one is dropped.
    for (const YdlFolder &folder : m_store.foldersWithParent(0)) {
        if (folder.folderType() != YdlFolderType::download)
            m_rootFolders.append(folder);
        else if (!m_downloadFolder)
            m_downloadFolder = folder;
    }
    Q_EMIT changed();
}

void HomeProvider::onTopIndexChanged(std::optional<int> index)
{
    // An empty optional means no top index is set.
    m_topIndex = index;
    Q_EMIT changed();
}

void HomeProvider::setNeedUpdate(bool value)
{
    m_needUpdate = value;
    Q_EMIT changed();
}

void HomeProvider::setUpdateInfo(std::optional<UpdateInfo> info)
{
    m_updateInfo = std::move(info);
    Q_EMIT changed();
}
