// SPDX-License-Identifier: GPL-3.0-or-later
#include "LocalMediaServer.h"
#include "ReleaseFixtures.h"
#include "TestEnvironment.h"
#include "UpdateFixtures.h"
#include "WidgetTestMain.h"

#include "base/AppTheme.h"
#include "base/Localization.h"
#include "base/Router.h"
#include "base/TrayManagerService.h"
#include "data/StorageService.h"
#include "net/HttpClient.h"
#include "pages/DownloadFolderCard.h"
#include "pages/SettingsPage.h"
#include "pages/SettingsView.h"
#include "registry/ServiceRegistry.h"
#include "services/FileService.h"
#include "update/ToolLocator.h"
#include "update/ToolSettings.h"
#include "update/ToolUpdateFlow.h"
#include "update/UpdateService.h"
#include "widgets/CustomDropDownButton.h"
#include "widgets/InfoBar.h"
#include "window/AppServices.h"
#include "window/LumoraApp.h"
#include "window/MyHomePage.h"
#include "window/NavigationPane.h"

#include <QCheckBox>
#include <QFileDialog>
#include <QLabel>
#include <QMainWindow>
#include <QMenu>
#include <QPushButton>
#include <QSystemTrayIcon>
#include <QSignalSpy>
#include <QToolButton>

#include <optional>

// QTest::addColumn needs a registered metatype for each column type. Without these two
// declarations, the channel and severity columns below would not compile.
Q_DECLARE_METATYPE(YtDlpChannel)
Q_DECLARE_METATYPE(InfoBar::Severity)

class SettingsPageTest : public QObject
{
    Q_OBJECT

    std::unique_ptr<ServiceRegistry> m_registry;
    // cleanup destroys the application before the window, and the release pages before the server
    // they were built on.
    std::unique_ptr<QMainWindow> m_window;
    std::unique_ptr<LumoraApp> m_app;
    // Made once in initTestCase and kept for every test. It is optional because creating it can
    // fail.
    std::optional<TlsIdentity> m_identity;
    OpenPgpTestKey m_releaseKey;
    // m_server and m_pages exist only in tests that call serveReleasePages, and are null
    // otherwise.
    std::unique_ptr<LocalMediaServer> m_server;
    std::unique_ptr<ReleasePages> m_pages;

    // Both helpers dereference registry lookups, so they are only usable between init and cleanup.
    StorageService &storage() { return *m_registry->get<StorageService>(); }
    FileService &files() { return *m_registry->get<FileService>(); }

    void startApp()
    {
        m_app = std::make_unique<LumoraApp>(*m_registry, m_window.get());
        setUpMainWindow(m_window.get());
    }

    // The settings page as the pane opens it.
    SettingsView *openSettings()
    {
        // Navigates only when another route is shown. On the page already, it returns the view
        // shown now, so tests that need a freshly built page go elsewhere first.
        if (m_app->router().location() != QLatin1String("/ydl/settings"))
            m_app->router().replace(QStringLiteral("/ydl/settings"));
        auto *page = qobject_cast<SettingsPage *>(m_app->home().currentPage());
        return page ? page->view() : nullptr;
    }

    // Chooses an entry of the language drop-down as a user does: open the menu, pick the entry.
    bool pickLanguage(SettingsView *view, const QString &displayName)
    {
        CustomDropDownButton *button = view->languageButton();
        // showMenu must run before the menu is read. It returns false when there is no menu or
        // when no entry's text equals displayName exactly.
        button->showMenu();
        if (!button->menu())
            return false;
        const auto actions = button->menu()->actions();
        for (QAction *action : actions) {
            if (action->text() == displayName) {
                action->trigger();
                return true;
            }
        }
        return false;
    }

    QByteArray readFile(const QString &path)
    {
        QFile file(path);
        // An unreadable file yields a marker text, so a comparison with expected program bytes
        // fails visibly instead of comparing empty data.
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<missing>");
    }

