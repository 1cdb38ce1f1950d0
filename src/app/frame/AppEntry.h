#pragma once

#include <QtGlobal>

class QWidget;

#define LUMORA_APP_EXPORT Q_DECL_EXPORT

// The entry point the runner calls once it has made the application object and the main
// window: starts the engine and shows the interface in the window. 0 when the program can run.
extern "C" LUMORA_APP_EXPORT int lumoraStart(QWidget *window);
