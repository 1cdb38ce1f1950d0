// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "base/Router.h"
#include "data/UpdateInfo.h"

#include <QCoro/QCoroTask>
#include <QPointer>
#include <QTimer>
#include <QWidget>
#include <functional>
#include <memory>

class AppTheme;
class ClipboardLinkWatcher;
class HomeProvider;
class LinkInputField;
class QMimeData;
class NavigationPane;
class Notifier;
class PlayerOverlays;
class QStackedWidget;
class ServiceRegistry;
class TrayManagerService;
class YdlSplashScreen;
struct ToolCheck;

// The frame around every page: the navigation pane, the routed page with its fade, the slots
// for the player bar and the players' overlays, and the shell's answers to the outside world:
// the close button, the tray, copied links and their notification, and the update check.
class MyHomePage final : public QWidget
{
    Q_OBJECT
public:
    using PageFactory = std::function<QWidget *(const RouteMatch &route)>;
    static constexpr int versionCheckIntervalMs = 300 * 1000;

    MyHomePage(ServiceRegistry &registry, AppTheme &theme, Router &router, QWidget *window,
               std::unique_ptr<Notifier> notifier, QWidget *parent = nullptr);
    ~MyHomePage() override;

    void setPageFactory(PageFactory factory);
    // How the application ends once its work is put away; tests replace it.
    void setExitHandler(std::function<void()> exit) { m_exit = std::move(exit); }
    // The orderly end (tray Exit, close confirmation, update dialog, a request to end from the
    // system): the window goes, running downloads stop and stay paused, pending settings reach
    // the disk, then the application ends. Further calls while it ends do nothing.
    void exitApplication();
    bool isExiting() const { return m_exiting; }

    // The window's close button.
    void onCloseRequested();
    // The automatic tool check (after the first frame and on the timer), when its rules call for one.
    QCoro::Task<void> runVersionCheck();
    void onNotificationClicked(const QString &id);

    NavigationPane *pane() const { return m_pane; }
    QWidget *currentPage() const;
    YdlSplashScreen *splashScreen() const { return m_splash; }
    bool isShowingSplash() const;
    ClipboardLinkWatcher *clipboardWatcher() const { return m_clipboard; }
    PlayerOverlays *players() const { return m_players; }
    const QString &notificationId() const { return m_notificationId; }
    const QString &notificationTitle() const { return m_notificationTitle; }
    QTimer &versionTimer() { return m_versionTimer; }
    // Rebuilds the pane (folders, theme or language changed).
    void rebuild();
    // The theme or the language changed: the pane and the page show it at once.
    void retranslate();
    // Ctrl+L: the link field of the shown page (of the Download folder when the page has none).
    void focusLinkField();
    // A web link dragged onto the window goes into the link field, as the paste control puts it.
    static QString linkFromDrop(const QMimeData *data);
    // Dropped data holding several http or https links (as links or as text): the text
    // offered as a batch; empty otherwise.
    static QString severalLinksFromDrop(const QMimeData *data);

public Q_SLOTS:
    // A link the program was started with: into the link field, on the Download folder's
    // page, with the window in front.
    void takeLink(const QString &link);
    // A failed download asked to sign in with a browser: the Setting page, which holds the
    // Sign-in card.
    void showSignIn();

Q_SIGNALS:
    void applicationUpdateOffered(const UpdateInfo &info);

protected:
    void dragEnterEvent(QDragEnterEvent *event) override;
    void dragMoveEvent(QDragMoveEvent *event) override;
    void dropEvent(QDropEvent *event) override;

private:
    void showPage(const QString &location);
    void goToDownloadFolder();
    void onItemPressed(const QString &key);
    void updateSplash();
    // What follows from a check: the new-version dialog, or the splash screen for due tools.
    void onToolCheck(const ToolCheck &check);
    void showWindow();
    void offerApplicationUpdate(const UpdateInfo &info);
    QCoro::Task<void> endApplication();
    QWidget *makePage(const RouteMatch &route);
    LinkInputField *shownLinkField() const;

    ServiceRegistry &m_registry;
    AppTheme &m_theme;
    Router &m_router;
    HomeProvider &m_home;
    QPointer<QWidget> m_window;
    std::unique_ptr<Notifier> m_notifier;
    std::shared_ptr<TrayManagerService> m_tray;
    PageFactory m_pageFactory;
    std::function<void()> m_exit;
    bool m_exiting = false;

    QStackedWidget *m_root;
    QWidget *m_shell;
    NavigationPane *m_pane;
    QStackedWidget *m_content;
    QWidget *m_playerBarSlot;
    PlayerOverlays *m_players;
    YdlSplashScreen *m_splash = nullptr;
    ClipboardLinkWatcher *m_clipboard;
    QTimer m_versionTimer;
    QString m_notificationId;
    QString m_notificationTitle;
};
