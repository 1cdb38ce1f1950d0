// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

class ServiceRegistry;

// Start-up of the window's services: the engine's (CoreStartup), then the home state, the
// tray service and the link state. The resource and documents folders must be recorded
// first (AppPaths).
namespace AppServices {
void start(ServiceRegistry &registry);
}
