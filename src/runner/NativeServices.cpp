// SPDX-License-Identifier: GPL-3.0-or-later
#include "NativeServices.h"

#include "DBusNotifier.h"
#include "LumoraVersion.h"
#include "PlatformServiceRegistry.h"
#include "services/ClipboardService.h"
#include "services/InfoService.h"
#include "services/LinkOpenerService.h"
#include "services/PreferencesService.h"
#include "services/ScreenAwakeService.h"
#include "services/WindowAppearanceService.h"
#include "services/WindowManagerService.h"

#include <QCoreApplication>
#include <QDir>
#include <QGuiApplication>
#include <QLocale>
#include <QPalette>
#include <QScreen>
#include <QStandardPaths>
#include <QSysInfo>
#include <QSystemTrayIcon>
#include <QVariantList>

namespace {
// Each field is read from QSysInfo anew on every request; productName is the readable system name,
// productType and productVersion the bare identifier and its version.
QVariantMap deviceInformation()
{
    return {{QStringLiteral("productName"), QSysInfo::prettyProductName()},
            {QStringLiteral("productType"), QSysInfo::productType()},
            {QStringLiteral("productVersion"), QSysInfo::productVersion()},
            {QStringLiteral("kernelType"), QSysInfo::kernelType()},
            {QStringLiteral("kernelVersion"), QSysInfo::kernelVersion()},
            {QStringLiteral("cpuArchitecture"), QSysInfo::currentCpuArchitecture()},
            {QStringLiteral("hostName"), QSysInfo::machineHostName()}};
}

QVariantMap localeInformation()
{
    const QLocale system = QLocale::system();
    // language and territory are the codes Qt gives for the system locale, so an en_US system
    // yields name en_US, language en and territory US; uiLanguages lists the preferred interface
    // languages in order.
    return {{QStringLiteral("name"), system.name()},
            {QStringLiteral("language"), QLocale::languageToCode(system.language())},
            {QStringLiteral("territory"), QLocale::territoryToCode(system.territory())},
            {QStringLiteral("uiLanguages"), system.uiLanguages()}};
}

QVariantMap packageInformation()
{
    // programFolder is the folder holding the running executable, not the working folder.
    return {{QStringLiteral("appName"), QStringLiteral("Lumora Youtube Downloader")},
            {QStringLiteral("packageName"), QStringLiteral("lumora")},
            {QStringLiteral("version"), QStringLiteral(LUMORA_VERSION)},
            {QStringLiteral("programFolder"), QCoreApplication::applicationDirPath()}};
}

// writableLocation can return an empty string where Qt finds no such folder, so documents or
// downloads may be empty, and applicationSupport is then just /Lumora.
QVariantMap standardFolders()
{
    // The same application folder the application library records at start.
    return {{QStringLiteral("applicationSupport"),
             QString(QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation) + QStringLiteral("/Lumora"))},
            {QStringLiteral("documents"), QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation)},
            {QStringLiteral("downloads"), QStandardPaths::writableLocation(QStandardPaths::DownloadLocation)},
            {QStringLiteral("temporary"), QDir::tempPath()}};
}

QVariantMap displayInformation()
{
    // One map per screen in the order Qt lists them, and an empty list with no screens; geometry
    // is in device-independent pixels, so a 3840x2160 screen at ratio 2 reports 1920x1080.
    QVariantList screens;
    const auto all = QGuiApplication::screens();
    for (const QScreen *screen : all)
        screens.append(QVariantMap{{QStringLiteral("name"), screen->name()},
                                   {QStringLiteral("geometry"), screen->geometry()},
                                   {QStringLiteral("devicePixelRatio"), screen->devicePixelRatio()},
                                   {QStringLiteral("logicalDpi"), screen->logicalDotsPerInch()}});
    return {{QStringLiteral("screens"), screens}};
}

