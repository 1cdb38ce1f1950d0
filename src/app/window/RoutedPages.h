// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QObject>

class AppTheme;
class PlayerOverlays;
class QWidget;
class Router;
class ServiceRegistry;
struct RouteMatch;

// The page for each route, made with the services it uses: a folder's explorer, the Setting
// and About pages, and the video screen (a placeholder without a video player). What a page
// asks of the shell comes out as a signal; the shell decides.
class RoutedPages final : public QObject
{
    Q_OBJECT
public:
    RoutedPages(ServiceRegistry &registry, Router &router, AppTheme &theme, PlayerOverlays &players,
                QObject *parent = nullptr);

    QWidget *make(const RouteMatch &route);

Q_SIGNALS:
    // "Sign in with a browser" on a failed row.
    void signInWanted();
    // A download was queued from an explorer.
    void downloadFolderWanted();
    // "Minimize To Tray On Close" changed on the Setting page.
    void trayWanted(bool on);

private:
    ServiceRegistry &m_registry;
    Router &m_router;
    AppTheme &m_theme;
    PlayerOverlays &m_players;
};
