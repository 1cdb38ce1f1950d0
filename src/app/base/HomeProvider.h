// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "data/UpdateInfo.h"
#include "data/YdlFolder.h"

#include <QList>
#include <QObject>
#include <optional>

class LibraryStore;

// State of the home shell: the root folders of the navigation pane, the selected entry and
// whether the tools must be fetched. Tells its listeners after every change.
class HomeProvider final : public QObject
{
    Q_OBJECT
public:
    explicit HomeProvider(LibraryStore &store, QObject *parent = nullptr);

    // Reads the pane's folders (the library comes with its root folders).
    void init();
    // Reads the folders without parent: the Download folder apart, the others in store order.
    void getSideBar();
    void onTopIndexChanged(std::optional<int> index);
    void setNeedUpdate(bool value);
    void setUpdateInfo(std::optional<UpdateInfo> info);

    const QList<YdlFolder> &rootFolders() const { return m_rootFolders; }
    const std::optional<YdlFolder> &downloadFolder() const { return m_downloadFolder; }
    std::optional<int> topIndex() const { return m_topIndex; }
    bool needUpdate() const { return m_needUpdate; }
    const std::optional<UpdateInfo> &updateInfo() const { return m_updateInfo; }

Q_SIGNALS:
    void changed();

private:
    LibraryStore &m_store;
    QList<YdlFolder> m_rootFolders;
    std::optional<YdlFolder> m_downloadFolder;
    std::optional<int> m_topIndex;
    bool m_needUpdate = false;
    std::optional<UpdateInfo> m_updateInfo;
};
