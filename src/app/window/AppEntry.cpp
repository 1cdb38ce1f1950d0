// SPDX-License-Identifier: GPL-3.0-or-later
#include "window/AppEntry.h"

#include "LumoraVersion.h"
#include "base/HostServices.h"
#include "platform/TerminationSignals.h"
#include "registry/ServiceRegistry.h"
#include "startup/AppPaths.h"
#include "window/AfterFirstFrame.h"
#include "window/AppServices.h"
#include "window/LumoraApp.h"
#include "window/MyHomePage.h"
#include "window/PlaybackStartup.h"

#include <QApplication>
#include <QDebug>
#include <QMessageBox>
#include <QPointer>
#include <QWidget>

namespace {
ServiceRegistry *g_registry = nullptr;
LumoraApp *g_app = nullptr;
} // namespace

extern "C" LUMORA_APP_EXPORT int lumoraStart(QWidget *window, QObject *platformServices)
{
    QApplication::setApplicationName(QStringLiteral("Lumora Youtube Downloader"));
    QApplication::setApplicationVersion(QStringLiteral(LUMORA_VERSION));
    // Asked to end by the system (a log-out, a kill): the same orderly end as the tray's Exit.
    // Listening from the start: a request that comes early is handled once the window runs.
    auto *termination = new TerminationSignals(qApp);
    QObject::connect(termination, &TerminationSignals::received, qApp, [] {
        if (g_app)
            g_app->home().exitApplication();
        else
            QCoreApplication::quit();
    });
    // Lives as long as the application: every service of the run is in it.
    g_registry = new ServiceRegistry;
    try {
        AppPaths::initResourcePath();
        AppServices::start(*g_registry);
        g_registry->registerService(std::make_shared<HostServices>(platformServices));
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
    // The application ends when its window is destroyed; the runner ends with it.
    auto host = g_registry->get<HostServices>();
    g_app->home().setExitHandler([host, window = QPointer<QWidget>(window)] { host->destroyWindow(window); });
    // Links from the command line, and from later starts, go into the link field.
    host->connectLinks(&g_app->home());
    setUpMainWindow(window);
    AfterFirstFrame::run(window, [window = QPointer<QWidget>(window)] {
        try {
            PlaybackStartup::startMediaControls(*g_registry, window);
        } catch (const std::exception &error) {
            qWarning() << "The desktop's media controls could not start:" << error.what();
        }
    });
    return 0;
}
