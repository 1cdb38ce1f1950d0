// SPDX-License-Identifier: GPL-3.0-or-later
#include "FakeTools.h"
#include "WidgetTestMain.h"
#include "base/AppTheme.h"
#include "base/DownloadProvider.h"
#include "base/HomeProvider.h"
#include "base/Localization.h"
#include "base/Router.h"
#include "base/TrayManagerService.h"
#include "data/LibraryStore.h"
#include "data/StorageService.h"
#include "explorer/DownloadBar.h"
#include "explorer/ExplorerPage.h"
#include "explorer/LinkInputField.h"
#include "explorer/LoadingOverlay.h"
#include "pages/PlaceholderPage.h"
#include "pages/YdlSplashScreen.h"
#include "platform/Notifier.h"
#include "registry/ServiceRegistry.h"
#include "services/DownloadManager.h"
#include "startup/AppPaths.h"
#include "window/AppServices.h"
#include "window/ClipboardLinkWatcher.h"
#include "window/LumoraApp.h"
#include "window/MyHomePage.h"
#include "window/NavigationPane.h"
#include "window/ScreenParts.h"

#include <QCoro/QCoroFuture>
#include <QMainWindow>
#include <QLineEdit>
#include <QMenu>
#include <QMimeData>
#include <QMessageBox>
#include <QPromise>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>

namespace {
// Records what the shell asks of the desktop's notifications.
class FakeNotifier final : public Notifier
{
public:
    // One recorded call to show().
    struct Shown
    {
        QString id, title, body;
    };
    QList<Shown> shown;
    QStringList closed;
    bool isAvailable() override { return true; }
    void show(const QString &id, const QString &title, const QString &body) override { shown.append({id, title, body}); }
    void close(const QString &id) override { closed.append(id); }
    // Emits clicked as the desktop would when the user clicks the notification with that id.
    void click(const QString &id) { Q_EMIT clicked(id); }
};

// Flattens pane entries into strings so a whole pane can be compared in one QCOMPARE. Headers
// become "# TITLE", and other entries become title and key, e.g. "Audio /ydl/sidebar/2".
QStringList texts(const QList<PaneEntry> &entries)
{
    QStringList list;
    for (const PaneEntry &entry : entries)
        list.append(entry.header ? QString(QStringLiteral("# ") + entry.title) : QString(entry.title + QStringLiteral(" ") + entry.key));
    return list;
}
} // namespace

class HomeShellTest : public QObject
{
    Q_OBJECT

    std::unique_ptr<ServiceRegistry> m_registry;
    // cleanup resets the window before the registry.
    std::unique_ptr<QMainWindow> m_window;

    // Needs init to have run, since AppServices::start is what fills the registry.
    StorageService &storage() { return *m_registry->get<StorageService>(); }

    // Builds the app into the test's window and then sets the window up. The caller owns the
    // returned app for the length of the test.
    std::unique_ptr<LumoraApp> startApp()
    {
        auto app = std::make_unique<LumoraApp>(*m_registry, m_window.get());
        setUpMainWindow(m_window.get());
        return app;
    }

private Q_SLOTS:
    void init()
    {
        // Every test gets new app paths, a new registry of started services and a new window, so
        // stored settings and library records do not carry over.
        useFreshAppPaths();
        m_registry = std::make_unique<ServiceRegistry>();
        AppServices::start(*m_registry);
        m_window = std::make_unique<QMainWindow>();
    }

    void cleanup()
    {
        m_window.reset();
        m_registry.reset();
    }

