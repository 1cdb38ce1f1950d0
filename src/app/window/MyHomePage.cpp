// SPDX-License-Identifier: GPL-3.0-or-later
#include "window/MyHomePage.h"

#include "base/AppTheme.h"
#include "base/DownloadProvider.h"
#include "base/HomeProvider.h"
#include "base/Localization.h"
#include "base/TrayManagerService.h"
#include "data/LibraryStore.h"
#include "data/StorageService.h"
#include "explorer/ExplorerPage.h"
#include "explorer/LinkInputField.h"
#include "pages/PlaceholderPage.h"
#include "pages/SettingsPage.h"
#include "pages/SettingsView.h"
#include "pages/YdlSplashScreen.h"
#include "platform/Notifier.h"
#include "player/PlayerOverlays.h"
#include "registry/ServiceRegistry.h"
#include "services/DownloadManager.h"
#include "update/ToolBootstrap.h"
#include "update/ToolCheck.h"
#include "update/ToolUpdateFlow.h"
#include "util/Detached.h"
#include "util/LogCategories.h"
#include "util/TextUtils.h"
#include "window/ApplicationExit.h"
#include "window/DroppedLinks.h"
#include "window/LinkNotifications.h"
#include "window/NavigationPane.h"
#include "window/RoutedPages.h"
#include "window/ScreenParts.h"
#include "window/UpdatePrompt.h"

#include <QApplication>
#include <QDebug>
#include <QDragEnterEvent>
#include <QGraphicsOpacityEffect>
#include <QHBoxLayout>
#include <QMessageBox>
#include <QMimeData>
#include <QPropertyAnimation>
#include <QPushButton>
#include <QShortcut>
#include <QStackedWidget>
#include <QTimer>
#include <QVBoxLayout>

