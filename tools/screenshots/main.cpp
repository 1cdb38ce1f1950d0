// SPDX-License-Identifier: GPL-3.0-or-later
// Saves pictures of the application window for review: light and dark, in English, in one
// CJK language and in Arabic, on the Download folder with a download running, one preparing,
// one paused, one failed and one finished; in English and Arabic also the explorer with its
// format and more-settings flyouts open; in English the playlist dialog and a file's menu with
// its folder sub-menu; the settings and about pages, light and dark; the players light and dark.
// Usage: lumora_screenshots OUTPUT_FOLDER
#include "PlayerShots.h"
#include "ShotHome.h"
#include "data/LibraryStore.h"
#include "explorer/DownloadBar.h"
#include "explorer/ListVideoInPlaylist.h"
#include "explorer/PlaylistEntryModel.h"
#include "base/AppTheme.h"
#include "window/LumoraApp.h"
#include "base/Router.h"
#include "base/TrayManagerService.h"
#include "registry/ServiceRegistry.h"
#include "services/DownloadManager.h"
#include "services/FileService.h"
#include "startup/AppPaths.h"
#include "window/AppServices.h"
#include "widgets/FileMenuActions.h"
#include "widgets/FolderTreeMenu.h"
#include "widgets/MenuDialog.h"
#include "widgets/ThumbnailCache.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QLinearGradient>
#include <QPainter>
#include <QMainWindow>
#include <QScreen>
#include <QTemporaryDir>
#include <QTest>
#include <cstdio>

