// Saves pictures of the application window for review: light and dark, in English, in one
// CJK language and in Arabic; in English and Arabic also the explorer with its format and
// more-settings flyouts open; in English the playlist dialog and a file's menu with its folder
// sub-menu. Usage: lumora_screenshots OUTPUT_FOLDER
#include "data/LibraryStore.h"
#include "explorer/DownloadBar.h"
#include "explorer/ListVideoInPlaylist.h"
#include "explorer/PlaylistEntryModel.h"
#include "frame/AppTheme.h"
#include "frame/LumoraApp.h"
#include "frame/TrayManagerService.h"
#include "registry/ServiceRegistry.h"
#include "startup/AppPaths.h"
#include "frame/AppServices.h"
#include "widgets/FileMenuActions.h"
#include "widgets/FolderTreeMenu.h"
#include "widgets/MenuDialog.h"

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
// The whole screen: dialogs and menus are windows of their own.
bool saveScreen(const QString &name)
{
    QTest::qWait(400);
    if (!QGuiApplication::primaryScreen()->grabWindow(0).save(name)) {
        std::fprintf(stderr, "cannot save %s\n", qPrintable(name));
        return false;
    }
    std::printf("%s\n", qPrintable(name));
    return true;
}

// The playlist dialog over the window, then a file's menu with its folder sub-menu open.
bool savePlaylistAndMenuShots(ServiceRegistry &registry, QMainWindow &window, const QString &output)
{
    PlaylistPage page;
    page.title = QStringLiteral("Road trip");
    page.playlistCount = 80;
    const char *titles[] = {"Sunrise over the bay", "Desert highway at noon", "Night drive with the radio on",
                            "Mountain pass in the rain", "Coffee stop", "The long way home"};
    for (int i = 0; i < 50; ++i) {
        VideoInfo entry;
        entry.title = QString::fromUtf8(titles[i % 6]);
        entry.artists = {QStringLiteral("Lumora Films")};
        if (i != 4)
            entry.url = QStringLiteral("https://example.invalid/watch?v=%1").arg(i);
        page.entries.append(entry);
    }
    auto *dialog = new ListVideoInPlaylist(page, {}, {}, &window);
    dialog->open();
    for (int row : {2, 0, 5})
        dialog->model()->setSelected(row, true);
    if (!saveScreen(output + QStringLiteral("/playlist-dialog.png")))
        return false;
    delete dialog;

    LibraryStore &store = *registry.get<LibraryStore>();
    for (const char *name : {"Trips", "Music for the road"}) {
        YdlFolder folder(QStringLiteral("assets/svg/ic_folder.svg"), QString::fromUtf8(name), 6);
        folder.parentFolderId = RootFolderId::collections;
        store.addFolder(folder);
    }
    YdlFile file(QStringLiteral("mp4"), QString(), 100, 3, QStringLiteral("Sunrise over the bay"),
                 QStringLiteral("14-6-2025"), QStringLiteral("https://example.invalid/watch?v=1"), QStringLiteral("720"));
    store.addFile(file, {RootFolderId::all, RootFolderId::video});
    FileMenuActions actions(registry, &window);
    const QPoint at = window.mapToGlobal(QPoint(window.width() / 2, window.height() / 3));
    MenuDialog *menu = actions.handleShowMore(file, at, {});
    QTest::qWait(300);
    // Add to Folder ▸ Collections ▸ its folders, as a pointer would open them.
    QMenu *folders = menu->folderMenu();
    menu->setActiveAction(folders->menuAction());
    folders->popup(menu->geometry().topRight());
    QTest::qWait(300);
    if (QAction *collections = folders->actions().value(1); collections && collections->menu()) {
        folders->setActiveAction(collections);
        collections->menu()->popup(folders->geometry().topRight() +
                                   QPoint(0, folders->actionGeometry(collections).top()));
    }
    QTest::qWait(300);
    const bool saved = saveScreen(output + QStringLiteral("/item-menu.png"));
    menu->close();
    return saved;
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
        if (shots == 0 && !savePlaylistAndMenuShots(registry, window, output))
            return 1;
        ++shots;
    }
    return 0;
}
