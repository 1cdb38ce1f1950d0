// SPDX-License-Identifier: GPL-3.0-or-later
#include "LocalMediaServer.h"
#include "LumoraProcess.h"
#include "ReleaseFixtures.h"
#include "UpdateFixtures.h"
#include "WidgetTestMain.h"

#include "base/HomeProvider.h"
#include "data/StorageService.h"
#include "net/HttpClient.h"
#include "pages/YdlSplashScreen.h"
#include "registry/ServiceRegistry.h"
#include "update/ToolBootstrap.h"
#include "update/ToolLocator.h"
#include "update/ToolSettings.h"
#include "update/ToolUpdateFlow.h"
#include "window/AppServices.h"
#include "window/LumoraApp.h"
#include "window/MyHomePage.h"

#include <QFile>
#include <QMainWindow>
#include <QMessageBox>

// The window and the tools: at the first start on a machine with an old yt-dlp and no
// JavaScript runtime, the shell fetches both from the release pages behind its splash screen;
// a check that fails stays silent.
class ToolUpdateShellTest : public QObject
{
    Q_OBJECT

    std::optional<TlsIdentity> m_identity;
    // Test OpenPGP key, made once in initTestCase and handed to each test's ReleasePages together
    // with that test's server.
    OpenPgpTestKey m_key;
    std::unique_ptr<LocalMediaServer> m_server;
    std::unique_ptr<ReleasePages> m_pages;
    std::unique_ptr<ServiceRegistry> m_registry;
    std::unique_ptr<QMainWindow> m_window;
    // Folder that stands for the system's bin directory. It is the only search path given to
    // ToolLocator, and each test starts with yt-dlp 2023.03.04 in it.
    QString m_system;

private Q_SLOTS:
    // The TLS identity and the key are made once for all tests. Proxy variables are unset so
    // requests reach the local server directly.
    void initTestCase()
    {
        unsetProxyVariables();
        QString error;
        m_identity = makeLocalTlsIdentity(makeTestFolder(QStringLiteral("tls")), &error);
        QVERIFY2(m_identity, qPrintable(error));
        QVERIFY2(m_key.create(makeTestFolder(QStringLiteral("key")), &error), qPrintable(error));
    }

    // Order matters here. The TLS server must be running before ReleasePages is built on it. Fresh
    // app paths come before the registry so its services use them. HttpClient must trust the
    // self-made certificate or every fetch from the local server fails. Each test then begins with
    // only an old yt-dlp on the search path and no JavaScript runtime.
    void init()
    {
        m_server = std::make_unique<LocalMediaServer>();
        QVERIFY(m_server->startTls(m_identity->certificate, m_identity->key));
        m_pages = std::make_unique<ReleasePages>(*m_server, m_key);
        useFreshAppPaths();
        m_registry = std::make_unique<ServiceRegistry>();
        AppServices::start(*m_registry);
        m_registry->get<HttpClient>()->addTrustedCertificates({m_identity->certificate});
        m_pages->configure(*m_registry->get<StorageService>());
        m_system = makeTestFolder(QStringLiteral("system-bin"));
        QVERIFY(StandIn::install(m_system + QStringLiteral("/yt-dlp"), StandIn::ytDlp(QStringLiteral("2023.03.04"))));
        m_registry->get<ToolLocator>()->setSearchPath({m_system});
        m_window = std::make_unique<QMainWindow>();
    }

    // Tears down in reverse of init, so the window and services go before the release pages and
    // the server they were pointed at.
    void cleanup()
    {
        m_window.reset();
        m_registry.reset();
        m_pages.reset();
        m_server.reset();
    }

    // Both newer releases are published before the app is built, so its first check already finds
    // them.
    void firstStartFetchesYtDlpAndDenoBehindTheSplash()
    {
        const QByteArray ytDlp = StandIn::ytDlp(QStringLiteral("2025.11.12"));
        m_pages->publishYtDlp({QStringLiteral("2025.11.12"), ytDlp});
        m_pages->publishDeno(QStringLiteral("2.5.6"), makeZip({{QStringLiteral("deno"), StandIn::deno(QStringLiteral("2.5.6"))}}));
        // The release is served slowly enough for the splash screen to be seen at work.
        m_server->setThrottle(m_pages->ytDlpFilePath(QStringLiteral("yt-dlp_linux")), 200);

        auto app = std::make_unique<LumoraApp>(*m_registry, m_window.get());
        setUpMainWindow(m_window.get());
        auto home = m_registry->get<HomeProvider>();
        QTRY_VERIFY_WITH_TIMEOUT(app->home().isShowingSplash(), 30000);
        // Two downloads at once: the yt-dlp release and the zip holding deno.
        QCOMPARE(app->home().splashScreen()->bootstrap().downloads().size(), 2);
        // needUpdate turns false only once both tools are installed. The splash is then expected
        // to close by itself.
        QTRY_VERIFY_WITH_TIMEOUT(!home->needUpdate(), 60000);
        QTRY_VERIFY(!app->home().isShowingSplash());

        auto locator = m_registry->get<ToolLocator>();
        QFile installed(locator->ownYtDlp());
        QVERIFY(installed.open(QIODevice::ReadOnly));
        QCOMPARE(installed.readAll(), ytDlp);
        QVERIFY(QFile::exists(locator->ownDeno()));
        // The JavaScript runtime is handed on as "deno:" followed by the path of the installed
        // deno.
        QCOMPARE(locator->toolPaths().jsRuntime, QStringLiteral("deno:") + locator->ownDeno());
        QVERIFY(m_window->findChildren<QMessageBox *>().isEmpty());
    }

    void failedCheckStaysSilent()
    {
        // A 500 on the checksum list makes the yt-dlp check fail.
        m_server->addStatus(QStringLiteral("/yt-dlp/yt-dlp/releases/latest/download/SHA2-256SUMS"), 500);
        // A node on the search path means a JavaScript runtime is already present on this machine.
        QVERIFY(StandIn::install(m_system + QStringLiteral("/node"), StandIn::node(QStringLiteral("22.11.0"))));
        auto app = std::make_unique<LumoraApp>(*m_registry, m_window.get());
        setUpMainWindow(m_window.get());
        auto flow = m_registry->get<ToolUpdateFlow>();
        // Waits until the flow has recorded a finished check, failed or not.
        QTRY_VERIFY_WITH_TIMEOUT(flow->lastCheck().has_value(), 30000);
        QVERIFY(flow->lastCheck()->error.contains(QStringLiteral("500")));
        QVERIFY(!m_registry->get<HomeProvider>()->needUpdate());
        QVERIFY(!app->home().isShowingSplash());
        QVERIFY(m_window->findChildren<QMessageBox *>().isEmpty());
        // Tried again the next day, not at the next tick of the timer.
        QVERIFY(!flow->isAutomaticCheckDue());
    }
};

LUMORA_WIDGET_TEST_MAIN(ToolUpdateShellTest)
#include "ToolUpdateShellTest.moc"