// Builds two stacks: m_root shows either the shell (pane, page and player bar) or, while tools are
// due, the splash; m_content inside the shell holds the routed page. The parts are wired before
// the closing rebuild() and showPage(), so the first pane, splash and page are made with every
// connection in place.
MyHomePage::MyHomePage(ServiceRegistry &registry, AppTheme &theme, Router &router, QWidget *window,
                       std::unique_ptr<Notifier> notifier, QWidget *parent)
    : QWidget(parent), m_registry(registry), m_theme(theme), m_router(router), m_home(*registry.get<HomeProvider>()),
      m_window(window), m_tray(registry.get<TrayManagerService>())
{
    qCDebug(lcWindow) << "init state home page";
    setObjectName(QStringLiteral("MyHomePage"));

    auto *rootLayout = new QVBoxLayout(this);
    rootLayout->setContentsMargins(0, 0, 0, 0);
    // Holds m_shell for good and, only while an update runs, m_splash as a second widget.
    m_root = new QStackedWidget(this);
    rootLayout->addWidget(m_root);

    m_shell = new QWidget(m_root);
    auto *row = new QHBoxLayout(m_shell);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(0);
    m_pane = new NavigationPane(m_shell);
    row->addWidget(m_pane);
    auto *contentArea = new QWidget(m_shell);
    contentArea->setObjectName(QStringLiteral("ContentArea"));
    contentArea->setAttribute(Qt::WA_StyledBackground);
    auto *column = new QVBoxLayout(contentArea);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    // After each full showPage() this stack holds just the one shown page.
    m_content = new QStackedWidget(contentArea);
    // Stretch 1 gives the page all spare height; the player bar below keeps only its own.
    column->addWidget(m_content, 1);
    // The player bar of the music player lives here while a track is current.
    m_playerBarSlot = new QWidget(contentArea);
    m_playerBarSlot->setObjectName(QStringLiteral("PlayerBarSlot"));
    // Hidden at start, so the empty slot takes no height.
    m_playerBarSlot->hide();
    column->addWidget(m_playerBarSlot);
    row->addWidget(contentArea, 1);
    m_root->addWidget(m_shell);
    // The player bar in its slot; the playing list and the mini player over the pages.
    m_players =
        new PlayerOverlays(ScreenParts::players(m_registry), m_router, m_theme, this, m_playerBarSlot);
    m_pages = new RoutedPages(m_registry, m_router, m_theme, *m_players, this);
    connect(m_pages, &RoutedPages::signInWanted, this, &MyHomePage::showSignIn);
    connect(m_pages, &RoutedPages::downloadFolderWanted, this, &MyHomePage::goToDownloadFolder);
    // The Setting page's tray switch acts at once: on creates the tray icon, off removes it.
    connect(m_pages, &RoutedPages::trayWanted, this, [this](bool on) {
        if (on)
            m_tray->initTray();
        else
            m_tray->disableTrayIcon();
    });

    connect(m_pane, &NavigationPane::itemPressed, this, &MyHomePage::onItemPressed);
    connect(m_pane, &NavigationPane::downloadPressed, this, [this] {
        qCDebug(lcWindow) << "download pane";
        goToDownloadFolder();
    });
    connect(m_pane, &NavigationPane::lightPressed, this, [this] {
        // A checkable button flips its own check on a click; when the theme is already light,
        // rebuild() reaches NavigationPane::setEntries, which sets both checks from the theme
        // again and undoes that flip.
        if (m_theme.isDark())
            m_theme.setMode(ThemeMode::light);
        else
            rebuild(); // keeps the button state as it was
    });
    connect(m_pane, &NavigationPane::darkPressed, this, [this] {
        if (!m_theme.isDark())
            m_theme.setMode(ThemeMode::dark);
        else
            rebuild();
    });
    // Every route change, from the pane, a page or code, ends in showPage().
    connect(&m_router, &Router::locationChanged, this, &MyHomePage::showPage);
    // A change in folders or in needUpdate refreshes the pane and, through updateSplash(), may
    // show or take down the splash.
    connect(&m_home, &HomeProvider::changed, this, &MyHomePage::rebuild);
    auto downloads = m_registry.get<DownloadManager>();
    // An update held back by running downloads is tried again each time the running count changes.
    connect(downloads.get(), &DownloadManager::runningCountChanged, this, &MyHomePage::updateSplash);

    // Tray, copied links and the tool checks.
    auto storage = m_registry.get<StorageService>();
    // The tray icon exists from the start when the saved setting asks for minimize to tray.
    if (storage->isMinimizeToTray())
        m_tray->initTray();
    connect(m_tray.get(), &TrayManagerService::showWindowRequested, this, &MyHomePage::showWindow);
    connect(m_tray.get(), &TrayManagerService::hideWindowRequested, this, [this] {
        if (m_window)
            m_window->hide();
    });
    connect(m_tray.get(), &TrayManagerService::exitRequested, this, &MyHomePage::exitApplication);

    // The callback reports whether the window is active; it answers false once the window is gone,
    // since m_window is a QPointer.
    m_links = new LinkNotifications(storage, *m_registry.get<DownloadProvider>(), *m_tray, std::move(notifier),
                                    [this] { return m_window && m_window->isActiveWindow(); }, this);
    // A notification about copied links was taken: the mini player gets its turn, then the
    // Download folder's page comes up in a shown window.
    connect(m_links, &LinkNotifications::linksTaken, this, [this] {
        m_players->onNotificationClick();
        goToDownloadFolder();
        showWindow();
    });
    m_updates = new UpdatePrompt(m_registry, m_home, m_window, this);
    connect(m_updates, &UpdatePrompt::exitWanted, this, &MyHomePage::exitApplication);
    m_exit = new ApplicationExit(m_registry, this);
    // Runs when the end begins: the window hides at once and the update prompt and link
    // notifications stop before the exit handler runs.
    connect(m_exit, &ApplicationExit::started, this, [this] {
        if (m_window)
            m_window->hide();
        m_updates->stop();
        m_links->stop();
    });

    // Ctrl+L reaches the link field from anywhere in the window; links can be dropped anywhere.
    auto *linkShortcut = new QShortcut(QKeySequence(Qt::CTRL | Qt::Key_L), this);
    connect(linkShortcut, &QShortcut::activated, this, &MyHomePage::focusLinkField);
    // Needed for the drag and drop handlers below to receive any events.
    setAcceptDrops(true);

    // rebuild() runs first so a due update puts the splash in front before the first page is made.
    rebuild();
    showPage(m_router.location());
}