    void firstStart()
    {
        auto app = startApp();
        QCOMPARE(m_window->windowTitle(), QStringLiteral("Lumora Youtube Downloader"));
        QCOMPARE(m_window->minimumSize(), QSize(1000, 600));
        // With nothing stored, the app opens on sidebar folder 6, and its page reports itself as
        // the download folder.
        QCOMPARE(app->router().location(), QStringLiteral("/ydl/sidebar/6"));
        auto *page = qobject_cast<ExplorerPage *>(app->home().currentPage());
        QVERIFY(page);
        QCOMPARE(page->folderId(), 6);
        QVERIFY(page->isDownloadFolder());
        QCOMPARE(texts(generatePaneItem(*m_registry->get<HomeProvider>())),
                 (QStringList{QStringLiteral("# MY FILES"), QStringLiteral("All Files /ydl/sidebar/1"),
                              QStringLiteral("Audio /ydl/sidebar/2"), QStringLiteral("Video /ydl/sidebar/3"),
                              QStringLiteral("Playlist /ydl/sidebar/4"), QStringLiteral("Collections /ydl/sidebar/5"),
                              QStringLiteral("# SYSTEM"), QStringLiteral("Setting /ydl/settings"),
                              QStringLiteral("About /ydl/about")}));
        // The defaults are a light theme, a white window colour and left-to-right layout.
        QVERIFY(!app->theme().isDark());
        QCOMPARE(QApplication::palette().color(QPalette::Window), QColor(Qt::white));
        QCOMPARE(QApplication::layoutDirection(), Qt::LeftToRight);
    }

    void paneReplacesAndListsPush()
    {
        auto app = startApp();
        Router &router = app->router();
        // A pane click replaces the stack, leaving depth 1 and the clicked item marked through its
        // "selected" property.
        app->home().pane()->itemFor(QStringLiteral("/ydl/settings"))->click();
        QCOMPARE(router.location(), QStringLiteral("/ydl/settings"));
        QCOMPARE(router.depth(), 1);
        QVERIFY(app->home().pane()->itemFor(QStringLiteral("/ydl/settings"))->property("selected").toBool());

        app->home().pane()->itemFor(QStringLiteral("/ydl/sidebar/5"))->click();
        // Pages pushed above a root page raise the depth, here to 3.
        router.push(QStringLiteral("/ydl/list/7"));
        router.push(QStringLiteral("/ydl/video/7/3"));
        QCOMPARE(router.depth(), 3);
        router.pop();
        QCOMPARE(router.location(), QStringLiteral("/ydl/list/7"));
        router.pop();
        router.pop(); // nothing below the root page
        QCOMPARE(router.location(), QStringLiteral("/ydl/sidebar/5"));

        // A root page drops the stack; the download button leads to the Download folder.
        router.push(QStringLiteral("/ydl/list/7"));
        // The pushed list is dropped: the download button goes back to folder 6 with depth 1.
        app->home().pane()->downloadButton()->click();
        QCOMPARE(router.location(), QStringLiteral("/ydl/sidebar/6"));
        QCOMPARE(router.depth(), 1);
    }

    void aQueuedDownloadLeadsToTheDownloadFolder()
    {
        auto app = startApp();
        Router &router = app->router();
        auto *home = m_registry->get<HomeProvider>().get();
        app->home().pane()->itemFor(Router::sidebar(RootFolderId::all))->click();
        // Sets a top index, which the queued download must clear back to nullopt.
        home->onTopIndexChanged(0);
        router.push(Router::list(9));
        auto *page = qobject_cast<ExplorerPage *>(app->home().currentPage());
        QVERIFY(page);
        // Emitted by hand, so no real download starts.
        Q_EMIT page->downloadBar()->downloadQueued(1);
        QCOMPARE(router.location(), Router::sidebar(RootFolderId::download));
        QCOMPARE(router.depth(), 1);
        QCOMPARE(home->topIndex(), std::nullopt);

        // Queued from the Download folder itself: it stays as it is.
        page = qobject_cast<ExplorerPage *>(app->home().currentPage());
        QVERIFY(page);
        // Counts location changes; a second download queued from the Download folder must cause
        // none.
        QSignalSpy moved(&router, &Router::locationChanged);
        Q_EMIT page->downloadBar()->downloadQueued(1);
        QCOMPARE(moved.count(), 0);
    }

