// SPDX-License-Identifier: GPL-3.0-or-later
#include "RecordingLinkOpener.h"
#include "UpdateServiceFixture.h"
#include "WidgetTestMain.h"

#include "LocalMediaServer.h"
#include "base/DownloadProvider.h"
#include "base/HomeProvider.h"
#include "base/HostServices.h"
#include "base/Router.h"
#include "base/TrayManagerService.h"
#include "data/LibraryStore.h"
#include "data/StorageService.h"
#include "pages/AboutPage.h"
#include "registry/ServiceRegistry.h"
#include "services/FileService.h"
#include "update/ToolSettings.h"
#include "update/ToolUpdateFlow.h"
#include "update/UpdateService.h"
#include "widgets/InfoBar.h"
#include "window/LumoraApp.h"
#include "window/MyHomePage.h"

#include <QLabel>
#include <QMainWindow>
#include <QMessageBox>
#include <QPushButton>
#include <nlohmann/json.hpp>


namespace {
// Builds one tool entry of the update answer: an update flag, the latest version, and an archive
// address built from that version.
nlohmann::json toolJson(const std::string &version, bool update)
{
    return {{"update", update}, {"latest_version", version}, {"download_url", "https://127.0.0.1:9/" + version + ".zip"}};
}

// Builds the body that the fixture's server returns for /api/version.php. Each flag independently
// says whether the application, yt-dlp or ffmpeg has an update. The release notes text is what
// newApplicationVersion expects as the dialog text.
QByteArray answer(bool applicationUpdate, bool ytdlpUpdate, bool ffmpegUpdate)
{
    const nlohmann::json json{{"update", applicationUpdate},
                              {"latest_version", "1.3.0"},
                              {"download_url", "https://127.0.0.1:9/lumora-1.3.0.deb"},
                              {"release_notes", "Faster downloads"},
                              {"ytdlp", toolJson("2024.05.27", ytdlpUpdate)},
                              {"ffmpeg", toolJson("7.0.1", ffmpegUpdate)}};
    return QByteArray::fromStdString(json.dump());
}
} // namespace

// Every test places its server answers, files and settings first and only then calls startApp, so
// the application sees them from the moment it is created.
class AboutPageTest : public QObject
{
    Q_OBJECT

    UpdateServiceFixture m_fixture;
    // m_window is rebuilt in each init. cleanup destroys m_app before m_window, so the application
    // never outlives the window it was given.
    std::unique_ptr<QMainWindow> m_window;
    std::unique_ptr<LumoraApp> m_app;
    // Counts calls of the home's exit handler. The handler is replaced in startApp, so Cancel in
    // the update dialog is counted instead of ending the test process.
    int m_exits = 0;

    ServiceRegistry &registry() { return m_fixture.registry(); }

    void startApp()
    {
        m_app = std::make_unique<LumoraApp>(registry(), m_window.get());
        // This must run before setUpMainWindow, so no path can reach the default exit handler.
        m_app->home().setExitHandler([this] { ++m_exits; });
        setUpMainWindow(m_window.get());
    }

    AboutPage *openAbout()
    {
        m_app->router().replace(QStringLiteral("/ydl/about"));
        // This is nullptr when the current page is not an AboutPage. showsProductAndVersion checks
        // for that with QVERIFY.
        return qobject_cast<AboutPage *>(m_app->home().currentPage());
    }

    // Presses "Check update" and waits until the page has dealt with the answer.
    bool checkUpdate(AboutPage *page)
    {
        // The spy exists before the click, so an emission during click() is caught by isEmpty().
        // Otherwise it waits up to 20 s, and false means the page never reported.
        QSignalSpy finished(page, &AboutPage::checkFinished);
        page->checkUpdateButton()->click();
        return !finished.isEmpty() || finished.wait(20000);
    }

    void installTools(bool ytDlp, bool ffmpeg)
    {
        // Writes a small shell script at each chosen tool path, so the check counts that tool as
        // present. A failing QVERIFY here only returns from this helper, not from the test.
        auto files = registry().get<FileService>();
        if (ytDlp)
            QVERIFY(writeFile(files->ownYtDlpPath(), "#!/bin/sh\n"));
        if (ffmpeg)
            QVERIFY(writeFile(files->ownFfmpegPath(), "#!/bin/sh\n"));
    }

private Q_SLOTS:
    void initTestCase()
    {
        QString error;
        // prepare runs once for the whole test case. The error text it fills is shown if it fails.
        QVERIFY2(m_fixture.prepare(&error), qPrintable(error));
    }