// Stops link notifications and update prompts that could still fire while members are torn down;
// the tray icon is removed if a tray service was found.
MyHomePage::~MyHomePage()
{
    m_links->stop();
    m_updates->stop();
    if (m_tray)
        m_tray->disableTrayIcon();
}

// A custom factory replaces RoutedPages for every route and turns off explorer reuse in
// showPage(); the current location is shown again so its page comes from the new factory.
void MyHomePage::setPageFactory(PageFactory factory)
{
    m_pageFactory = std::move(factory);
    showPage(m_router.location());
}

QWidget *MyHomePage::currentPage() const
{
    return m_content->currentWidget();
}

bool MyHomePage::isShowingSplash() const
{
    // False when no splash exists, and also while a splash exists but the shell is in front.
    return m_splash && m_root->currentWidget() == m_splash;
}

QWidget *MyHomePage::makePage(const RouteMatch &route)
{
    // Without a factory, RoutedPages makes the page.
    return m_pageFactory ? m_pageFactory(route) : m_pages->make(route);
}

// Goes to the Setting page; if the route change did not leave a SettingsPage in front, nothing
// more happens.
void MyHomePage::showSignIn()
{
    m_router.replace(Router::settings());
    auto *settings = qobject_cast<SettingsPage *>(currentPage());
    if (!settings)
        return;
    // Once the new page is laid out, its Sign-in card can be scrolled to.
    QTimer::singleShot(0, settings, [settings] { settings->view()->showSignInCard(); });
}

// Either reuses the shown explorer or replaces the page with a new one that fades in; the pane is
// refreshed on both paths so its selection follows the location.
void MyHomePage::showPage(const QString &location)
{
    const auto route = Router::match(location);
    // The explorer stays on screen and shows the new folder.
    auto *explorer = qobject_cast<ExplorerPage *>(currentPage());
    // Reuse needs all three: an explorer on screen, an explorer route and no custom factory. On
    // the same folder only its texts are renewed, which is how retranslate() reaches it.
    if (explorer && route && route->page == RouteMatch::Page::explorer && !m_pageFactory) {
        if (explorer->folderId() != route->folderId)
            explorer->setFolderId(route->folderId);
        else
            explorer->retranslate();
        m_pane->setEntries(generatePaneItem(m_home), m_router.location(), m_theme.current());
        return;
    }
    // A location that matches no route gets a placeholder titled with the error text and showing
    // that location.
    QWidget *page = route ? makePage(*route) : new PlaceholderPage(l10n().error(), location);
    // Every old page goes; deleteLater rather than delete lets a call that started inside the old
    // page return before it is freed.
    while (m_content->count() > 0) {
        QWidget *old = m_content->widget(0);
        m_content->removeWidget(old);
        old->deleteLater();
    }
    m_content->addWidget(page);
    m_content->setCurrentWidget(page);
    // The new page fades in over 300 ms.
    auto *effect = new QGraphicsOpacityEffect(page);
    page->setGraphicsEffect(effect);
    // The animation is a child of the page, so it goes with a page replaced mid-fade; otherwise it
    // deletes itself when stopped.
    auto *fade = new QPropertyAnimation(effect, "opacity", page);
    fade->setDuration(300);
    fade->setStartValue(0.0);
    fade->setEndValue(1.0);
    connect(fade, &QPropertyAnimation::finished, page, [page] { page->setGraphicsEffect(nullptr); });
    fade->start(QAbstractAnimation::DeleteWhenStopped);
    m_pane->setEntries(generatePaneItem(m_home), m_router.location(), m_theme.current());
}

// Renews the pane's and the tray's texts, rebuilds the pane's entries for the current location and
// theme, then checks the splash.
void MyHomePage::rebuild()
{
    m_pane->retranslate();
    m_tray->retranslate();
    m_pane->setEntries(generatePaneItem(m_home), m_router.location(), m_theme.current());
    updateSplash();
}

