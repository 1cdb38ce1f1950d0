// SPDX-License-Identifier: GPL-3.0-or-later
#include "explorer/DownloadBarParts.h"

#include "base/DownloadProvider.h"
#include "data/LibraryStore.h"
#include "data/StorageService.h"
#include "registry/ServiceRegistry.h"
#include "services/DownloadFlow.h"
#include "services/DownloadManager.h"
#include "services/PlaylistFlow.h"
#include "startup/CoreStartup.h"
#include "update/ToolLocator.h"

DownloadBarParts DownloadBarParts::fromServices(ServiceRegistry &registry)
{
    // Each service is dereferenced as returned by the registry; the flow created here has no
    // parent until DownloadBar takes it over.
    LibraryStore &store = *registry.get<LibraryStore>();
    ToolLocator &tools = *registry.get<ToolLocator>();
    DownloadProvider &provider = *registry.get<DownloadProvider>();
    StorageService &storage = *registry.get<StorageService>();
    DownloadManager &downloads = *registry.get<DownloadManager>();
    return DownloadBarParts{
        .flow = new DownloadFlow(registry),
        .newPlaylistFlow =
            [&store, &tools](DownloadFlow &flow, QObject *parent) {
                return new PlaylistFlow(store, flow, CoreStartup::currentToolPaths(tools), parent);
            },
        .provider = provider,
        .store = store,
        .storage = storage,
        .downloads = downloads,
    };
}
