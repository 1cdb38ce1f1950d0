// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "base/Router.h"

#include <QCoro/QCoroTask>
#include <QPointer>
#include <QWidget>
#include <functional>
#include <memory>

class AppTheme;
class ApplicationExit;
class ClipboardLinkWatcher;
class HomeProvider;
class LinkInputField;
class LinkNotifications;
class QMimeData;
class NavigationPane;
class Notifier;
class PlayerOverlays;
class QStackedWidget;
class RoutedPages;
class ServiceRegistry;
class TrayManagerService;
class UpdatePrompt;
class YdlSplashScreen;

// The frame around every page: the navigation pane, the routed page with its fade, the slots
// for the player bar and the players' overlays, the download screen for due tools, and where
// the outside world reaches the window (the close button, the tray, dropped and copied links).
// The pages of the routes (RoutedPages), copied links (LinkNotifications), the tool checks
// (UpdatePrompt) and the orderly end (ApplicationExit) are its parts.
class MyHomePage final : public QWidget
{
    Q_OBJECT
public:
    using PageFactory = std::function<QWidget *(const RouteMatch &route)>;

    MyHomePage(ServiceRegistry &registry, AppTheme &theme, Router &router, QWidget *window,
               std::unique_ptr<Notifier> notifier, QWidget *parent = nullptr);
    ~MyHomePage() override;

    void setPageFactory(PageFactory factory);
    // How the application ends once its work is put away; tests replace it.
    void setExitHandler(std::function<void()> exit);
    // The orderly end (tray Exit, close confirmation, update dialog, a request to end from the
    // system): the window goes, running downloads stop and stay paused, pending settings reach
    // the disk, then the application ends. Further calls while it ends do nothing.
    void exitApplication();
    bool isExiting() const;

    // The window's close button.
    void onCloseRequested();
    // The automatic tool check (after the first frame and on the timer), when its rules call for one.
    QCoro::Task<void> runVersionCheck();
    void onNotificationClicked(const QString &id);

    NavigationPane *pane() const { return m_pane; }
    QWidget *currentPage() const;
    YdlSplashScreen *splashScreen() const { return m_splash; }
    bool isShowingSplash() const;
    ClipboardLinkWatcher *clipboardWatcher() const;
    PlayerOverlays *players() const { return m_players; }
    const QString &notificationId() const;
    const QString &notificationTitle() const;
    // Rebuilds the pane (folders, theme or language changed).
    void rebuild();
    // The theme or the language changed: the pane and the page show it at once.
    void retranslate();
    // Ctrl+L: the link field of the shown page (of the Download folder when the page has none).
    void focusLinkField();

public Q_SLOTS:
    // A link the program was started with: into the link field, on the Download folder's
    // page, with the window in front.
    void takeLink(const QString &link);
    // A failed download asked to sign in with a browser: the Setting page, which holds the
    // Sign-in card.
    void showSignIn();

protected:
    void dragEnterEvent(QDragEnterEvent *event) override;
    void dragMoveEvent(QDragMoveEvent *event) override;
    void dropEvent(QDropEvent *event) override;

private:
    void showPage(const QString &location);
    void goToDownloadFolder();
    void onItemPressed(const QString &key);
    void updateSplash();
    void showWindow();
    QWidget *makePage(const RouteMatch &route);
    // A web link, or several, that a drop would bring (none while the splash is shown).
    bool droppedLinks(const QMimeData *data) const;
    LinkInputField *shownLinkField() const;

    ServiceRegistry &m_registry;
    AppTheme &m_theme;
    Router &m_router;
    HomeProvider &m_home;
    QPointer<QWidget> m_window;
    std::shared_ptr<TrayManagerService> m_tray;
    PageFactory m_pageFactory;

    QStackedWidget *m_root;
    QWidget *m_shell;
    NavigationPane *m_pane;
    QStackedWidget *m_content;
    QWidget *m_playerBarSlot;
    PlayerOverlays *m_players;
    RoutedPages *m_pages;
    YdlSplashScreen *m_splash = nullptr;
    LinkNotifications *m_links;
    UpdatePrompt *m_updates;
    ApplicationExit *m_exit;
};
