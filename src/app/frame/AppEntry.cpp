#include "frame/AppEntry.h"

#include "frame/AppServices.h"
#include "frame/LumoraApp.h"
#include "frame/MyHomePage.h"
#include "platform/TerminationSignals.h"
#include "registry/ServiceRegistry.h"
#include "startup/AppPaths.h"

#include <QApplication>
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
        AppServices::start(*g_registry);
    } catch (const std::exception &error) {
        QMessageBox::critical(window, QStringLiteral("Lumora"), QString::fromUtf8(error.what()));
        return 1;
    }
    g_app = new LumoraApp(*g_registry, window, qApp);
    // Asked to end by the system (a log-out, a kill): the same orderly end as the tray's Exit.
    auto *termination = new TerminationSignals(g_app);
    QObject::connect(termination, &TerminationSignals::received, g_app, [] { g_app->home().exitApplication(); });
    setUpMainWindow(window);
    return 0;
}
