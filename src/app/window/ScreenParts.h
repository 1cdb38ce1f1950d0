// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "explorer/DownloadBarParts.h"
#include "explorer/ExplorerParts.h"
#include "pages/SettingsParts.h"
#include "player/PlayerParts.h"

#include <memory>

class HostServices;
class ServiceRegistry;
class ThumbnailCache;

// The one place where the window's screens get the application's services: each screen is
// given what it uses, whole, and looks nothing up itself. A service that is missing fails
// here, while the screen is being made, not later when a row is used.
namespace ScreenParts {
// The one thumbnail cache of the window, made on first use; every list paints from it. None
// without an HttpClient (rows then paint empty boxes).
std::shared_ptr<ThumbnailCache> thumbnails(ServiceRegistry &registry);
// The runner's services; without a runner (tests, the screenshot tool) a host that offers none.
std::shared_ptr<const HostServices> host(ServiceRegistry &registry);
// A new DownloadFlow, and playlist flows on the tools the locator finds when one is listed.
DownloadBarParts downloadBar(ServiceRegistry &registry);
ExplorerParts explorer(ServiceRegistry &registry);
PlayerParts players(ServiceRegistry &registry);
SettingsParts settings(ServiceRegistry &registry);
} // namespace ScreenParts