    void routes_data()
    {
        QTest::addColumn<QString>("location");
        QTest::addColumn<int>("page");
        QTest::addColumn<qint64>("folder");
        QTest::addColumn<qint64>("file");
        // A page of -1 marks a location that must not match; for matching rows, any id the route
        // lacks is expected to be 0.
        QTest::newRow("sidebar") << QStringLiteral("/ydl/sidebar/6") << int(RouteMatch::Page::explorer) << qint64(6) << qint64(0);
        QTest::newRow("list") << QStringLiteral("/ydl/list/6") << int(RouteMatch::Page::explorer) << qint64(6) << qint64(0);
        QTest::newRow("video") << QStringLiteral("/ydl/video/3/9") << int(RouteMatch::Page::video) << qint64(3) << qint64(9);
        QTest::newRow("video of what plays") << QStringLiteral("/ydl/video/0/0") << int(RouteMatch::Page::video) << qint64(0)
                                             << qint64(0);
        // Empty id segments still match the video page and read as 0.
        QTest::newRow("video, ids missing") << QStringLiteral("/ydl/video//") << int(RouteMatch::Page::video) << qint64(0)
                                            << qint64(0);
        QTest::newRow("settings") << QStringLiteral("/ydl/settings") << int(RouteMatch::Page::settings) << qint64(0) << qint64(0);
        QTest::newRow("about") << QStringLiteral("/ydl/about") << int(RouteMatch::Page::about) << qint64(0) << qint64(0);
        QTest::newRow("unknown") << QStringLiteral("/ydl/nowhere") << -1 << qint64(0) << qint64(0);
    }
    void routes()
    {
        QFETCH(QString, location);
        QFETCH(int, page);
        QFETCH(qint64, folder);
        QFETCH(qint64, file);
        // match gives back nothing for an unknown location, and otherwise the page and both ids.
        const auto match = Router::match(location);
        if (page < 0) {
            QVERIFY(!match);
            return;
        }
        QVERIFY(match);
        QCOMPARE(int(match->page), page);
        QCOMPARE(match->folderId, folder);
        QCOMPARE(match->fileId, file);
    }

    void themeSwitchIsStoredAndApplied()
    {
        auto app = startApp();
        NavigationPane *pane = app->home().pane();
        // Clicking light while already light stores 1 again.
        pane->lightButton()->click(); // already light: nothing changes
        QCOMPARE(storage().themeMode(), 1);
        pane->darkButton()->click();
        // Theme modes are stored as 1 for light and 2 for dark.
        QCOMPARE(storage().themeMode(), 2);
        // The colours move to the dark ones, passing through the colours in between.
        QList<QColor> seen;
        // QTRY_VERIFY re-evaluates the comma expression on each poll, so every sampled window
        // colour is appended to seen until the dark colour 0x131417 is reached.
        QTRY_VERIFY((seen.append(QApplication::palette().color(QPalette::Window)),
                     seen.last() == QColor(0x13, 0x14, 0x17)));
        // At least one sample is neither white nor the dark colour, so the change passed through
        // colours in between.
        QVERIFY(std::any_of(seen.cbegin(), seen.cend(), [](const QColor &c) {
            return c != QColor(Qt::white) && c != QColor(0x13, 0x14, 0x17);
        }));
        QVERIFY(pane->darkButton()->isChecked());
        QVERIFY(!pane->lightButton()->isChecked());
        pane->lightButton()->click();
        QCOMPARE(storage().themeMode(), 1);
        QTRY_COMPARE(QApplication::palette().color(QPalette::Window), QColor(Qt::white));
        const VisualTheme half = AppTheme::interpolate(AppTheme::lightTheme(), AppTheme::darkTheme(), 0.5);
        QCOMPARE(half.pageBackground, QColor(0x89, 0x8A, 0x8B));
        // At a factor of 1.0, the interpolation lands exactly on the dark colour set.
        QCOMPARE(AppTheme::interpolate(AppTheme::lightTheme(), AppTheme::darkTheme(), 1.0).colors, AppColor::dark());
        // Halfway between the two sets of colours.
        QCOMPARE(AppColor::light().lerp(AppColor::dark(), 0.5).controlColor, QColor(0x8F, 0x94, 0x9D));
        QCOMPARE(AppColor::light().lerp(AppColor::dark(), 1.0), AppColor::dark());
    }