    // The release pages on a local HTTPS server the window's client trusts, Lumora's stable
    // yt-dlp in use beside a Node 22 that it accepts, automatic checks off (only the switch asks).
    void serveReleasePages()
    {
        m_server = std::make_unique<LocalMediaServer>();
        // The server uses the identity made in initTestCase. Its certificate is added to the
        // client's trust, so the HTTPS release pages can be reached.
        QVERIFY(m_server->startTls(m_identity->certificate, m_identity->key));
        m_registry->get<HttpClient>()->addTrustedCertificates({m_identity->certificate});
        m_pages = std::make_unique<ReleasePages>(*m_server, m_releaseKey);
        m_pages->configure(storage());
        ToolSettings(storage()).setAutoUpdateTools(false);
        const QString bin = makeTestFolder(QStringLiteral("bin"));
        QVERIFY(StandIn::install(bin + QStringLiteral("/node"), StandIn::node(QStringLiteral("22.11.0"))));
        auto locator = m_registry->get<ToolLocator>();
        locator->setSearchPath({bin});
        QVERIFY(StandIn::install(locator->ownYtDlp(), StandIn::ytDlp(QStringLiteral("2025.11.12"))));
    }

private Q_SLOTS:
    void initTestCase()
    {
        QString error;
        m_identity = makeLocalTlsIdentity(makeTestFolder(QStringLiteral("tls")), &error);
        QVERIFY2(m_identity, qPrintable(error));
        QVERIFY2(m_releaseKey.create(makeTestFolder(QStringLiteral("release-key")), &error), qPrintable(error));
    }

    void init()
    {
        // Every test gets fresh application paths and a new registry, so stored settings and tool
        // files never carry over from the previous test.
        useFreshAppPaths();
        m_registry = std::make_unique<ServiceRegistry>();
        AppServices::start(*m_registry);
        m_window = std::make_unique<QMainWindow>();
    }

    void cleanup()
    {
        m_app.reset();
        m_window.reset();
        m_pages.reset();
        m_server.reset();
        m_registry.reset();
    }

    void showsStoredSettings()
    {
        // Values are stored before startApp, so the page must show them on first open. The
        // minimize-to-tray switch is never written and is expected checked.
        storage().setIsShowPopup(false);
        storage().setIsUseExternalPlayer(true);
        ToolSettings(storage()).setAutoUpdateTools(false);
        startApp();
        // The pane's footer item opens the page.
        m_app->home().pane()->itemFor(QStringLiteral("/ydl/settings"))->click();
        SettingsView *view = openSettings();
        QVERIFY(view);
        QVERIFY(!view->showPopupBox()->isChecked());
        QVERIFY(view->useExternalPlayerBox()->isChecked());
        QVERIFY(view->minimizeToTrayBox()->isChecked());
        QVERIFY(!view->autoUpdateToolsBox()->isChecked());
        QCOMPARE(view->languageButton()->title(), QStringLiteral("English"));
        QCOMPARE(view->folderCard()->shownFolder(), files().baseDir());
        QVERIFY(view->folderCard()->folderProblemLabel()->isHidden());
        QCOMPARE(view->showPopupBox()->text(), QStringLiteral("Show popup"));
        QCOMPARE(view->useExternalPlayerBox()->text(), QStringLiteral("Use External Player"));
        QCOMPARE(view->minimizeToTrayBox()->text(), QStringLiteral("Minimize To Tray On Close"));
        QCOMPARE(view->autoUpdateToolsBox()->text(), QStringLiteral("Update download tools automatically"));
        QCOMPARE(view->autoUpdateToolsBox()->accessibleName(), view->autoUpdateToolsBox()->text());
        const auto captions = view->findChildren<QLabel *>(QStringLiteral("CardCaption"));
        // The captions are found by object name and compared in order. A new card changes both the
        // count and the indexes.
        QCOMPARE(captions.size(), 5);
        QCOMPARE(captions.at(0)->text(), QStringLiteral("DOWNLOAD PATH"));
        QCOMPARE(captions.at(1)->text(), QStringLiteral("SETTING"));
        QCOMPARE(captions.at(2)->text(), QStringLiteral("SUBTITLES"));
        QCOMPARE(captions.at(3)->text(), QStringLiteral("SIGN-IN"));
        QCOMPARE(captions.at(4)->text(), QStringLiteral("SPONSORED SEGMENTS (SPONSORBLOCK)"));
        QCOMPARE(view->folderCard()->browseButton()->text(), QStringLiteral("Browse"));
        QVERIFY(!view->languageButton()->accessibleName().isEmpty());
    }