namespace {
// Rows in every state, with pictures already in the thumbnail cache (no network here).
void seedDownloads(LibraryStore &store, const QString &mediaFolder)
{
    // One download row: its status code, percent done, title, file format, and the colour of its
    // generated thumbnail.
    struct Row
    {
        qint64 status;
        double percent;
        const char *title;
        const char *format;
        QColor tint;
    };
    // Five rows; the status-0 row has an empty title and gets no metadata, so it has no thumbnail
    // link.
    const Row rows[] = {
        {3, 100, "Big Buck Bunny — short film", "mp4", QColor(0x3C, 0x9D, 0x5C)},
        {4, 12, "Live concert recording (1080p)", "webm", QColor(0x9B, 0x59, 0xB6)},
        {2, 63, "Podcast episode 42: a conversation about open source", "mp3", QColor(0xE6, 0x7E, 0x22)},
        {0, 0, "", "mp4", QColor(0x55, 0x55, 0x55)},
        {1, 42.6, "Lecture: how video compression works", "mkv", QColor(0x29, 0x80, 0xB9)},
    };
    QDir().mkpath(mediaFolder);
    const QString cache = ThumbnailCache::defaultDiskFolder();
    QDir().mkpath(cache);
    // n numbers the rows from 1, so the first row's thumbnail link ends in thumb1.jpg and its page
    // link in watch?v=1.
    int n = 0;
    for (const Row &row : rows) {
        const QString title = QString::fromUtf8(row.title);
        const QString thumbnail = QStringLiteral("https://example.invalid/thumb%1.jpg").arg(++n);
        YdlFile file(QString::fromLatin1(row.format), QString(), row.percent, row.status, title,
                     QStringLiteral("14-6-2025"), QStringLiteral("https://example.invalid/watch?v=%1").arg(n),
                     QStringLiteral("1080"));
        // The metadata carries the title and thumbnail link for every row whose status is not 0.
        if (row.status != 0)
            file.setMetaData(QStringLiteral("{\"title\": \"%1\", \"thumbnail\": \"%2\"}").arg(title, thumbnail));
        // Only the status-4 row carries an error text. Only the status-3 row gets a duration and a
        // real file, named after its title and holding five bytes, so its path exists on disk.
        if (row.status == 4)
            file.error = QStringLiteral("ERROR: [generic] Unable to download webpage: HTTP Error 404: Not Found");
        if (row.status == 3) {
            file.duration = 596;
            file.path = mediaFolder + QStringLiteral("/%1.mp4").arg(title);
            QFile media(file.path);
            if (media.open(QIODevice::WriteOnly))
                media.write("media");
        }
        // Each row is listed under All, Download and Video.
        store.addFile(file, {RootFolderId::all, RootFolderId::download, RootFolderId::video});
        // A 480x270 thumbnail: a diagonal gradient from a lighter to a darker shade of the row's
        // tint, with a translucent white ring of radius 60 at its centre.
        QImage picture(480, 270, QImage::Format_RGB32);
        QPainter painter(&picture);
        QLinearGradient gradient(0, 0, 480, 270);
        gradient.setColorAt(0, row.tint.lighter(140));
        gradient.setColorAt(1, row.tint.darker(160));
        painter.fillRect(picture.rect(), gradient);
        painter.setPen(QPen(QColor(255, 255, 255, 170), 10));
        painter.drawEllipse(QPoint(240, 135), 60, 60);
        painter.end();
        // Saved as JPEG at quality 90 under the path ThumbnailCache gives for the row's thumbnail
        // link, so the cache holds a picture for that link.
        picture.save(ThumbnailCache::diskPathIn(cache, thumbnail), "JPG", 90);
    }
}

// The explorer with one of its flyouts open. Flyouts are windows of their own, so the
// picture is taken from the screen, over the window's area.
bool saveWithFlyout(QMainWindow &window, const QString &name, bool format)
{
    auto *bar = window.findChild<DownloadBar *>();
    if (!bar)
        return true; // no explorer on screen: nothing to show
    format ? bar->onShowFormatOptionFlyout() : bar->onShowMoreSettingFlyout();
    QTest::qWait(400); // the flyout's fade
    // frameGeometry includes the window's frame, and grabWindow(0, ...) takes that rectangle of
    // the whole screen, so the flyout above the window appears in the picture.
    const QRect area = window.frameGeometry();
    const QPixmap picture = window.screen()->grabWindow(0, area.x(), area.y(), area.width(), area.height());
    // The flyout is closed before the file is written, so a failed save still leaves none open.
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
    // Waits for dialogs and menus to appear, then grabs the primary screen's entire area.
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
    // A playlist page that claims 80 entries but lists 50, cycling through the six titles; entry 4
    // has no link.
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
    // The dialog is owned by the window but deleted right after its picture, so it does not stay
    // over the menu shot.
    auto *dialog = new ListVideoInPlaylist(page, {}, {}, &window);
    dialog->open();
    // Rows 2, 0 and 5 are selected so the picture shows a selection.
    for (int row : {2, 0, 5})
        dialog->model()->setSelected(row, true);
    if (!saveScreen(output + QStringLiteral("/playlist-dialog.png")))
        return false;
    delete dialog;

    LibraryStore &store = *registry.get<LibraryStore>();
    // Two folders under Collections give the sub-menu something to list.
    for (const char *name : {"Trips", "Music for the road"}) {
        YdlFolder folder(QStringLiteral("assets/svg/ic_folder.svg"), QString::fromUtf8(name), 6);
        folder.parentFolderId = RootFolderId::collections;
        store.addFolder(folder);
    }
    YdlFile file(QStringLiteral("mp4"), QString(), 100, 3, QStringLiteral("Sunrise over the bay"),
                 QStringLiteral("14-6-2025"), QStringLiteral("https://example.invalid/watch?v=1"), QStringLiteral("720"));
    store.addFile(file, {RootFolderId::all, RootFolderId::video});
    FileMenuActions actions(store, registry.get<FileService>(), registry.get<DownloadManager>(), &window);
    // The menu opens at the middle of the window's width and a third of its height; for example, a
    // 1280x800 window gives (640, 266), mapped to the screen.
    const QPoint at = window.mapToGlobal(QPoint(window.width() / 2, window.height() / 3));
    MenuDialog *menu = actions.handleShowMore(file, at, {});
    QTest::qWait(300);
    // Add to Folder ▸ Collections ▸ its folders, as a pointer would open them.
    QMenu *folders = menu->folderMenu();
    menu->setActiveAction(folders->menuAction());
    folders->popup(menu->geometry().topRight());
    QTest::qWait(300);
    // value(1) returns null past the end, so a folder menu with fewer than two entries, or a
    // second entry without a sub-menu, gives a picture of the folder menu alone.
    if (QAction *collections = folders->actions().value(1); collections && collections->menu()) {
        folders->setActiveAction(collections);
        // The sub-menu's top lines up with its entry: the folder menu's top right, moved down by
        // that entry's offset.
        collections->menu()->popup(folders->geometry().topRight() +
                                   QPoint(0, folders->actionGeometry(collections).top()));
    }
    QTest::qWait(300);
    // The result is kept so the menu is closed whether or not the save worked.
    const bool saved = saveScreen(output + QStringLiteral("/item-menu.png"));
    menu->close();
    return saved;
}
} // namespace