    void languageSwitchAppliesAtOnce_data()
    {
        QTest::addColumn<QString>("stored");
        QTest::addColumn<QString>("variant");
        QTest::newRow("German") << QStringLiteral("de") << QStringLiteral("de");
        QTest::newRow("traditional Chinese") << QStringLiteral("zh_TW") << QStringLiteral("zh_TW");
        QTest::newRow("simplified Chinese") << QStringLiteral("zh_CN") << QStringLiteral("zh_CN");
        QTest::newRow("Arabic") << QStringLiteral("ar") << QStringLiteral("ar");
        // An unoffered language is still stored as given, while the texts fall back to English.
        QTest::newRow("not offered") << QStringLiteral("tl") << QStringLiteral("en");
    }
    void languageSwitchAppliesAtOnce()
    {
        QFETCH(QString, stored);
        QFETCH(QString, variant);
        auto app = startApp();
        // setLocale both stores the code and switches the texts at once.
        app->theme().setLocale(LocaleCode::fromString(stored));
        QCOMPARE(storage().locale().toString(), stored);
        QCOMPARE(l10n().variant(), variant);
        // The expected texts come from the table for the variant, not from literals, so every row
        // uses the same checks.
        const auto table = AppLocalizations::lookup(LocaleCode::fromString(variant));
        QCOMPARE(app->home().pane()->downloadButton()->text(), table->downloadFiles());
        QCOMPARE(app->home().pane()->itemTitles().first(), table->allFiles());
        // Every row, the Arabic one included, expects left-to-right layout.
        QCOMPARE(QApplication::layoutDirection(), Qt::LeftToRight);
        // Back to English with an empty second part, shown by the English "All Files" title.
        app->theme().setLocale({QStringLiteral("en"), {}});
        QCOMPARE(app->home().pane()->itemTitles().first(), QStringLiteral("All Files"));
    }

    void closeButtonHidesToTheTray()
    {
        // Stored before startApp, so the tray is active once the app is up.
        storage().setIsMinimizeToTray(true);
        auto app = startApp();
        app->router().replace(QStringLiteral("/ydl/about"));
        QVERIFY(m_window->isVisible());
        // close() returns false: the window is hidden instead, and the route resets to the
        // Download folder.
        QVERIFY(!m_window->close());
        QVERIFY(!m_window->isVisible());
        QCOMPARE(app->router().location(), QStringLiteral("/ydl/sidebar/6"));

        // The tray menu brings it back, hides it, and ends the program.
        auto tray = m_registry->get<TrayManagerService>();
        QVERIFY(tray->isActive());
        const QList<QAction *> actions = tray->menu()->actions();
        // Show, Hide, a separator, then Exit.
        QCOMPARE(actions.size(), 4);
        QCOMPARE(actions[0]->text(), QStringLiteral("Show window"));
        QCOMPARE(actions[1]->text(), QStringLiteral("Hide"));
        QVERIFY(actions[2]->isSeparator());
        QCOMPARE(actions[3]->text(), QStringLiteral("Exit"));
        actions[0]->trigger();
        QVERIFY(m_window->isVisible());
        actions[1]->trigger();
        QVERIFY(!m_window->isVisible());
        int exits = 0;
        // The test counts calls to the handler in place of ending the program.
        app->home().setExitHandler([&exits] { ++exits; });
        actions[3]->trigger();
        QTRY_COMPARE(exits, 1);
        // A second Exit while the program is already ending does not call the handler again.
        actions[3]->trigger(); // ending already
        QTest::qWait(50);
        QCOMPARE(exits, 1);
    }

