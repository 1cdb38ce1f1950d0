// SPDX-License-Identifier: GPL-3.0-or-later
#include "base/HomeProvider.h"

#include "data/LibraryStore.h"

// Keeps a reference to the store, which must outlive the provider.
HomeProvider::HomeProvider(LibraryStore &store, QObject *parent) : QObject(parent), m_store(store) {}

void HomeProvider::init()
{
    getSideBar();
}

// Rebuilds both lists from scratch on every call.
void HomeProvider::getSideBar()
{
    m_rootFolders.clear();
    m_downloadFolder.reset();
    // Folders with parent 0 go to the list in store order, except download-type ones. Only the
    // first download folder is kept and later ones are skipped; with none, downloadFolder stays
    // empty.
    for (const YdlFolder &folder : m_store.foldersWithParent(0)) {
        if (folder.folderType() != YdlFolderType::download)
            m_rootFolders.append(folder);
        else if (!m_downloadFolder)
            m_downloadFolder = folder;
    }
    Q_EMIT changed();
}

// An empty index clears the selection; changed is emitted even when the value is the same.
void HomeProvider::onTopIndexChanged(std::optional<int> index)
{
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