int main(int argc, char **argv)
{
    // The temporary folder and everything under it (homes, caches and generated media) is removed
    // when main returns.
    QTemporaryDir home;
    // Thumbnails and settings of these pictures stay in the temporary folder.
    qputenv("XDG_CACHE_HOME", home.path().toLocal8Bit() + "/cache");
    QApplication app(argc, argv);
    // Without an argument, the pictures go to a screenshots folder under the working directory.
    const QString output = argc > 1 ? QString::fromLocal8Bit(argv[1]) : QStringLiteral("screenshots");
    QDir().mkpath(output);
    int shots = 0;
    // Six shell cases. The flyouts are taken only for en and ar, and the playlist and menu
    // pictures only in the first case, English light.
    const struct
    {
        const char *locale;
        ThemeMode mode;
    } cases[] = {{"en", ThemeMode::light}, {"en", ThemeMode::dark}, {"ja", ThemeMode::light},
                 {"zh_TW", ThemeMode::dark}, {"ar", ThemeMode::light}, {"ar", ThemeMode::dark}};
    for (const auto &shot : cases) {
        // shots counts the cases done and names each case's home, so every case starts from an
        // empty folder: 0 to 5 here, 6 onward for the pages.
        const QString folder = home.path() + QStringLiteral("/%1").arg(shots);
        useShotHome(folder);
        ServiceRegistry registry;
        AppServices::start(registry);
        // The downloads' media go to documents/Lumora inside the home that useShotHome set.
        seedDownloads(*registry.get<LibraryStore>(), folder + QStringLiteral("/documents/Lumora"));
        QMainWindow window;
        LumoraApp lumora(registry, &window);
        lumora.theme().setMode(shot.mode);
        lumora.theme().setLocale(LocaleCode::fromString(QString::fromLatin1(shot.locale)));
        setUpMainWindow(&window);
        QTest::qWait(600); // fade-in and the first frame
        // For example, zh_TW dark gives OUTPUT/shell-zh_TW-dark.png.
        const QString name = QStringLiteral("%1/shell-%2-%3.png")
                                 .arg(output, QString::fromLatin1(shot.locale),
                                      shot.mode == ThemeMode::dark ? QStringLiteral("dark") : QStringLiteral("light"));
        if (!window.grab().save(name)) {
            std::fprintf(stderr, "cannot save %s\n", qPrintable(name));
            return 1;
        }
        std::printf("%s\n", qPrintable(name));
        if (QByteArray(shot.locale) == "en" || QByteArray(shot.locale) == "ar") {
            // For example, Arabic light with format true gives
            // OUTPUT/explorer-format-ar-light.png, and the other flyout uses settings in place of
            // format.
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
        // Runs while shots is still 0, that is in the English light case, reusing its registry and
        // window.
        if (shots == 0 && !savePlaylistAndMenuShots(registry, window, output))
            return 1;
        ++shots;
    }
    // The settings page wide (switch groups side by side) and narrow, in English and Japanese,
    // dark, and in Arabic; the about page light, dark and in Arabic.
    const struct
    {
        const char *name;
        const char *location;
        const char *locale;
        int width;
        ThemeMode mode;
    } pages[] = {{"settings-en-wide", "/ydl/settings", "en", 1200, ThemeMode::light},
                 {"settings-en-narrow", "/ydl/settings", "en", 1000, ThemeMode::light},
                 {"settings-ja-wide", "/ydl/settings", "ja", 1200, ThemeMode::light},
                 {"settings-ja-narrow", "/ydl/settings", "ja", 1000, ThemeMode::light},
                 {"settings-en-wide-dark", "/ydl/settings", "en", 1200, ThemeMode::dark},
                 {"settings-ar-narrow", "/ydl/settings", "ar", 1000, ThemeMode::light},
                 {"about-en", "/ydl/about", "en", 1000, ThemeMode::light},
                 {"about-en-dark", "/ydl/about", "en", 1000, ThemeMode::dark},
                 {"about-ar-dark", "/ydl/about", "ar", 1000, ThemeMode::dark}};
    // Each page gets a fresh home, numbered after the shell cases through the post-increment.
    for (const auto &shot : pages) {
        const QString folder = home.path() + QStringLiteral("/%1").arg(shots++);
        useShotHome(folder);
        ServiceRegistry registry;
        AppServices::start(registry);
        QMainWindow window;
        LumoraApp lumora(registry, &window);
        lumora.theme().setMode(shot.mode);
        lumora.theme().setLocale(LocaleCode::fromString(QString::fromLatin1(shot.locale)));
        setUpMainWindow(&window);
        // Resized after setUpMainWindow, so the case's width, 1200 or 1000, is what the page lays
        // out in; the height is 700.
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
    // The player pictures come last and use their own folders under the temporary home; a -1 from
    // them ends the program with exit code 1.
    if (takePlayerShots(output, home.path()) < 0)
        return 1;
    return 0;
}