    void closeButtonAsksWithoutTheTray()
    {
        storage().setIsMinimizeToTray(false);
        auto app = startApp();
        QVERIFY(!m_registry->get<TrayManagerService>()->isActive());
        int exits = 0;
        app->home().setExitHandler([&exits] { ++exits; });
        // Cancel first, then Confirm: the exit count must stay 0 after Cancel and become 1 only
        // after Confirm.
        for (const bool confirm : {false, true}) {
            QVERIFY(!m_window->close());
            QMessageBox *dialog = nullptr;
            // The dialog is looked up by object name and may only appear after close() has
            // returned, hence the retry.
            QTRY_VERIFY((dialog = m_window->findChild<QMessageBox *>(QStringLiteral("CloseConfirmation"))));
            QCOMPARE(dialog->text(), QStringLiteral("Would you like to close this window?"));
            QVERIFY(m_window->isVisible());
            const auto buttons = dialog->buttons();
            QAbstractButton *button = nullptr;
            for (QAbstractButton *candidate : buttons)
                if (candidate->text() == (confirm ? QStringLiteral("Confirm") : QStringLiteral("Cancel")))
                    button = candidate;
            QVERIFY(button);
            button->click();
            QTRY_VERIFY(!m_window->findChild<QMessageBox *>(QStringLiteral("CloseConfirmation")));
            QTRY_COMPARE(exits, confirm ? 1 : 0);
        }
    }

    void copiedLinks_data()
    {
        QTest::addColumn<QStringList>("copies");
        QTest::addColumn<QList<bool>>("focused");
        QTest::addColumn<bool>("popup");
        QTest::addColumn<int>("offers");
        const QString video = QStringLiteral("https://www.youtube.com/watch?v=abc");
        // A link copied twice in a row is offered only once.
        QTest::newRow("same link twice") << QStringList{video, video} << QList<bool>{false, false} << true << 1;
        // Neither a watch link on another site nor a youtu.be short link is offered.
        QTest::newRow("not a video link") << QStringList{QStringLiteral("https://example.org/watch?v=1"),
                                                         QStringLiteral("https://youtu.be/abc")}
                                          << QList<bool>{false, false} << true << 0;
        QTest::newRow("facebook video") << QStringList{QStringLiteral("https://www.facebook.com/watch?v=42")}
                                        << QList<bool>{false} << true << 1;
        // Copied while the window has focus, the link is not offered, and copying it again
        // unfocused does not offer it either.
        QTest::newRow("copied while focused, then again") << QStringList{video, video} << QList<bool>{true, false}
                                                          << true << 0;
        QTest::newRow("pop-ups off") << QStringList{video} << QList<bool>{false} << false << 0;
    }
    void copiedLinks()
    {
        QFETCH(QStringList, copies);
        QFETCH(QList<bool>, focused);
        QFETCH(bool, popup);
        QFETCH(int, offers);
        bool hasFocus = false;
        // Both callbacks are read on each copy, so setting hasFocus inside the loop applies to
        // that copy alone.
        ClipboardLinkWatcher watcher([&hasFocus] { return hasFocus; }, [popup] { return popup; });
        QStringList offered;
        connect(&watcher, &ClipboardLinkWatcher::offerLink, this, [&offered](const QString &link) { offered.append(link); });
        for (int i = 0; i < copies.size(); ++i) {
            hasFocus = focused[i];
            watcher.onClipboardText(copies[i]);
        }
        QCOMPARE(offered.size(), offers);
        // The link is taken whether or not it is offered, when it is a video link.
        if (copies.first().contains(QLatin1String("watch?v=abc")))
            QCOMPARE(watcher.lastLink(), copies.first());
    }

