// SPDX-License-Identifier: GPL-3.0-or-later
#include "WidgetTestMain.h"
#include "data/StorageService.h"
#include "net/HttpClient.h"
#include "pages/YdlSplashScreen.h"
#include "startup/AppPaths.h"
#include "update/ServiceFetchSteps.h"
#include "update/ToolBootstrap.h"
#include "update/UpdateService.h"

namespace {
// Builds an update answer in which both tools share one download link and differ only in the need
// flag and version. copyWith receives the ffmpeg entry first, then the yt-dlp one.
UpdateInfo answer(bool ytDlpNeeded, bool ffmpegNeeded, const QString &link)
{
    UpdateInfo ytdlp;
    ytdlp.needUpdate = ytDlpNeeded;
    ytdlp.latestVersion = QStringLiteral("2024.03.10");
    ytdlp.downloadUrl = link;
    UpdateInfo ffmpeg = ytdlp;
    ffmpeg.needUpdate = ffmpegNeeded;
    ffmpeg.latestVersion = QStringLiteral("6.1");
    UpdateInfo info;
    return info.copyWith(ffmpeg, ytdlp);
}
QString toolFolder()
{
    // Tools are fetched into the executable folder under the resource directory that
    // useFreshAppPaths() set up for this slot.
    return AppPaths::resourceDirectory() + QStringLiteral("/executable");
}
} // namespace

class YdlSplashScreenTest : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    // Fresh app paths for each slot keep a version recorded by one test out of the other.
    void init() { useFreshAppPaths(); }

    void showsTheCounterForWhatIsFetched()
    {
        HttpClient http;
        StorageService storage(AppPaths::resourceDirectory());
        storage.init();
        int done = 0;
        // Only ffmpeg is marked as needed, so the fetch has one step. The callback counts how
        // often the bootstrap reports that it has finished.
        auto bootstrap = std::make_unique<ToolBootstrap>(
            serviceFetchSteps(http, storage, toolFolder(), answer(false, true, QStringLiteral("https://127.0.0.1:9/ffmpeg.zip"))),
            nullptr, [&done](bool) { ++done; });
        YdlSplashScreen screen(std::move(bootstrap));
        QCOMPARE(screen.headlineText(), QStringLiteral("Lumora is downloading resources..."));
        QCOMPARE(screen.percentText(), QStringLiteral("0%"));
        QVERIFY(screen.progressVisible());

        // Showing starts the fetch: the unsigned archive is refused, and the screen hands back.
        screen.show();
        // The counter already reads 0 of 1 right after show(), before any step ends.
        QCOMPARE(screen.counterText(), QStringLiteral("0/1"));
        QTRY_COMPARE(done, 1);
        QVERIFY2(screen.bootstrap().error().contains(QStringLiteral("ffmpeg archive was refused")),
                 qPrintable(screen.bootstrap().error()));
        // The refused archive records no ffmpeg version, so storage still reports "0.0.0".
        QCOMPARE(storage.ffmpegVersion(), QStringLiteral("0.0.0"));
        QCOMPARE(screen.palette().color(QPalette::Window), QColor(Qt::black));
    }

    void nothingToFetchEndsAtOnce()
    {
        HttpClient http;
        StorageService storage(AppPaths::resourceDirectory());
        storage.init();
        int done = 0;
        auto bootstrap = std::make_unique<ToolBootstrap>(
            serviceFetchSteps(http, storage, toolFolder(), answer(false, false, QString())), nullptr,
            [&done](bool) { ++done; });
        YdlSplashScreen screen(std::move(bootstrap));
        screen.show();
        QTRY_COMPARE(done, 1);
        // With no tool needed the total is zero, so the counter reads 0/0 and the bootstrap
        // finishes without running a step.
        QCOMPARE(screen.counterText(), QStringLiteral("0/0"));
        QVERIFY(screen.bootstrap().error().isEmpty());
        // Nothing was installed, so no version is recorded.
        QCOMPARE(storage.ytdlpVersion(), QStringLiteral("0.0.0"));
    }
};

LUMORA_WIDGET_TEST_MAIN(YdlSplashScreenTest)
#include "YdlSplashScreenTest.moc"