    void switchesWriteAtOnce()
    {
        // With an update service set, automatic checks are due exactly while the switch is on
        // (the address is a closed local port: the window's own check fails quietly).
        storage().write(UpdateSettingsKey::serviceUrl, std::string("https://127.0.0.1:9/api/"));
        ToolSettings(storage()).setAutoUpdateTools(true);
        startApp();
        auto flow = m_registry->get<ToolUpdateFlow>();
        // With the address set and the switch on, a check is due. The next lines check that the
        // switch alone turns this off and on again.
        QVERIFY(flow->isAutomaticCheckDue());
        SettingsView *view = openSettings();
        QVERIFY(view->autoUpdateToolsBox()->isChecked());
        view->showPopupBox()->click();
        QVERIFY(!storage().isShowPopup());
        view->useExternalPlayerBox()->click();
        QVERIFY(storage().isUseExternalPlayer());
        view->autoUpdateToolsBox()->click();
        QVERIFY(!ToolSettings(storage()).autoUpdateTools());
        QVERIFY(!flow->isAutomaticCheckDue());
        // Leaving and coming back reads the store again.
        m_app->router().replace(QStringLiteral("/ydl/about"));
        view = openSettings();
        QVERIFY(!view->showPopupBox()->isChecked());
        QVERIFY(view->useExternalPlayerBox()->isChecked());
        QVERIFY(!view->autoUpdateToolsBox()->isChecked());
        view->autoUpdateToolsBox()->click();
        QVERIFY(ToolSettings(storage()).autoUpdateTools());
        QVERIFY(flow->isAutomaticCheckDue());
    }

    void nightlySwitchInstallsTheChosenChannel()
    {
        serveReleasePages();
        const QByteArray stable = StandIn::ytDlp(QStringLiteral("2025.11.12"));
        const QByteArray nightly = StandIn::ytDlp(QStringLiteral("2025.11.30.232843"));
        m_pages->publishYtDlp({QStringLiteral("2025.11.12"), stable});
        PublishedYtDlp nightlyRelease{QStringLiteral("2025.11.30.232843"), nightly};
        nightlyRelease.channel = YtDlpChannel::nightly;
        m_pages->publishYtDlp(nightlyRelease);
        const QString program = m_registry->get<ToolLocator>()->ownYtDlp();
        startApp();
        SettingsView *view = openSettings();
        QCheckBox *box = view->ytdlpNightlyBox();
        QVERIFY(!box->isChecked());
        QCOMPARE(box->text(), QStringLiteral("Use yt-dlp's nightly builds"));
        QCOMPARE(box->accessibleName(), box->text());
        QCOMPARE(box->accessibleDescription(), view->ytdlpNightlyExplanation()->text());
        QVERIFY(view->ytdlpNightlyExplanation()->text().startsWith(QStringLiteral("Nightly builds fix sites")));
        // TabFocus in the policy makes the switch reachable from the keyboard, which the Space
        // press below relies on.
        QVERIFY(box->focusPolicy() & Qt::TabFocus);

        // From the keyboard: the choice is stored at once, and the window's download screen
        // installs the newest nightly build.
        box->setFocus();
        QTest::keyClick(box, Qt::Key_Space);
        QVERIFY(box->isChecked());
        QCOMPARE(ToolSettings(storage()).ytdlpChannel(), YtDlpChannel::nightly);
        QTRY_VERIFY_WITH_TIMEOUT(m_app->home().isShowingSplash(), 30000);
        QTRY_COMPARE_WITH_TIMEOUT(readFile(program), nightly, 30000);
        QTRY_VERIFY_WITH_TIMEOUT(!m_app->home().isShowingSplash(), 30000);
        QCOMPARE(ToolSettings(storage()).installedYtdlpChannel(), YtDlpChannel::nightly);

        // Off again: the older stable release comes back.
        view = openSettings();
        QVERIFY(view->ytdlpNightlyBox()->isChecked());
        view->ytdlpNightlyBox()->click();
        QCOMPARE(ToolSettings(storage()).ytdlpChannel(), YtDlpChannel::stable);
        // Switching back installs the stable release again. The nightly copy it replaces is kept
        // beside it with a ".previous" suffix.
        QTRY_COMPARE_WITH_TIMEOUT(readFile(program), stable, 30000);
        QCOMPARE(readFile(program + QStringLiteral(".previous")), nightly);
        QTRY_VERIFY_WITH_TIMEOUT(!m_app->home().isShowingSplash(), 30000);
        QCOMPARE(ToolSettings(storage()).installedYtdlpChannel(), YtDlpChannel::stable);
    }

    // When a nightly build is published and the installed copy already came from nightly, nothing
    // is newer and a success bar follows. When no build is published, the check fails and an error
    // bar follows.
    void nightlySwitchSaysWhatTheCheckFound_data()
    {
        QTest::addColumn<bool>("published"); // the nightly pages have a build
        QTest::addColumn<YtDlpChannel>("installedFrom");
        QTest::addColumn<QString>("title");
        QTest::addColumn<InfoBar::Severity>("severity");
        QTest::newRow("nightly already in use") << true << YtDlpChannel::nightly << QStringLiteral("Last version installed")
                                                << InfoBar::Severity::success;
        QTest::newRow("nightly pages unreachable") << false << YtDlpChannel::stable
                                                   << QStringLiteral("Cannot check for updates") << InfoBar::Severity::error;
    }