    void notificationClickRoad()
    {
        storage().setIsMinimizeToTray(true);
        auto notifier = std::make_unique<FakeNotifier>();
        FakeNotifier *fake = notifier.get();
        AppTheme theme(storage());
        Router router(Router::sidebar(6));
        // The home page is built directly with the recording notifier, a theme and a router that
        // starts on folder 6.
        MyHomePage home(*m_registry, theme, router, m_window.get(), std::move(notifier));
        m_window->setCentralWidget(&home);
        // The notification id only becomes available after startup work has run.
        QTRY_VERIFY(!home.notificationId().isEmpty());
        router.replace(QStringLiteral("/ydl/settings"));
        // Moving to settings and hiding the window make the effects of the click visible below.
        m_window->hide();

        const QString link = QStringLiteral("https://www.youtube.com/watch?v=xyz");
        home.clipboardWatcher()->onClipboardText(link);
        QCOMPARE(fake->shown.size(), 1);
        QCOMPARE(fake->shown.first().id, home.notificationId());
        QCOMPARE(fake->shown.first().title, link);
        QCOMPARE(fake->shown.first().body, QStringLiteral("Download now!!"));

        // The click closes that notification, hands the link to the download provider, returns to
        // folder 6 and shows the window again.
        fake->click(home.notificationId());
        QCOMPARE(fake->closed, QStringList{home.notificationId()});
        QCOMPARE(m_registry->get<DownloadProvider>()->linkText(), link);
        QCOMPARE(router.location(), QStringLiteral("/ydl/sidebar/6"));
        QVERIFY(m_window->isVisible());
        // Takes home back from the window, because QMainWindow deletes its central widget and home
        // lives on the stack.
        m_window->takeCentralWidget();
    }

    void splashWaitsForRunningDownloads()
    {
        // Each download started below waits at a gate until openGate lets it finish.
        FakeTools tools(AppPaths::resourceDirectory() + QStringLiteral("/executable"));
        tools.useMeta("{\"title\": \"Clip\", \"duration\": 10}");
        tools.useGate();
        auto app = startApp();
        // The first update check (no service here) has run and left no answer.
        QTRY_VERIFY(!app->home().notificationId().isEmpty());
        auto home = m_registry->get<HomeProvider>();
        auto downloads = m_registry->get<DownloadManager>();
        const qint64 id = startDownload();
        // isWaiting confirms this download has reached its gate.
        QTRY_VERIFY(tools.isWaiting(id));
        QCOMPARE(downloads->runningCount(), 1);

        UpdateInfo ffmpeg;
        ffmpeg.needUpdate = true;
        // This address is meant to make the fetch fail, which the checks at the end rely on.
        ffmpeg.downloadUrl = QStringLiteral("https://127.0.0.1:9/ffmpeg.zip"); // nothing listens there
        home->setUpdateInfo(UpdateInfo{}.copyWith(ffmpeg, UpdateInfo{}));
        home->setNeedUpdate(true);
        // While a download is running, the splash is held back.
        QVERIFY(!app->home().isShowingSplash());

        // The shell reacts first; the splash shows as soon as the download has ended.
        bool shownAtEnd = false;
        // Records whether the splash is already showing at the moment the running count drops to
        // 0.
        connect(downloads.get(), &DownloadManager::runningCountChanged, this,
                [&](int count) { shownAtEnd = count == 0 && app->home().isShowingSplash(); });
        tools.openGate(id);
        QTRY_VERIFY(shownAtEnd);
        // The fetch fails; the splash hands back to the shell.
        QTRY_VERIFY(!home->needUpdate());
        QTRY_VERIFY(!app->home().isShowingSplash());
    }

    void exitStopsDownloadsAndWritesTheSettings()
    {
        FakeTools tools(AppPaths::resourceDirectory() + QStringLiteral("/executable"));
        tools.useMeta("{\"title\": \"Clip\", \"duration\": 10}");
        tools.useGate();
        storage().setIsMinimizeToTray(true);
        auto app = startApp();
        const qint64 running = startDownload();
        QTRY_VERIFY(tools.isWaiting(running));
        // Three more downloads are started after the first one has reached its gate.
        const qint64 waiting[] = {startDownload(), startDownload(), startDownload()};
        auto downloads = m_registry->get<DownloadManager>();
        QCOMPARE(downloads->runningCount(), 3);

        int exits = 0;
        app->home().setExitHandler([&exits] { ++exits; });
        storage().setThemeMode(2);
        // Action index 3 is Exit, as closeButtonHidesToTheTray checks.
        m_registry->get<TrayManagerService>()->menu()->actions().at(3)->trigger();
        QVERIFY(app->home().isExiting());
        QVERIFY(!m_window->isVisible());
        QTRY_COMPARE(exits, 1);
        QCOMPARE(downloads->runningCount(), 0);
        auto store = m_registry->get<LibraryStore>();
        // Both the gated download and the later ones end up paused, not left running.
        QCOMPARE(store->getFile(running)->status, valueOf(DownloadStatus::paused));
        for (qint64 id : waiting)
            QCOMPARE(store->getFile(id)->status, valueOf(DownloadStatus::paused));
        // The settings reached the disk before the end.
        QFile settings(storage().filePath());
        QVERIFY(settings.open(QIODevice::ReadOnly));
        // The theme mode set just before Exit must already be in the settings file on disk.
        QVERIFY(settings.readAll().contains("\"themeMode\": 2"));
    }

