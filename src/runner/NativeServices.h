// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

class PlatformServiceRegistry;
class QWidget;

// Registers the runner's native services in their fixed order: each one real where this
// system has the facility, absent (and logged) where it has none.
namespace NativeServices {
void registerAll(PlatformServiceRegistry &registry, QWidget *window);
}
