// SPDX-License-Identifier: GPL-3.0-or-later
#include "window/AppServices.h"

#include "base/DownloadProvider.h"
#include "base/HomeProvider.h"
#include "base/TrayManagerService.h"
#include "data/LibraryStore.h"
#include "registry/ServiceRegistry.h"
#include "startup/CoreStartup.h"

// The order matters: CoreStartup registers the LibraryStore that HomeProvider is built on, and the
// home state is initialised before it is registered.
void AppServices::start(ServiceRegistry &registry)
{
    CoreStartup::start(registry);
    auto home = std::make_shared<HomeProvider>(*registry.get<LibraryStore>());
    home->init();
    registry.registerService(home);
    registry.registerService(std::make_shared<TrayManagerService>());
    registry.registerService(std::make_shared<DownloadProvider>());
}