QVariantMap systemTheme()
{
    // Qt reports the desktop's colours through the platform palette.
    const QPalette palette = QGuiApplication::palette();
    // QColor lightness runs from 0 to 255, so a window colour of #303030 (lightness 48) counts as
    // dark and #f0f0f0 (240) does not; accentColor is the highlight colour as #rrggbb.
    return {{QStringLiteral("dark"), palette.color(QPalette::Window).lightness() < 128},
            {QStringLiteral("accentColor"), palette.color(QPalette::Highlight).name()}};
}

QVariantMap trayInformation()
{
    return {{QStringLiteral("available"), QSystemTrayIcon::isSystemTrayAvailable()},
            {QStringLiteral("supportsMessages"), QSystemTrayIcon::supportsMessages()}};
}

// Wraps a plain reader so each read() or value() calls it afresh; nothing is cached, and value()
// runs the whole reader to pick out one key.
InfoService *info(QVariantMap (*read)())
{
    return new InfoService([read] { return read(); });
}
} // namespace

// Each add hands the object to the registry; a name given twice keeps its first service and the
// second object is deleted.
void NativeServices::registerAll(PlatformServiceRegistry &registry, QWidget *window)
{
    // 1 to 21 in the order the application library expects them.
    registry.markAbsent(QStringLiteral("audio_player"),
                        QStringLiteral("the runner has no audio output of its own; the application library plays "
                                       "through libmpv"));
    registry.add(QStringLiteral("clipboard"), new ClipboardService);
    registry.add(QStringLiteral("device_info"), info(&deviceInformation));
    registry.add(QStringLiteral("locale"), info(&localeInformation));
    // The notifier stays in the unique_ptr until it proves available; release passes it to the
    // registry, otherwise it is destroyed when the if statement ends.
    if (auto notifier = std::make_unique<DBusNotifier>(); notifier->isAvailable())
        registry.add(QStringLiteral("notifications"), notifier.release());
    else
        registry.markAbsent(QStringLiteral("notifications"), QStringLiteral("no notification server on the session bus"));
    registry.add(QStringLiteral("window_appearance"), new WindowAppearanceService(window));
    // Loading libmpv here would map it and its dependencies for the whole run.
    registry.markLibraryOnly(QStringLiteral("video_engine_libraries"),
                             QStringLiteral("libmpv, loaded by the application library on the first play"));
    registry.markAbsent(QStringLiteral("video_output"),
                        QStringLiteral("the application library draws video itself through libmpv"));
    registry.markLibraryOnly(QStringLiteral("object_store_library"),
                             QStringLiteral("SQLite is linked into the application library; nothing to register"));
    registry.add(QStringLiteral("package_info"), info(&packageInformation));
    registry.add(QStringLiteral("standard_folders"), info(&standardFolders));
    registry.markAbsent(QStringLiteral("screen_brightness"),
                        QStringLiteral("this desktop offers no screen brightness control to programs"));
    // Screens are listed again on each read, so a monitor plugged in after the start is included.
    registry.add(QStringLiteral("display_info"), info(&displayInformation));
    registry.markAbsent(QStringLiteral("share"), QStringLiteral("this desktop has no system share service"));
    registry.add(QStringLiteral("preferences"), new PreferencesService);
    registry.add(QStringLiteral("system_theme"), info(&systemTheme));
    // A tray can appear after the start; the service tells whether there is one when asked.
    registry.add(QStringLiteral("tray"), info(&trayInformation));
    // link_opener and system_video_player are two separate objects of the same class, each a child
    // of the registry under its own name.
    registry.add(QStringLiteral("link_opener"), new LinkOpenerService);
    // The desktop's default video application plays a file.
    registry.add(QStringLiteral("system_video_player"), new LinkOpenerService);
    // Availability is checked once, here; a screen saver service that appears later leaves
    // keep_awake absent for the rest of the run.
    if (ScreenAwakeService::isAvailable())
        registry.add(QStringLiteral("keep_awake"), new ScreenAwakeService);
    else
        registry.markAbsent(QStringLiteral("keep_awake"), QStringLiteral("no screen saver service on the session bus"));
    // Registered last; MainWindow::awake fetches it by this name right after registerAll returns.
    registry.add(QStringLiteral("window_manager"), new WindowManagerService(window));
}
