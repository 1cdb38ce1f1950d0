// SPDX-License-Identifier: GPL-3.0-or-later
#include "base/TrayManagerService.h"

#include "base/Localization.h"

#include <QIcon>
#include <QMenu>
#include <QSystemTrayIcon>

TrayManagerService::TrayManagerService(QObject *parent) : QObject(parent) {}

TrayManagerService::~TrayManagerService() = default;

void TrayManagerService::initTray()
{
    // A second call does nothing while the tray exists.
    if (m_tray)
        return;
    // The actions start without text and are named by retranslate. The menu is built before the
    // tray icon, which is handed its pointer.
    m_menu = std::make_unique<QMenu>();
    m_show = m_menu->addAction(QString());
    m_hide = m_menu->addAction(QString());
    m_menu->addSeparator();
    m_exit = m_menu->addAction(QString());
    retranslate();
    connect(m_show, &QAction::triggered, this, &TrayManagerService::showWindowRequested);
    connect(m_hide, &QAction::triggered, this, &TrayManagerService::hideWindowRequested);
    connect(m_exit, &QAction::triggered, this, &TrayManagerService::exitRequested);

    m_tray = std::make_unique<QSystemTrayIcon>(QIcon(QStringLiteral(":/assets/images/logo.svg")));
    m_tray->setToolTip(QStringLiteral("Lumora Youtube Downloader"));
    m_tray->setContextMenu(m_menu.get());
    // A single or double click shows the window; the context click opens the menu.
    connect(m_tray.get(), &QSystemTrayIcon::activated, this, [this](QSystemTrayIcon::ActivationReason reason) {
        if (reason == QSystemTrayIcon::Trigger || reason == QSystemTrayIcon::DoubleClick)
            Q_EMIT showWindowRequested();
    });
    m_tray->show();
}

void TrayManagerService::disableTrayIcon()
{
    // The icon goes first because it refers to the menu. The actions belong to the menu, so their
    // pointers are cleared with it.
    m_tray.reset();
    m_menu.reset();
    m_show = m_hide = m_exit = nullptr;
}

void TrayManagerService::retranslate()
{
    // Does nothing while the tray is off.
    if (!m_menu)
        return;
    m_show->setText(l10n().showWindow());
    m_hide->setText(l10n().hide());
    m_exit->setText(l10n().exit());
}