void MyHomePage::retranslate()
{
    // rebuild() covers the pane and tray; showPage() renews the page, with new texts in a reused
    // explorer and as a fresh widget for the other pages.
    rebuild();
    showPage(m_router.location());
}

void MyHomePage::onItemPressed(const QString &key)
{
    qCDebug(lcWindow).noquote() << key;
    // Pressing the item already shown changes nothing, so the page is not made again.
    if (key != m_router.location())
        m_router.replace(key);
}

// Does nothing further when HomeProvider has no Download folder; otherwise goes to that folder's
// sidebar location unless it is already shown.
void MyHomePage::goToDownloadFolder()
{
    m_home.onTopIndexChanged(std::nullopt);
    if (!m_home.downloadFolder())
        return;
    const QString location = Router::sidebar(m_home.downloadFolder()->id);
    if (location != m_router.location())
        m_router.replace(location);
}

void MyHomePage::showWindow()
{
    if (!m_window)
        return;
    // showNormal() brings a minimized or hidden window back before it is raised and focused.
    m_window->showNormal();
    m_window->raise();
    m_window->activateWindow();
}

void MyHomePage::setExitHandler(std::function<void()> exit)
{
    m_exit->setExitHandler(std::move(exit));
}

void MyHomePage::exitApplication()
{
    m_exit->start();
}

bool MyHomePage::isExiting() const
{
    return m_exit->isExiting();
}

// With minimize to tray on, the window only hides, after leaving the Download folder's page
// behind; otherwise a confirmation is asked first.
void MyHomePage::onCloseRequested()
{
    auto storage = m_registry.get<StorageService>();
    if (storage->isMinimizeToTray()) {
        m_players->onHideToTray();
        goToDownloadFolder();
        if (m_window)
            m_window->hide();
        return;
    }
    auto *dialog = new QMessageBox(QMessageBox::NoIcon, uppercaseFirst(l10n().confirm()),
                                   uppercaseFirst(l10n().textConfirmCloseWindow()), QMessageBox::NoButton, m_window);
    dialog->setObjectName(QStringLiteral("CloseConfirmation"));
    QPushButton *confirm = dialog->addButton(l10n().confirm(), QMessageBox::AcceptRole);
    confirm->setObjectName(QStringLiteral("AccentButton"));
    dialog->addButton(l10n().cancel(), QMessageBox::RejectRole);
    // open() shows the dialog window-modal and returns at once; WA_DeleteOnClose frees it after
    // any answer.
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    // Only the Confirm button ends the program; Cancel or closing the dialog only closes it.
    connect(dialog, &QMessageBox::buttonClicked, this, [this, confirm](QAbstractButton *button) {
        if (button == confirm)
            exitApplication();
    });
    dialog->open();
}

LinkInputField *MyHomePage::shownLinkField() const
{
    QWidget *page = currentPage();
    // findChild searches all descendants of the page, so a field nested deep inside it is found;
    // null when the page has none or no page is shown.
    return page ? page->findChild<LinkInputField *>() : nullptr;
}

void MyHomePage::focusLinkField()
{
    // While the splash covers the window there is no link field to reach.
    if (isShowingSplash())
        return;
    // The page changes here, so the field is looked up again below; without a Download folder
    // there may still be none.
    if (!shownLinkField())
        goToDownloadFolder();
    if (LinkInputField *field = shownLinkField())
        field->focusLink();
}

bool MyHomePage::droppedLinks(const QMimeData *data) const
{
    // True if the data holds one link or several.
    return !isShowingSplash() && (!DroppedLinks::single(data).isEmpty() || !DroppedLinks::several(data).isEmpty());
}

void MyHomePage::dragEnterEvent(QDragEnterEvent *event)
{
    // Only a web link is taken: anything else is refused while it is still being dragged.
    if (!isShowingSplash() &&
        droppedLinks(event->mimeData()))
        event->acceptProposedAction();
}

