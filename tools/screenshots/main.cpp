// Saves pictures of the application window for review: light and dark, in English, in one
// CJK language and in Arabic; in English and Arabic also the explorer with its format and
// more-settings flyouts open; the players light and dark. Usage: lumora_screenshots OUTPUT_FOLDER
#include "PlayerShots.h"
#include "explorer/DownloadBar.h"
#include "frame/AppTheme.h"
#include "frame/LumoraApp.h"
#include "frame/Router.h"
#include "frame/TrayManagerService.h"
#include "registry/ServiceRegistry.h"
#include "startup/AppPaths.h"
#include "frame/AppServices.h"

#include <QApplication>
#include <QDir>
#include <QMainWindow>
#include <QScreen>
#include <QTemporaryDir>
#include <QTest>
#include <cstdio>

namespace {
// The explorer with one of its flyouts open. Flyouts are windows of their own, so the
// picture is taken from the screen, over the window's area.
bool saveWithFlyout(QMainWindow &window, const QString &name, bool format)
{
    auto *bar = window.findChild<DownloadBar *>();
    if (!bar)
        return true; // no explorer on screen: nothing to show
    format ? bar->onShowFormatOptionFlyout() : bar->onShowMoreSettingFlyout();
    QTest::qWait(400); // the flyout's fade
    const QRect area = window.frameGeometry();
    const QPixmap picture = window.screen()->grabWindow(0, area.x(), area.y(), area.width(), area.height());
    if (Flyout *flyout = format ? bar->formatFlyout() : bar->moreSettingFlyout())
        flyout->close();
    QTest::qWait(50);
    if (!picture.save(name))
        return false;
    std::printf("%s\n", qPrintable(name));
    return true;
}
} // namespace

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    const QString output = argc > 1 ? QString::fromLocal8Bit(argv[1]) : QStringLiteral("screenshots");
    QDir().mkpath(output);
    QTemporaryDir home;
    int shots = 0;
    const struct
    {
        const char *locale;
        ThemeMode mode;
    } cases[] = {{"en", ThemeMode::light}, {"en", ThemeMode::dark}, {"ja", ThemeMode::light},
                 {"zh_TW", ThemeMode::dark}, {"ar", ThemeMode::light}, {"ar", ThemeMode::dark}};
    for (const auto &shot : cases) {
        const QString folder = home.path() + QStringLiteral("/%1").arg(shots);
        AppPaths::set(folder + QStringLiteral("/resources"), folder + QStringLiteral("/documents"));
        ServiceRegistry registry;
        AppServices::start(registry);
        QMainWindow window;
        LumoraApp lumora(registry, &window);
        lumora.theme().setMode(shot.mode);
        lumora.theme().setLocale(LocaleCode::fromString(QString::fromLatin1(shot.locale)));
        setUpMainWindow(&window);
        QTest::qWait(600); // fade-in and the first frame
        const QString name = QStringLiteral("%1/shell-%2-%3.png")
                                 .arg(output, QString::fromLatin1(shot.locale),
                                      shot.mode == ThemeMode::dark ? QStringLiteral("dark") : QStringLiteral("light"));
        if (!window.grab().save(name)) {
            std::fprintf(stderr, "cannot save %s\n", qPrintable(name));
            return 1;
        }
        std::printf("%s\n", qPrintable(name));
        if (QByteArray(shot.locale) == "en" || QByteArray(shot.locale) == "ar") {
            const QString flyoutName = QStringLiteral("%1/explorer-%2-%3-%4.png");
            const QString mode = shot.mode == ThemeMode::dark ? QStringLiteral("dark") : QStringLiteral("light");
            for (bool format : {true, false})
                if (!saveWithFlyout(window,
                                    flyoutName.arg(output, format ? QStringLiteral("format") : QStringLiteral("settings"),
                                                   QString::fromLatin1(shot.locale), mode),
                                    format)) {
                    std::fprintf(stderr, "cannot save the flyout pictures\n");
                    return 1;
                }
        }
        ++shots;
    }
    // The settings page wide (switch groups side by side) and narrow, in English and Japanese;
    // the about page.
    const struct
    {
        const char *name;
        const char *location;
        const char *locale;
        int width;
    } pages[] = {{"settings-en-wide", "/ydl/settings", "en", 1200}, {"settings-en-narrow", "/ydl/settings", "en", 1000},
                 {"settings-ja-wide", "/ydl/settings", "ja", 1200}, {"settings-ja-narrow", "/ydl/settings", "ja", 1000},
                 {"about-en", "/ydl/about", "en", 1000}};
    for (const auto &shot : pages) {
        const QString folder = home.path() + QStringLiteral("/%1").arg(shots++);
        AppPaths::set(folder + QStringLiteral("/resources"), folder + QStringLiteral("/documents"));
        ServiceRegistry registry;
        AppServices::start(registry);
        QMainWindow window;
        LumoraApp lumora(registry, &window);
        lumora.theme().setLocale(LocaleCode::fromString(QString::fromLatin1(shot.locale)));
        setUpMainWindow(&window);
        window.resize(shot.width, 700);
        lumora.router().replace(QString::fromLatin1(shot.location));
        QTest::qWait(600);
        const QString name = QStringLiteral("%1/%2.png").arg(output, QString::fromLatin1(shot.name));
        if (!window.grab().save(name)) {
            std::fprintf(stderr, "cannot save %s\n", qPrintable(name));
            return 1;
        }
        std::printf("%s\n", qPrintable(name));
    }
    if (takePlayerShots(output, home.path()) < 0)
        return 1;
    return 0;
}
