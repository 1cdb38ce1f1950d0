#include "startup/CoreStartup.h"

#include "data/LibraryStore.h"
#include "data/StorageService.h"
#include "platform/FileRevealer.h"
#include "registry/ServiceRegistry.h"
#include "services/FileService.h"
#include "services/QueueDownloadServices.h"
#include "startup/AppPaths.h"
#include "net/HttpClient.h"
#include "state/DownloadProvider.h"
#include "state/HomeProvider.h"
#include "update/ToolLocator.h"
#include "update/ToolUpdateFlow.h"

void CoreStartup::start(ServiceRegistry &registry)
{
    if (!AppPaths::isInitialized())
        throw StartupError("The resource folder is not known");
    try {
        std::shared_ptr<LibraryStore> store = LibraryStore::create();
        registry.registerService(store);

        auto storage = registry.registerService(std::make_shared<StorageService>(AppPaths::resourceDirectory()));
        storage->init();

        registry.registerService(std::make_shared<FileService>(*storage, createFileRevealer()));
        registry.registerService(std::make_shared<QueueDownloadServices>(3));

        auto http = registry.registerService(std::make_shared<HttpClient>());
        auto locator = registry.registerService(std::make_shared<ToolLocator>(
            *storage, AppPaths::resourceDirectory() + QLatin1Char('/') + FileService::toolFolderName()));
        registry.registerService(
            std::make_shared<ToolUpdateFlow>(*http, *storage, *locator, AppPaths::resourceDirectory()));

        auto home = std::make_shared<HomeProvider>(*store);
        home->init();
        registry.registerService(home);
        registry.registerService(std::make_shared<DownloadProvider>(*storage));
    } catch (const StartupError &) {
        throw;
    } catch (const std::exception &error) {
        throw StartupError(error.what());
    }
}
