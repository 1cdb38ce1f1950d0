// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QtGlobal>

class QObject;
class QWidget;

#define LUMORA_APP_EXPORT Q_DECL_EXPORT

// The entry point the runner calls once it has made the application object and the main
// window: starts the engine and shows the interface in the window. `platformServices` holds
// the runner's native services, each a child object named after its service (may be null).
// 0 when the program can run.
extern "C" LUMORA_APP_EXPORT int lumoraStart(QWidget *window, QObject *platformServices);
