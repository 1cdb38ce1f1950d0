// SPDX-License-Identifier: GPL-3.0-or-later
#include "MainWindow.h"

#include "AppLibrary.h"
#include "NativeServices.h"
#include "PlatformServiceRegistry.h"
#include "services/LaunchService.h"
#include "services/WindowManagerService.h"

#include <QCloseEvent>
#include <QDebug>

// The registry is a child of the window, so it and every service it owns are deleted with the
// window.
MainWindow::MainWindow(QWidget *parent) : QMainWindow(parent), m_services(new PlatformServiceRegistry(this))
{
    setObjectName(QStringLiteral("MainWindow"));
}

MainWindow::~MainWindow() = default;

bool MainWindow::awake()
{
    AppLibrary library;
    if (!library.load()) {
        m_error = library.error();
        return false;
    }
    qInfo().noquote() << QStringLiteral("application library: ") + library.fileName();
    // Installing the interface must not change the window's frame.
    const QRect frame = geometry();
    NativeServices::registerAll(*m_services, this);
    // Looked up after registerAll, which registers window_manager last; if that name is missing
    // this stays null and closeEvent never refuses.
    m_windowManager = qobject_cast<WindowManagerService *>(m_services->service(QStringLiteral("window_manager")));
    m_launch = qobject_cast<LaunchService *>(m_services->add(QStringLiteral("launch"), new LaunchService));
    // A nonzero return from the entry point counts as failure.
    if (library.entryPoint()(this, m_services) != 0) {
        m_error = QStringLiteral("The application could not start");
        return false;
    }
    // The saved frame is put back only while the window is still hidden; a window the entry point
    // already showed keeps its geometry.
    if (!isVisible())
        setGeometry(frame);
    return true;
}

void MainWindow::closeEvent(QCloseEvent *event)
{
    // Ignoring the event keeps the window open; without a window manager service every close goes
    // through.
    if (m_windowManager && m_windowManager->refuseClose()) {
        event->ignore();
        return;
    }
    QMainWindow::closeEvent(event);
}
