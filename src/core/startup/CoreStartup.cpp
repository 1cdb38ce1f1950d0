// SPDX-License-Identifier: GPL-3.0-or-later
#include "startup/CoreStartup.h"

#include "cookies/CookieSettings.h"
#include "cookies/CookieSignIn.h"
#include "data/LibraryStore.h"
#include "data/StorageService.h"
#include "net/HttpClient.h"
#include "platform/FileRevealer.h"
#include "platform/OpenFileLimit.h"
#include "registry/ServiceRegistry.h"
#include "services/DownloadManager.h"
#include "services/FileService.h"
#include "services/RateLimitRetry.h"
#include "services/SponsorBlockSettings.h"
#include "startup/AppPaths.h"
#include "update/OutOfDateCheck.h"
#include "update/ToolLocator.h"
#include "update/ToolSettings.h"
#include "update/ToolUpdateFlow.h"
#include "util/Detached.h"
#include "util/ErrorLog.h"

#include <QFileInfo>

ToolPaths CoreStartup::currentToolPaths(const ToolLocator &locator)
{
    ToolPaths paths = locator.toolPaths();
    paths.cookies = CookieSettings(locator.storage()).choice();
    paths.sponsorBlockApi = SponsorBlockSettings(locator.storage()).api();
    return paths;
}

namespace {
// Holds the flow only while starting the check: the check must not keep it, nor the services
// under it, past the program's end. The flow's steps look whether it is still there after
// every wait, and the HTTP client ends the requests still open when it goes.
QCoro::Task<void> checkTools(std::weak_ptr<ToolUpdateFlow> flow)
{
    std::optional<QCoro::Task<ToolCheck>> checking;
    if (const auto tools = flow.lock())
        checking = tools->check();
    if (checking)
        co_await *checking;
}

void followUpFailures(ServiceRegistry &registry, const QString &resources, const std::shared_ptr<LibraryStore> &store,
                      const std::shared_ptr<DownloadManager> &downloads, const std::shared_ptr<ToolUpdateFlow> &flow)
{
    std::weak_ptr<DownloadManager> manager = downloads;
    auto retry = registry.registerService(std::make_shared<RateLimitRetry>(*store, [manager](qint64 id) {
        const auto owner = manager.lock();
        return owner && owner->resume(id);
    }));
    std::weak_ptr<StorageService> settings = registry.get<StorageService>();
    auto outOfDate = std::make_shared<OutOfDateCheck>(resources, [tools = std::weak_ptr<ToolUpdateFlow>(flow), settings] {
        // A user who turned automatic tool updates off checks by hand only.
        const auto storage = settings.lock();
        if (!storage || !ToolSettings(*storage).autoUpdateTools())
            return false;
        runDetached(checkTools(tools), QStringLiteral("Tool check after an out-of-date failure"));
        return true;
    });
    std::weak_ptr<LibraryStore> library = store;
    QObject::connect(downloads.get(), &DownloadManager::ended, retry.get(), [retry = retry.get(), outOfDate, library](qint64 id) {
        retry->onEnded(id);
        const auto records = library.lock();
        try {
            if (const std::optional<YdlFile> record = records ? records->getFile(id) : std::nullopt;
                record && record->status == valueOf(DownloadStatus::failed))
                outOfDate->onFailure(record->error);
        } catch (const std::exception &error) {
            qWarning() << "After download" << id << "failed:" << error.what();
        }
    });
}
} // namespace

void CoreStartup::start(ServiceRegistry &registry, Options options)
{
    if (!AppPaths::isInitialized())
        throw StartupError("The resource folder is not known");
    const QString resources = AppPaths::resourceDirectory();
    // Each queued download keeps its lock open: a large batch must not run out of descriptors.
    OpenFileLimit::raiseToMaximum();
    try {
        setErrorLogDirectory(resources);
        std::shared_ptr<LibraryStore> store = LibraryStore::create(resources);
        registry.registerService(store);

        auto storage = registry.registerService(std::make_shared<StorageService>(resources));
        storage->init();

        auto files = registry.registerService(std::make_shared<FileService>(
            storage->pathDonwload(), AppPaths::documentsDirectory(), resources, createFileRevealer()));
        // The download folder follows its setting, whoever changes it (the settings page, another
        // process).
        QObject::connect(storage.get(), &StorageService::valueChanged, files.get(),
                         [files = files.get(), storage = storage.get()](const QString &key) {
                             if (key == QLatin1String(SettingsKey::pathDonwload))
                                 files->init(storage->pathDonwload());
                         });
        auto http = registry.registerService(std::make_shared<HttpClient>());
        auto locator = registry.registerService(
            std::make_shared<ToolLocator>(*storage, resources + QLatin1Char('/') + FileService::toolFolderName()));
        auto flow = registry.registerService(std::make_shared<ToolUpdateFlow>(*http, *storage, *locator));

        // Locks of running downloads and the imported cookies live beside the library, which
        // every process shares.
        const QString libraryFolder = QFileInfo(store->databasePath()).absolutePath();
        auto signIn = registry.registerService(std::make_shared<CookieSignIn>(*storage, libraryFolder));
        const QString locks = libraryFolder + QStringLiteral("/running");
        auto downloads = registry.registerService(std::make_shared<DownloadManager>(
            *store, [locator] { return currentToolPaths(*locator); }, [files] { return files->usableBaseDir(); }, locks));
        if (options.pauseInterrupted) {
            signIn->removeOrphanedCopy();
            downloads->pauseAbandoned();
            downloads->watchAbandoned();
        }
        if (options.followUpFailures)
            followUpFailures(registry, resources, store, downloads, flow);
    } catch (const StartupError &) {
        throw;
    } catch (const std::exception &error) {
        throw StartupError(error.what());
    }
}
