// SPDX-License-Identifier: GPL-3.0-or-later
#include "window/RoutedPages.h"

#include "base/Localization.h"
#include "base/Router.h"
#include "data/StorageService.h"
#include "explorer/ExplorerPage.h"
#include "pages/AboutPage.h"
#include "pages/PlaceholderPage.h"
#include "pages/SettingsPage.h"
#include "pages/SettingsView.h"
#include "player/PlayerOverlays.h"
#include "registry/ServiceRegistry.h"
#include "update/ToolUpdateFlow.h"
#include "window/ScreenParts.h"

RoutedPages::RoutedPages(ServiceRegistry &registry, Router &router, AppTheme &theme, PlayerOverlays &players,
                         QObject *parent)
    : QObject(parent), m_registry(registry), m_router(router), m_theme(theme), m_players(players)
{
}

// Each call makes a new page widget without a parent; the caller takes ownership.
QWidget *RoutedPages::make(const RouteMatch &route)
{
    switch (route.page) {
    case RouteMatch::Page::settings: {
        auto *settings = new SettingsPage(ScreenParts::settings(m_registry), m_theme);
        // Forwarded signal to signal: the page's tray switch leaves through trayWanted.
        connect(settings->view(), &SettingsView::trayWanted, this, &RoutedPages::trayWanted);
        return settings;
    }
    case RouteMatch::Page::about:
        // The website address is read from settings, empty when none is stored.
        return new AboutPage(*m_registry.get<ToolUpdateFlow>(), ScreenParts::host(m_registry),
                             m_registry.get<StorageService>()->text(SettingsKey::websiteUrl, QString()), m_theme);
    case RouteMatch::Page::video:
        // Without a video player, a placeholder stands in and shows the video's location built
        // from the route.
        if (m_players.hasVideoPlayer())
            return m_players.makeVideoScreen(route);
        return new PlaceholderPage(l10n().video(), Router::video(route.folderId, route.fileId));
    case RouteMatch::Page::explorer:
        // The explorer is built after the switch.
        break;
    }
    auto *explorer = new ExplorerPage(ScreenParts::explorer(m_registry), m_router, route.folderId);
    // Both requests are forwarded unchanged, so the shell decides what they do.
    connect(explorer, &ExplorerPage::signInRequested, this, &RoutedPages::signInWanted);
    connect(explorer, &ExplorerPage::downloadFolderWanted, this, &RoutedPages::downloadFolderWanted);
    return explorer;
}
