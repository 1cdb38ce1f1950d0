// SPDX-License-Identifier: GPL-3.0-or-later
// The runner's native services as the application library finds them: by name, in their
// order, and the two the application relies on when hosted (the window manager ends the
// application; the launch service brings links into the link field).
#include "RecordingLinkOpener.h"
#include "WidgetTestMain.h"

#include "base/DownloadProvider.h"
#include "base/HostServices.h"
#include "base/TrayManagerService.h"
#include "registry/ServiceRegistry.h"
#include "window/AppServices.h"
#include "window/LumoraApp.h"
#include "window/MyHomePage.h"

#include "AppDelegate.h"
#include "NativeServices.h"
#include "PlatformServiceRegistry.h"
#include "services/LaunchService.h"

#include <QMainWindow>
#include <QPointer>


class HostServicesTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void servicesInTheirOrder()
    {
        QMainWindow window;
        PlatformServiceRegistry registry;
        NativeServices::registerAll(registry, &window);
        const QStringList expected{QStringLiteral("link_opener"), QStringLiteral("keep_awake"),
                                   QStringLiteral("window_manager")};
        QCOMPARE(registry.names(), expected);
        // A name is either served by an object or recorded as absent, never both.
        const HostServices host(&registry);
        for (const QString &name : expected)
            QVERIFY2((host.find(name) != nullptr) != registry.absentNames().contains(name), qPrintable(name));
        QVERIFY(host.find(QStringLiteral("link_opener")));
        QVERIFY(host.find(QStringLiteral("window_manager")));
        // The screen keeper answers where the desktop has a screen saver service; asked to
        // keep the screen on and let it go, it tells whether it could.
        const bool keeper = host.find(QStringLiteral("keep_awake")) != nullptr;
        QCOMPARE(host.keepScreenAwake(true), keeper);
        QCOMPARE(host.keepScreenAwake(false), keeper);
        QVERIFY(!HostServices().keepScreenAwake(true));
    }

    void linksOnlyToTheBrowser_data()
    {
        QTest::addColumn<QString>("link");
        QTest::addColumn<bool>("accepted");
        QTest::newRow("https") << QStringLiteral("https://example.invalid/termService") << true;
        QTest::newRow("file") << QStringLiteral("file:///etc/passwd") << false;
        QTest::newRow("script") << QStringLiteral("javascript:alert(1)") << false;
        QTest::newRow("no host") << QStringLiteral("https:///termService") << false;
    }
    void linksOnlyToTheBrowser()
    {
        QFETCH(QString, link);
        QFETCH(bool, accepted);
        PlatformServiceRegistry registry;
        auto *opener = new RecordingLinkOpener;
        registry.add(QStringLiteral("link_opener"), opener);
        const HostServices host(&registry);
        QCOMPARE(host.openLink(QUrl(link)), accepted);
        QCOMPARE(opener->opened.size(), accepted ? 1 : 0);
    }

    void hostedApplication()
    {
        useFreshAppPaths();
        ServiceRegistry services;
        AppServices::start(services);
        auto *window = new QMainWindow;
        QPointer<QMainWindow> watched(window);
        PlatformServiceRegistry registry;
        NativeServices::registerAll(registry, window);
        auto *launch = static_cast<LaunchService *>(registry.add(QStringLiteral("launch"), new LaunchService));
        HostServices host(&registry);
        LumoraApp app(services, window);
        setUpMainWindow(window);
        QVERIFY(host.connectLinks(&app.home()));

        // A later start's link, as the runner's delegate hands it on: into the link field, with
        // the window brought back.
        window->hide();
        AppDelegate delegate;
        delegate.setWindow(window);
        delegate.setLaunchService(launch);
        delegate.handleReopen({QStringLiteral("https://www.youtube.com/watch?v=abc")});
        QCOMPARE(services.get<DownloadProvider>()->linkText(), QStringLiteral("https://www.youtube.com/watch?v=abc"));
        QVERIFY(window->isVisible());
        QCOMPARE(app.router().location(), QStringLiteral("/ydl/sidebar/6"));

        // Closing the window does not end the application; only destroying it does.
        QVERIFY(!AppDelegate::shouldTerminateAfterLastWindowClosed());
        QVERIFY(!QApplication::quitOnLastWindowClosed());
        host.destroyWindow(window);
        QTRY_VERIFY(watched.isNull());
    }

    void linksFromArguments()
    {
        QCOMPARE(AppDelegate::linksFromArguments({QStringLiteral("Lumora_Youtube_Downloader")}), QStringList());
        QCOMPARE(AppDelegate::linksFromArguments({QStringLiteral("runner"), QStringLiteral("--verbose"),
                                                  QStringLiteral(" https://youtu.be/x "), QString()}),
                 QStringList{QStringLiteral("https://youtu.be/x")});
        QCOMPARE(AppDelegate::linksFromArguments({QStringLiteral("runner"), QString(9000, QLatin1Char('a'))}),
                 QStringList());
    }
};

LUMORA_WIDGET_TEST_MAIN(HostServicesTest)
#include "HostServicesTest.moc"
