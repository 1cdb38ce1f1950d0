// Saves pictures of the application window for review: light and dark, in English, in one
// CJK language and in Arabic. Usage: lumora_screenshots OUTPUT_FOLDER
#include "frame/AppTheme.h"
#include "frame/LumoraApp.h"
#include "frame/TrayManagerService.h"
#include "registry/ServiceRegistry.h"
#include "startup/AppPaths.h"
#include "frame/AppServices.h"

#include <QApplication>
#include <QDir>
#include <QMainWindow>
#include <QTemporaryDir>
#include <QTest>
#include <cstdio>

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
        ++shots;
    }
    return 0;
}