    // Explorer locations show a page with the download bar, the others a placeholder.
    void useBarPages(LumoraApp &app)
    {
        // The factory captures the registry pointer alone, not the test object.
        ServiceRegistry *registry = m_registry.get();
        // Explorer routes get a bare page holding only a DownloadBar, so these tests can find a
        // LinkInputField through findChild.
        app.home().setPageFactory([registry](const RouteMatch &route) -> QWidget * {
            if (route.page != RouteMatch::Page::explorer)
                return new PlaceholderPage(QStringLiteral("other"), QString());
            auto *page = new QWidget;
            auto *column = new QVBoxLayout(page);
            column->addWidget(new DownloadBar(ScreenParts::downloadBar(*registry), page));
            column->addStretch(1);
            return page;
        });
    }

    void ctrlLFocusesTheLinkField()
    {
        auto app = startApp();
        useBarPages(*app);
        // The window must be active for the key click to reach its shortcut.
        QVERIFY(QTest::qWaitForWindowActive(m_window.get()));
        auto *field = app->home().currentPage()->findChild<LinkInputField *>();
        QVERIFY(field);
        field->setText(QStringLiteral("https://example.org/v"));
        QTest::keyClick(m_window.get(), Qt::Key_L, Qt::ControlModifier);
        QCOMPARE(QApplication::focusWidget(), field->lineEdit());
        // Ctrl+L also selects the text already in the field.
        QCOMPARE(field->lineEdit()->selectedText(), QStringLiteral("https://example.org/v"));

        // From a page without the field, the Download folder opens with the field focused.
        app->router().replace(QStringLiteral("/ydl/settings"));
        // The placeholder page has no field, so Ctrl+L has to change the route first.
        QVERIFY(!app->home().currentPage()->findChild<LinkInputField *>());
        QTest::keyClick(m_window.get(), Qt::Key_L, Qt::ControlModifier);
        QCOMPARE(app->router().location(), QStringLiteral("/ydl/sidebar/6"));
        field = app->home().currentPage()->findChild<LinkInputField *>();
        QVERIFY(field);
        // Focus reaches the new page's field only after the route change, hence the retry.
        QTRY_COMPARE(QApplication::focusWidget(), field->lineEdit());
    }

    // While a playlist is listed the whole window is blocked: the navigation pane and the
    // window's shortcuts too, so the page that waits for the list cannot go meanwhile.
    void aPlaylistListingBlocksTheWholeWindow()
    {
        auto app = startApp();
        QVERIFY(QTest::qWaitForWindowActive(m_window.get()));
        auto *page = qobject_cast<ExplorerPage *>(app->home().currentPage());
        QVERIFY(page);
        const QString start = app->router().location();
        QToolButton *settings = app->home().pane()->itemFor(QStringLiteral("/ydl/settings"));
        // The settings item's centre, in window coordinates.
        const QPoint onSettings = settings->mapTo(m_window.get(), settings->rect().center());
        // Clicks whatever widget lies at that point, so while the overlay is up the click lands on
        // the overlay and not on the pane item.
        const auto clickSettings = [&] {
            QWidget *target = m_window->childAt(onSettings);
            QTest::mouseClick(target, Qt::LeftButton, {}, target->mapFrom(m_window.get(), onSettings));
        };

        Q_EMIT page->downloadBar()->loadingChanged(true);
        LoadingOverlay *overlay = page->loadingOverlay();
        QVERIFY(overlay->isVisible());
        // The overlay spans the whole window, pane included.
        QCOMPARE(overlay->geometry(), m_window->rect());
        QCOMPARE(m_window->childAt(onSettings), overlay);
        clickSettings();
        // The shortcut and Tab go to whichever widget has focus, as real key presses would.
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_L, Qt::ControlModifier);
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        // Runs any queued reaction before the route and focus are checked.
        QCoreApplication::processEvents();
        QCOMPARE(app->router().location(), start);
        QCOMPARE(app->home().currentPage(), page);
        QCOMPARE(QApplication::focusWidget(), overlay);