void MyHomePage::dragMoveEvent(QDragMoveEvent *event)
{
    // Checked again on each move, so the drop cursor shows the same answer throughout the drag.
    if (!isShowingSplash() &&
        droppedLinks(event->mimeData()))
        event->acceptProposedAction();
}

void MyHomePage::dropEvent(QDropEvent *event)
{
    // Several links go to DownloadProvider as an offer; this is checked before a single link, so a
    // drop holding both is taken as several.
    if (const QString several = isShowingSplash() ? QString() : DroppedLinks::several(event->mimeData());
        !several.isEmpty()) {
        event->acceptProposedAction();
        m_registry.get<DownloadProvider>()->offerLinks(several);
        focusLinkField();
        return;
    }
    const QString link = isShowingSplash() ? QString() : DroppedLinks::single(event->mimeData());
    // Nothing usable, or the splash is shown: the drop is not accepted and the source sees it
    // refused.
    if (link.isEmpty())
        return;
    event->acceptProposedAction();
    // One link goes straight into the link field's text.
    m_registry.get<DownloadProvider>()->setLinkText(link);
    focusLinkField();
}

void MyHomePage::onNotificationClicked(const QString &id)
{
    // The id comes from the platform's notification; LinkNotifications decides what it means.
    m_links->onClicked(id);
}

ClipboardLinkWatcher *MyHomePage::clipboardWatcher() const
{
    return m_links->watcher();
}

const QString &MyHomePage::notificationId() const
{
    return m_links->notificationId();
}

const QString &MyHomePage::notificationTitle() const
{
    return m_links->notificationTitle();
}

// The link is put into the link field's text, the Download folder's page shown, and the window
// brought up.
void MyHomePage::takeLink(const QString &link)
{
    qInfo().noquote() << QStringLiteral("link from a start of the program: ") + link;
    m_registry.get<DownloadProvider>()->setLinkText(link);
    goToDownloadFolder();
    showWindow();
}

QCoro::Task<void> MyHomePage::runVersionCheck()
{
    // The coroutine is UpdatePrompt's; awaiting this task awaits its check.
    return m_updates->runVersionCheck();
}

// Shows the splash when HomeProvider says an update is needed and takes it down when it no longer
// does. While downloads run it waits, and runningCountChanged calls it again; an existing splash
// is never replaced.
void MyHomePage::updateSplash()
{
    if (!m_home.needUpdate()) {
        if (m_splash) {
            // The shell goes in front before the splash leaves the stack.
            m_root->setCurrentWidget(m_shell);
            m_root->removeWidget(m_splash);
            m_splash->deleteLater();
            m_splash = nullptr;
        }
        return;
    }
    if (m_splash)
        return;
    // One running download is enough to hold the update back.
    if (m_registry.get<DownloadManager>()->runningCount() >= 1) {
        qCDebug(lcWindow) << "The tool update waits for the running downloads";
        return;
    }
    m_players->onUpdateScreen();
    HomeProvider *home = &m_home;
    // onDone stores the result in HomeProvider; the splash itself is removed only by a later call
    // here that finds needUpdate false.
    const auto onDone = [home](bool value) { home->setNeedUpdate(value); };
    auto flow = m_registry.get<ToolUpdateFlow>();
    // The update service's answer (as HomeProvider holds it), else what the release pages offer.
    ToolCheck check = flow->lastCheck().value_or(ToolCheck{});
    // An answer from the update service that names yt-dlp or ffmpeg wins over the flow's last
    // check, which is replaced with a fresh check marked as coming from the service.
    if (const auto &info = m_home.updateInfo(); info && (info->ytdlp || info->ffmpeg)) {
        check = ToolCheck{};
        check.fromService = true;
        check.answer = info;
    }
    auto bootstrap = flow->makeFetch(check, onDone);
    // The splash receives the fetch and is owned by m_root until it is removed above.
    m_splash = new YdlSplashScreen(std::move(bootstrap), m_root);
    m_root->addWidget(m_splash);
    m_root->setCurrentWidget(m_splash);
}