    void init()
    {
        // Each test gets a freshly started engine. The window-level services are registered on top
        // of it before any window exists.
        QVERIFY(m_fixture.start());
        // The window's own services on top of the engine the fixture started.
        auto home = std::make_shared<HomeProvider>(*registry().get<LibraryStore>());
        // The provider is initialised before it is registered.
        home->init();
        registry().registerService(home);
        registry().registerService(std::make_shared<TrayManagerService>());
        registry().registerService(std::make_shared<DownloadProvider>());
        // Sends update checks to the fixture server's /api/ path, where tests add their
        // version.php answer. failedCheckSaysSo clears this key to exercise the path without a
        // service.
        m_fixture.storage().write(UpdateSettingsKey::serviceUrl,
                                  m_fixture.server().url(QStringLiteral("/api/")).toString().toStdString());
        m_window = std::make_unique<QMainWindow>();
        m_exits = 0;
    }

    void cleanup()
    {
        // Tear-down runs in reverse order of creation: application, window, then the fixture's
        // engine and server.
        m_app.reset();
        m_window.reset();
        m_fixture.stop();
    }

    void showsProductAndVersion()
    {
        startApp();
        AboutPage *page = openAbout();
        QVERIFY(page);
        // Every QLabel text on the page is collected, so each expected text only needs to appear
        // somewhere, in any order.
        QStringList texts;
        const auto labels = page->findChildren<QLabel *>();
        for (const QLabel *label : labels)
            texts.append(label->text());
        QVERIFY(texts.contains(QStringLiteral("About")));
        QVERIFY(texts.contains(QStringLiteral("LUMORA YOUTUBE DOWNLOADER")));
        QVERIFY(texts.contains(QStringLiteral("Current version")));
        QVERIFY(texts.contains(QStringLiteral("1.2.0")));
        QCOMPARE(page->checkUpdateButton()->text(), QStringLiteral("Check update"));
        QStringList links;
        for (const QPushButton *link : page->linkButtons())
            links.append(link->text());
        // The order of the four link buttons matters: websiteLinks picks index 1, the privacy
        // link.
        QCOMPARE(links, (QStringList{QStringLiteral("Term of Service"), QStringLiteral("Privacy Policy"),
                                     QStringLiteral("Refund Policy"), QStringLiteral("Contact Us")}));
    }

    void websiteLinks_data()
    {
        QTest::addColumn<QString>("website");
        // The privacy column is derived from the website setting. It stays empty when there is no
        // usable website, and then the button must be disabled.
        QTest::addColumn<QString>("privacy"); // empty: the links are disabled
        QTest::addColumn<QString>("tooltipWord");
        QTest::newRow("not set") << QString() << QString() << QStringLiteral("not set");
        QTest::newRow("set") << QStringLiteral("https://lumora.example/") << QStringLiteral("https://lumora.example/privatePolicy")
                             << QStringLiteral("https://lumora.example/privatePolicy");
        // A website that is not a web address gets the same treatment as a missing one: disabled
        // link, with a tooltip that says why.
        QTest::newRow("not a web address") << QStringLiteral("javascript:alert(1)") << QString()
                                           << QStringLiteral("not a web address");
    }
    void websiteLinks()
    {
        QFETCH(QString, website);
        QFETCH(QString, privacy);
        QFETCH(QString, tooltipWord);
        // For "not set" the key is never written, so the page sees no stored website at all.
        if (!website.isEmpty())
            m_fixture.storage().write(SettingsKey::websiteUrl, website.toStdString());
        // The runner's link opener, as the page finds it by name.
        QObject platformServices;
        auto *opener = new RecordingLinkOpener;
        opener->setObjectName(QStringLiteral("link_opener"));
        // The opener is parented to the stack object, so it is deleted when this test returns.
        opener->setParent(&platformServices);
        registry().registerService(std::make_shared<HostServices>(&platformServices));
        startApp();
        AboutPage *page = openAbout();
        QPushButton *link = page->linkButtons().at(1);
        QCOMPARE(link->isEnabled(), !privacy.isEmpty());
        QVERIFY2(link->toolTip().contains(tooltipWord), qPrintable(link->toolTip()));
        link->click();
        // A disabled button emits no click, so nothing is recorded. An enabled one must open
        // exactly the privacy address, once.
        QCOMPARE(opener->opened, privacy.isEmpty() ? QList<QUrl>() : QList<QUrl>{QUrl(privacy)});
    }

    void upToDate()
    {
        // The server reports no update for anything and both tools are installed, so the only
        // expected outcome is the success bar.
        m_fixture.server().addBytes(QStringLiteral("/api/version.php"), answer(false, false, false),
                                    QByteArrayLiteral("application/json"));
        installTools(true, true);
        startApp();
        AboutPage *page = openAbout();
        QVERIFY(checkUpdate(page));
        InfoBar *bar = InfoBar::current(page);
        QVERIFY(bar);
        QCOMPARE(bar->title(), QStringLiteral("Last version installed"));
        QCOMPARE(bar->severity(), InfoBar::Severity::success);
        QVERIFY(bar->closeButton());
        QVERIFY(!registry().get<HomeProvider>()->needUpdate());
        QVERIFY(!m_app->home().isShowingSplash());
        // Even with nothing to do, the provider keeps the answer it received.
        QVERIFY(registry().get<HomeProvider>()->updateInfo().has_value());
    }