        // With loading over, the same click reaches the pane and opens settings.
        Q_EMIT page->downloadBar()->loadingChanged(false);
        QVERIFY(!overlay->isVisible());
        clickSettings();
        QCOMPARE(app->router().location(), QStringLiteral("/ydl/settings"));
    }

    void droppedLinks_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QString>("payload");
        QTest::addColumn<QString>("expected"); // empty: the drag is refused
        QTest::newRow("url") << QStringLiteral("url") << QStringLiteral("https://www.youtube.com/watch?v=abc")
                             << QStringLiteral("https://www.youtube.com/watch?v=abc");
        // Whitespace is removed everywhere, the inner space too: "a b" becomes "ab".
        QTest::newRow("text with white space") << QStringLiteral("text")
                                               << QStringLiteral(" https://example.org/a b\n")
                                               << QStringLiteral("https://example.org/ab");
        QTest::newRow("words") << QStringLiteral("text") << QStringLiteral("hello there") << QString();
        QTest::newRow("ftp") << QStringLiteral("url") << QStringLiteral("ftp://example.org/a.mp4") << QString();
        QTest::newRow("local file") << QStringLiteral("url") << QStringLiteral("file:///tmp/a.mp4") << QString();
    }
    void droppedLinks()
    {
        QFETCH(QString, kind);
        QFETCH(QString, payload);
        QFETCH(QString, expected);
        auto app = startApp();
        useBarPages(*app);
        app->router().replace(QStringLiteral("/ydl/about"));
        auto *provider = m_registry->get<DownloadProvider>().get();
        // A link set beforehand, which an accepted drop must replace.
        provider->setLinkText(QStringLiteral("https://before.example/x"));

        QMimeData data;
        if (kind == QLatin1String("url"))
            data.setUrls({QUrl(payload)});
        else
            data.setText(payload);
        MyHomePage &home = app->home();
        const QPoint at = home.rect().center();
        QDragEnterEvent enter(at, Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(&home, &enter);
        // The drag is accepted exactly when the row expects a link. A refused drag leaves the
        // About page in place.
        QCOMPARE(enter.isAccepted(), !expected.isEmpty());
        if (expected.isEmpty()) {
            QCOMPARE(app->router().location(), QStringLiteral("/ydl/about"));
            return;
        }
        QDropEvent drop(QPointF(at), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(&home, &drop);
        QVERIFY(drop.isAccepted());
        QCOMPARE(provider->linkText(), expected);
        // An accepted drop opens the Download folder, with the link shown in its field.
        QCOMPARE(app->router().location(), QStringLiteral("/ydl/sidebar/6"));
        auto *field = home.currentPage()->findChild<LinkInputField *>();
        QVERIFY(field);
        QCOMPARE(field->text(), expected);
    }

private:
    // Adds a record to both the All Files and Download folders, starts it, and returns file.id as
    // read after addFile and start.
    qint64 startDownload()
    {
        auto store = m_registry->get<LibraryStore>();
        YdlFile file(QStringLiteral("mp4"), {}, 0, 0, {}, QStringLiteral("1-1-2025"),
                     QStringLiteral("https://example.org/v"), QStringLiteral("720"));
        store->addFile(file, {RootFolderId::all, RootFolderId::download});
        m_registry->get<DownloadManager>()->start(file, {});
        return file.id;
    }
};

LUMORA_WIDGET_TEST_MAIN(HomeShellTest)
#include "HomeShellTest.moc"