    void nightlySwitchSaysWhatTheCheckFound()
    {
        QFETCH(bool, published);
        QFETCH(YtDlpChannel, installedFrom);
        QFETCH(QString, title);
        QFETCH(InfoBar::Severity, severity);
        serveReleasePages();
        const QString program = m_registry->get<ToolLocator>()->ownYtDlp();
        const QByteArray inUse = readFile(program);
        ToolSettings(storage()).recordYtdlpInstall(installedFrom, false);
        if (published) {
            // The published nightly build carries the very bytes in use, so a successful check
            // finds nothing to install.
            PublishedYtDlp release{QStringLiteral("2025.11.12"), inUse};
            release.channel = YtDlpChannel::nightly;
            m_pages->publishYtDlp(release);
        }
        startApp();
        SettingsView *view = openSettings();
        // The spy is made before the click, so a fast answer is not missed. wait gives up after 30
        // s.
        QSignalSpy checked(view, &SettingsView::channelUpdateChecked);
        view->ytdlpNightlyBox()->click();
        QVERIFY(checked.wait(30000));
        InfoBar *bar = InfoBar::current(view);
        QVERIFY(bar);
        QCOMPARE(bar->title(), title);
        QCOMPARE(bar->severity(), severity);
        QVERIFY(!m_app->home().isShowingSplash());
        // The choice stays (a later check tries again); the copy in use stays too.
        QCOMPARE(ToolSettings(storage()).ytdlpChannel(), YtDlpChannel::nightly);
        // In both rows the program file keeps its earlier bytes.
        QCOMPARE(readFile(program), inUse);
    }

    void trayFollowsTheSwitch()
    {
        startApp();
        auto tray = m_registry->get<TrayManagerService>();
        // The tray is active by default. Each click writes the setting and switches the tray at
        // once.
        QVERIFY(tray->isActive());
        SettingsView *view = openSettings();
        view->minimizeToTrayBox()->click();
        QVERIFY(!storage().isMinimizeToTray());
        QVERIFY(!tray->isActive());
        view->minimizeToTrayBox()->click();
        QVERIFY(storage().isMinimizeToTray());
        QVERIFY(tray->isActive());
        QVERIFY(tray->trayIcon()->isVisible());
        QStringList labels;
        const auto actions = tray->menu()->actions();
        for (const QAction *action : actions)
            labels.append(action->isSeparator() ? QStringLiteral("-") : action->text());
        QCOMPARE(labels, (QStringList{QStringLiteral("Show window"), QStringLiteral("Hide"), QStringLiteral("-"),
                                      QStringLiteral("Exit")}));
    }

    void groupsByWindowWidth_data()
    {
        QTest::addColumn<int>("width");
        QTest::addColumn<bool>("sideBySide");
        // 1099 and 1100 sit on either side of the width at which the groups move side by side.
        QTest::newRow("1099: stacked") << 1099 << false;
        QTest::newRow("1100: side by side") << 1100 << true;
        QTest::newRow("1400: side by side") << 1400 << true;
    }
    void groupsByWindowWidth()
    {
        QFETCH(int, width);
        QFETCH(bool, sideBySide);
        startApp();
        SettingsView *view = openSettings();
        m_window->resize(width, 700);
        // Resizing takes effect through events, hence the polling compares.
        QTRY_COMPARE(m_window->width(), width);
        QTRY_COMPARE(view->groupsSideBySide(), sideBySide);
        // Maps each box's top-left corner into the view, so boxes under different parents can be
        // compared.
        const auto at = [view](QWidget *box) { return box->mapTo(view, QPoint()); };
        // The tools switch stands below the tray switch in the second group.
        QTRY_COMPARE(at(view->autoUpdateToolsBox()).x(), at(view->minimizeToTrayBox()).x());
        QVERIFY(at(view->autoUpdateToolsBox()).y() >= at(view->minimizeToTrayBox()).y() + view->minimizeToTrayBox()->height());
        if (sideBySide) {
            QTRY_COMPARE(at(view->minimizeToTrayBox()).y(), at(view->showPopupBox()).y());
            const int groupOneRight = qMax(at(view->showPopupBox()).x() + view->showPopupBox()->width(),
                                           at(view->useExternalPlayerBox()).x() + view->useExternalPlayerBox()->width());
            // Side by side, the tray switch lines up with the popup switch and stands at least 120
            // px right of the wider of the first group's two boxes.
            QVERIFY(at(view->minimizeToTrayBox()).x() - groupOneRight >= 120);
        } else {
            QTRY_COMPARE(at(view->minimizeToTrayBox()).x(), at(view->showPopupBox()).x());
            // Stacked, the tray switch shares the popup switch's left edge and starts at least 24
            // px below the external-player switch.
            QVERIFY(at(view->minimizeToTrayBox()).y() >= at(view->useExternalPlayerBox()).y() + 24);
        }
    }

