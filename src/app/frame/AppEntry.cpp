#include "frame/AppEntry.h"

#include "frame/LumoraApp.h"
#include "frame/TrayManagerService.h"
#include "player/PlaybackStartup.h"
#include "registry/ServiceRegistry.h"
#include "startup/AppPaths.h"
#include "startup/CoreStartup.h"

#include <QApplication>
#include <QDebug>
#include <QMessageBox>
#include <QWidget>

namespace {
ServiceRegistry *g_registry = nullptr;
LumoraApp *g_app = nullptr;
} // namespace

extern "C" LUMORA_APP_EXPORT int lumoraStart(QWidget *window)
{
    QApplication::setApplicationName(QStringLiteral("Lumora Youtube Downloader"));
    QApplication::setApplicationVersion(QStringLiteral(LUMORA_VERSION));
    // Lives as long as the application: every service of the run is in it.
    g_registry = new ServiceRegistry;
    try {
        AppPaths::initResourcePath();
        CoreStartup::start(*g_registry);
        g_registry->registerService(std::make_shared<TrayManagerService>());
    } catch (const std::exception &error) {
        QMessageBox::critical(window, QStringLiteral("Lumora"), QString::fromUtf8(error.what()));
        return 1;
    }
    try {
        PlaybackStartup::start(*g_registry);
    } catch (const std::exception &error) {
        // The window works without its players: rows then open nothing.
        qWarning() << "The players could not start:" << error.what();
    }
    g_app = new LumoraApp(*g_registry, window, qApp);
    PlaybackStartup::setRaiseWindow(*g_registry, window);
    setUpMainWindow(window);
    return 0;
}
