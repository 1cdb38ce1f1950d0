/*
 * Builds the tray icon and its context menu on demand, and turns menu choices and clicks on the
 * icon into signals for whoever owns the window. initTray creates both once; calling it again
 * while they exist does nothing. disableTrayIcon destroys them, and a later initTray builds them
 * anew.
 */
#include "frame/TrayManagerService.h"

#include <QIcon>
#include <QMenu>
#include <QSystemTrayIcon>

TrayManagerService::TrayManagerService(QObject *parent) : QObject(parent) {}

TrayManagerService::~TrayManagerService() = default;

void TrayManagerService::initTray()
{
    if (m_tray)
        return;
    // The menu has no Qt parent, so this unique pointer alone owns it, and it must outlive the
    // icon that shows it.
    m_menu = std::make_unique<QMenu>();
    // The menu's labels are fixed, in every language.
    connect(m_menu->addAction(QStringLiteral("Show window")), &QAction::triggered, this,
            &TrayManagerService::showWindowRequested);
    connect(m_menu->addAction(QStringLiteral("Hide")), &QAction::triggered, this,
            &TrayManagerService::hideWindowRequested);
    m_menu->addSeparator();
    connect(m_menu->addAction(QStringLiteral("Exit")), &QAction::triggered, this, &TrayManagerService::exitRequested);

    m_tray = std::make_unique<QSystemTrayIcon>(QIcon(QStringLiteral(":/assets/images/logo.svg")));
    m_tray->setToolTip(QStringLiteral("Lumora Youtube Downloader"));
    m_tray->setContextMenu(m_menu.get());
    // A single click or a double click on the icon shows the window; any other activation reason
    // emits nothing here.
    connect(m_tray.get(), &QSystemTrayIcon::activated, this, [this](QSystemTrayIcon::ActivationReason reason) {
        if (reason == QSystemTrayIcon::Trigger || reason == QSystemTrayIcon::DoubleClick)
            Q_EMIT showWindowRequested();
    });
    m_tray->show();
}

void TrayManagerService::disableTrayIcon()
{
    // The icon goes before the menu because the icon still holds the menu as its context menu.
    m_tray.reset();
    m_menu.reset();
}