    void traditionalChineseAtOnceAndAgain()
    {
        startApp();
        SettingsView *view = openSettings();
        QVERIFY(pickLanguage(view, QStringLiteral("繁體中文")));
        // Picking the entry stores the locale and swaps the global texts to the table for that
        // locale.
        QCOMPARE(storage().locale().toString(), QStringLiteral("zh_TW"));
        const auto table = AppLocalizations::lookup(LocaleCode::fromString(QStringLiteral("zh_TW")));
        QCOMPARE(l10n().setting(), table->setting());
        QVERIFY(l10n().setting() != QLatin1String("Setting"));
        // Every text at once: the pane and the page, rebuilt in the new language.
        QCOMPARE(m_app->home().pane()->itemFor(QStringLiteral("/ydl/settings"))->text(), table->setting());
        // The view shown now must already be the rebuilt one, with the new language's texts.
        view = openSettings();
        QVERIFY(view);
        QCOMPARE(view->showPopupBox()->text(), table->showPopup());
        QCOMPARE(view->languageButton()->title(), QStringLiteral("繁體中文"));
        // Leaving the page and opening it again selects the same row.
        m_app->router().replace(Router::sidebar(6));
        view = openSettings();
        QCOMPARE(view->language().countryCode, QStringLiteral("TW"));
        QCOMPARE(view->languageButton()->title(), QStringLiteral("繁體中文"));
        // Back to English the same way.
        QVERIFY(pickLanguage(view, QStringLiteral("English")));
        QCOMPARE(storage().locale().toString(), QStringLiteral("en"));
        QCOMPARE(openSettings()->showPopupBox()->text(), QStringLiteral("Show popup"));
    }

    void handEditedLocale_data()
    {
        QTest::addColumn<QString>("stored");
        QTest::addColumn<QString>("shown");
        // Unknown and empty locales fall back to English. A known language with another country
        // shows that language's entry: zh_HK shows Simplified Chinese and de_AT shows German.
        QTest::newRow("no such language") << QStringLiteral("xx_YY") << QStringLiteral("English");
        QTest::newRow("empty") << QString() << QStringLiteral("English");
        QTest::newRow("Chinese, other country") << QStringLiteral("zh_HK") << QStringLiteral("简体中文");
        QTest::newRow("German with a country") << QStringLiteral("de_AT") << QStringLiteral("Deutsch");
    }
    void handEditedLocale()
    {
        QFETCH(QString, stored);
        QFETCH(QString, shown);
        storage().write(SettingsKey::locale, stored.toStdString());
        startApp();
        SettingsView *view = openSettings();
        QVERIFY(view);
        QCOMPARE(view->languageButton()->title(), shown);
    }

    void folderPicked()
    {
        startApp();
        SettingsView *view = openSettings();
        const QString before = files().baseDir();
        // Browse opens the system's picker without blocking the window.
        view->folderCard()->browseButton()->click();
        QFileDialog *dialog = view->folderCard()->folderDialog();
        QVERIFY(dialog);
        QVERIFY(dialog->isVisible());
        QCOMPARE(dialog->fileMode(), QFileDialog::Directory);
        // Cancelling changes nothing.
        dialog->reject();
        QCOMPARE(files().baseDir(), before);
        // An empty stored path means nothing has been chosen. Cancelling must keep it that way.
        QCOMPARE(storage().pathDonwload(), QString());

        // A folder picked in the dialog takes effect at once.
        const QString picked = makeTestFolder(QStringLiteral("picked"));
        view->folderCard()->browseButton()->click();
        QTRY_VERIFY(view->folderCard()->folderDialog());
        view->folderCard()->folderDialog()->setDirectory(picked);
        view->folderCard()->folderDialog()->selectFile(picked);
        // accept is invoked by name as a slot, which takes the file selected just before.
        QMetaObject::invokeMethod(view->folderCard()->folderDialog(), "accept");
        QCOMPARE(storage().pathDonwload(), picked);
        QCOMPARE(files().baseDir(), picked);

        // A folder that does not exist yet is created.
        const QString chosen = makeTestFolder(QStringLiteral("chosen")) + QStringLiteral("/new/Lumora");
        // applyFolder creates the missing nested folders and applies the folder at once, as the
        // checks below show.
        view->folderCard()->applyFolder(chosen);
        QCOMPARE(storage().pathDonwload(), chosen);
        QCOMPARE(files().baseDir(), chosen);
        QVERIFY(QFileInfo(chosen).isDir());
        QCOMPARE(view->folderCard()->shownFolder(), chosen);
        QCOMPARE(view->folderCard()->pathLabel()->toolTip(), chosen);
        QVERIFY(view->folderCard()->folderProblemLabel()->isHidden());
    }

