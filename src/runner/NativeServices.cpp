// SPDX-License-Identifier: GPL-3.0-or-later
#include "NativeServices.h"

#include "PlatformServiceRegistry.h"
#include "services/LinkOpenerService.h"
#include "services/ScreenAwakeService.h"
#include "services/WindowManagerService.h"

void NativeServices::registerAll(PlatformServiceRegistry &registry, QWidget *window)
{
    // Only what the application library asks the runner for: everything else (clipboard,
    // tray, notifications, settings, theme) it does in its own process through Qt.
    registry.add(QStringLiteral("link_opener"), new LinkOpenerService);
    // Playing video keeps the screen from blanking: libmpv draws into our view and leaves
    // that to the program that embeds it.
    if (ScreenAwakeService::isAvailable())
        registry.add(QStringLiteral("keep_awake"), new ScreenAwakeService);
    else
        registry.markAbsent(QStringLiteral("keep_awake"), QStringLiteral("no screen saver service on the session bus"));
    registry.add(QStringLiteral("window_manager"), new WindowManagerService(window));
}
