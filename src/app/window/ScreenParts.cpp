// SPDX-License-Identifier: GPL-3.0-or-later
#include "window/ScreenParts.h"

#include "base/DownloadProvider.h"
#include "base/HostServices.h"
#include "cookies/CookieSignIn.h"
#include "data/LibraryStore.h"
#include "data/StorageService.h"
#include "net/HttpClient.h"
#include "player/MusicPlayback.h"
#include "player/MusicPlayerProvider.h"
#include "player/VideoPlayback.h"
#include "player/VideoPlayerProvider.h"
#include "registry/ServiceRegistry.h"
#include "services/DownloadFlow.h"
#include "services/DownloadManager.h"
#include "services/FileService.h"
#include "services/PlaylistFlow.h"
#include "services/RateLimitRetry.h"
#include "startup/CoreStartup.h"
#include "update/ToolLocator.h"
#include "update/ToolUpdateFlow.h"
#include "widgets/ThumbnailCache.h"

namespace {
// Gives the registered service, or null when none is registered, so a missing optional service
// yields an empty pointer here instead of going through get().
template <typename Service>
std::shared_ptr<Service> optional(ServiceRegistry &registry)
{
    return registry.contains<Service>() ? registry.get<Service>() : nullptr;
}
} // namespace

// The first call that finds an HttpClient registers a cache, and every later call returns that
// same object. That is how the explorer and the players share one cache. Without an HttpClient
// nothing is registered and null comes back, so a cache is made only on a call made after an
// HttpClient exists.
std::shared_ptr<ThumbnailCache> ScreenParts::thumbnails(ServiceRegistry &registry)
{
    if (registry.contains<ThumbnailCache>())
        return registry.get<ThumbnailCache>();
    if (!registry.contains<HttpClient>())
        return nullptr;
    // The pointer registerService returns is handed back, so the caller gets the cache that was
    // just registered.
    return registry.registerService(
        std::make_shared<ThumbnailCache>(*registry.get<HttpClient>(), ThumbnailCache::defaultDiskFolder()));
}

// The fallback is never registered, so each call made without a runner gets a fresh HostServices.
std::shared_ptr<const HostServices> ScreenParts::host(ServiceRegistry &registry)
{
    if (registry.contains<HostServices>())
        return registry.get<HostServices>();
    return std::make_shared<HostServices>();
}

DownloadBarParts ScreenParts::downloadBar(ServiceRegistry &registry)
{
    // These references point at objects held by the registry. The playlist lambda below captures
    // store and tools by reference, so it must not be called after the registry is gone.
    LibraryStore &store = *registry.get<LibraryStore>();
    ToolLocator &tools = *registry.get<ToolLocator>();
    DownloadProvider &provider = *registry.get<DownloadProvider>();
    StorageService &storage = *registry.get<StorageService>();
    DownloadManager &downloads = *registry.get<DownloadManager>();
    // Made last: nothing after it can fail and leave it without an owner.
    return DownloadBarParts{
        .flow = new DownloadFlow(registry),
        .newPlaylistFlow =
            [&store, &tools](DownloadFlow &flow, QObject *parent) {
                // Tool paths are read each time a playlist flow is made, not once here, so a
                // playlist started after a tool update uses the new paths.
                return new PlaylistFlow(store, flow, CoreStartup::currentToolPaths(tools), parent);
            },
        .provider = provider,
        .store = store,
        .storage = storage,
        .downloads = downloads,
    };
}

// Required services go through get(). The rate-limit retry and the two players go through
// optional(), so their fields may be null.
ExplorerParts ScreenParts::explorer(ServiceRegistry &registry)
{
    ExplorerRowActions::Services services{
        .store = registry.get<LibraryStore>(),
        .downloads = registry.get<DownloadManager>(),
        .files = registry.get<FileService>(),
        .storage = registry.get<StorageService>(),
        .tools = registry.get<ToolUpdateFlow>(),
        .provider = registry.get<DownloadProvider>(),
        .retries = optional<RateLimitRetry>(registry),
    };
    // Either player may be null when its playback service is not registered.
    FileRowActions::Players players{optional<MusicPlayback>(registry), optional<VideoPlayback>(registry)};
    // May be null when no HttpClient is registered; the explorer gets it as it is.
    std::shared_ptr<ThumbnailCache> pictures = thumbnails(registry);
    // downloadBar() makes a new DownloadFlow, so each call to explorer() yields its own flow.
    return ExplorerParts{
        .bar = downloadBar(registry),
        .services = std::move(services),
        .players = std::move(players),
        .thumbnails = std::move(pictures),
    };
}

// The music and video providers may be null. The thumbnail cache is the same one the explorer
// gets.
PlayerParts ScreenParts::players(ServiceRegistry &registry)
{
    return PlayerParts{
        .music = optional<MusicPlayerProvider>(registry),
        .video = optional<VideoPlayerProvider>(registry),
        .store = registry.get<LibraryStore>(),
        .storage = registry.get<StorageService>(),
        .files = registry.get<FileService>(),
        .downloads = registry.get<DownloadManager>(),
        .thumbnails = thumbnails(registry),
    };
}

// Storage and sign-in are kept as shared pointers, while the other three are dereferenced at once.
// Those three must be registered before this is called.
SettingsParts ScreenParts::settings(ServiceRegistry &registry)
{
    return SettingsParts{
        .storage = registry.get<StorageService>(),
        .toolUpdates = *registry.get<ToolUpdateFlow>(),
        .files = *registry.get<FileService>(),
        .signIn = registry.get<CookieSignIn>(),
        .tools = *registry.get<ToolLocator>(),
    };
}