    void unusableFolderKeepsTheOneInForce_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::newRow("below a file") << QStringLiteral("file");
        QTest::newRow("read-only system folder") << QStringLiteral("proc");
    }
    void unusableFolderKeepsTheOneInForce()
    {
        QFETCH(QString, kind);
        startApp();
        SettingsView *view = openSettings();
        const QString before = files().baseDir();
        QString bad;
        if (kind == QLatin1String("file")) {
            // Also for root, who may write anywhere: a folder cannot be made below a file.
            const QString file = makeTestFolder(QStringLiteral("bad")) + QStringLiteral("/plain-file");
            QFile out(file);
            QVERIFY(out.open(QIODevice::WriteOnly));
            out.close();
            bad = file + QStringLiteral("/Lumora");
        } else {
            bad = QStringLiteral("/proc/lumora-downloads");
        }
        view->folderCard()->applyFolder(bad);
        QCOMPARE(files().baseDir(), before);
        QCOMPARE(storage().pathDonwload(), QString());
        QCOMPARE(view->folderCard()->shownFolder(), before);
        QVERIFY(view->folderCard()->folderProblemLabel()->isVisible());
        QVERIFY2(view->folderCard()->folderProblemLabel()->text().contains(bad), qPrintable(view->folderCard()->folderProblemLabel()->text()));
        // A rejected folder leaves nothing behind: the old folder stays in force, nothing is
        // stored, the problem label names the bad path, and no folder is created.
        QVERIFY(!QFileInfo::exists(bad));
    }

    void folderRemovedAfterwards_data()
    {
        QTest::addColumn<QString>("locale");
        QTest::newRow("English") << QStringLiteral("en");
        QTest::newRow("Japanese") << QStringLiteral("ja");
    }
    void folderRemovedAfterwards()
    {
        QFETCH(QString, locale);
        storage().write(SettingsKey::locale, locale.toStdString());
        const QString chosen = makeTestFolder(QStringLiteral("removed")) + QStringLiteral("/Lumora");
        startApp();
        openSettings()->folderCard()->applyFolder(chosen);
        QCOMPARE(files().baseDir(), chosen);
        // The folder is removed after it was applied, so the problem only shows when the page is
        // opened again.
        QVERIFY(QDir(chosen).removeRecursively());
        // Opening the page again says that downloads cannot go there; the folder stays in force.
        m_app->router().replace(Router::sidebar(6));
        SettingsView *view = openSettings();
        QCOMPARE(view->folderCard()->shownFolder(), chosen);
        QVERIFY(view->folderCard()->folderProblemLabel()->isVisible());
        QCOMPARE(FileService::folderProblem(chosen), FileService::FolderProblem::missing);
        // Said in the page's language, the reason too.
        const auto table = AppLocalizations::lookup(LocaleCode::fromString(locale));
        // The label's text is built from the page's language table.
        QCOMPARE(view->folderCard()->folderProblemLabel()->text(), table->downloadsCannotGoHere().arg(table->folderDoesNotExist()));
        const auto english = AppLocalizations::lookup({QStringLiteral("en"), {}});
        const QString inEnglish = english->downloadsCannotGoHere().arg(english->folderDoesNotExist());
        // The label matches the English text only in the English row, which proves the Japanese
        // row is really translated.
        QCOMPARE(view->folderCard()->folderProblemLabel()->text() == inEnglish, locale == QLatin1String("en"));
    }
};

LUMORA_WIDGET_TEST_MAIN(SettingsPageTest)
#include "SettingsPageTest.moc"