    void aCheckUnderWayAnswersThePage()
    {
        m_fixture.server().addBytes(QStringLiteral("/api/version.php"), answer(false, false, false),
                                    QByteArrayLiteral("application/json"));
        installTools(true, true);
        // Automatic updates off (no check of the window's own comes between): asking by hand
        // still works, and the check under way below is the only other asker.
        ToolSettings(m_fixture.storage()).setAutoUpdateTools(false);
        startApp();
        AboutPage *page = openAbout();
        auto flow = registry().get<ToolUpdateFlow>();
        // A check started through ToolUpdateFlow is kept under way, and the button is pressed
        // while it runs.
        auto underWay = flow->check();
        QVERIFY(flow->isChecking());
        QVERIFY(checkUpdate(page));
        InfoBar *bar = InfoBar::current(page);
        QVERIFY(bar);
        QCOMPARE(bar->title(), QStringLiteral("Last version installed"));
        int asked = 0;
        for (const auto &request : m_fixture.server().requests())
            asked += request.path == QLatin1String("/api/version.php") ? 1 : 0;
        // Exactly one request reached version.php. The page's check must have used the answer of
        // the check under way instead of asking again.
        QCOMPARE(asked, 1);
    }

    void onlyTheMissingToolIsFetched()
    {
        m_fixture.server().addBytes(QStringLiteral("/api/version.php"), answer(false, false, false),
                                    QByteArrayLiteral("application/json"));
        // ffmpeg is left uninstalled while the server reports no updates, so only the missing tool
        // must be marked for download.
        installTools(true, false);
        startApp();
        AboutPage *page = openAbout();
        QVERIFY(checkUpdate(page));
        auto home = registry().get<HomeProvider>();
        QVERIFY(home->needUpdate());
        const auto info = home->updateInfo();
        QVERIFY(info && info->ffmpeg && info->ytdlp);
        QVERIFY(info->ffmpeg->needUpdate);
        QVERIFY(!info->ytdlp->needUpdate);
        // The home shell gives way to the tool download screen, counting one archive.
        QVERIFY(m_app->home().isShowingSplash());
        // A bar may be absent or have another title; only the up-to-date message would be wrong
        // here.
        QVERIFY(!InfoBar::current(page) || InfoBar::current(page)->title() != QLatin1String("Last version installed"));
    }

    void newApplicationVersion()
    {
        m_fixture.server().addBytes(QStringLiteral("/api/version.php"), answer(true, false, false),
                                    QByteArrayLiteral("application/json"));
        installTools(true, true);
        startApp();
        AboutPage *page = openAbout();
        QVERIFY(checkUpdate(page));
        QMessageBox *dialog = nullptr;
        // The dialog is found by object name. QTRY_VERIFY keeps polling because it may only appear
        // after further events.
        QTRY_VERIFY((dialog = m_window->findChild<QMessageBox *>(QStringLiteral("ApplicationUpdate"))));
        QCOMPARE(dialog->windowTitle(), QStringLiteral("Update"));
        QCOMPARE(dialog->text(), QStringLiteral("Faster downloads"));
        // An application update does not count as a tool update, so the provider reports no need.
        QVERIFY(!registry().get<HomeProvider>()->needUpdate());
        // Cancel ends the application.
        QAbstractButton *cancel = nullptr;
        for (QAbstractButton *button : dialog->buttons())
            if (button->text() == QLatin1String("Cancel"))
                cancel = button;
        QVERIFY(cancel);
        cancel->click();
        QTRY_COMPARE(m_exits, 1);
    }

    void failedCheckSaysSo_data()
    {
        // A status of 0 means no answer is served. Instead, the service address is cleared, so the
        // check falls back to the release pages.
        QTest::addColumn<int>("status");
        QTest::newRow("server error") << 500;
        // Then the release pages are asked, and this machine has none.
        QTest::newRow("no service set, release pages unreachable") << 0;
    }
    void failedCheckSaysSo()
    {
        QFETCH(int, status);
        if (status == 0)
            m_fixture.storage().write(UpdateSettingsKey::serviceUrl, std::string());
        else
            m_fixture.server().addStatus(QStringLiteral("/api/version.php"), status);
        startApp();
        AboutPage *page = openAbout();
        QVERIFY(checkUpdate(page));
        InfoBar *bar = InfoBar::current(page);
        QVERIFY(bar);
        QCOMPARE(bar->severity(), InfoBar::Severity::error);
        QVERIFY(!registry().get<HomeProvider>()->needUpdate());
        // After a failed check the button is enabled again, so the user can retry.
        QVERIFY(page->checkUpdateButton()->isEnabled());
    }
};

LUMORA_WIDGET_TEST_MAIN(AboutPageTest)
#include "AboutPageTest.moc"
