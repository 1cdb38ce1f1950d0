// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

class PlatformServiceRegistry;
class QWidget;

// Registers the runner's native services the application library uses, in a fixed order: the
// link opener, the screen keeper (absent, and logged, where the desktop has no screen saver
// service) and the window manager. The launch service is the window's own (MainWindow).
namespace NativeServices {
void registerAll(PlatformServiceRegistry &registry, QWidget *window);
}
