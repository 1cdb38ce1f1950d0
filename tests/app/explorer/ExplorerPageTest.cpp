// SPDX-License-Identifier: GPL-3.0-or-later
#include "FakeTools.h"
#include "StoreFaults.h"
#include "WidgetTestMain.h"
#include "base/HomeProvider.h"
#include "base/Localization.h"
#include "base/Router.h"
#include "base/TrayManagerService.h"
#include "data/LibraryStore.h"
#include "data/StorageService.h"
#include "data/sqlite/SqliteConnection.h"
#include "explorer/ButtonConvertVideo.h"
#include "explorer/ButtonFormatDownload.h"
#include "explorer/CreateFolderFlyout.h"
#include "explorer/DownloadBar.h"
#include "explorer/ExplorerPage.h"
#include "explorer/FolderRowReader.h"
#include "explorer/LinkInputField.h"
#include "explorer/ListTabBar.h"
#include "explorer/LoadingOverlay.h"
#include "explorer/MoreSettingButton.h"
#include "explorer/PasteButton.h"
#include "explorer/SearchBar.h"
#include "player/FileRowActions.h"
#include "player/MusicPlayback.h"
#include "player/VideoPlayback.h"
#include "registry/ServiceRegistry.h"
#include "services/DownloadManager.h"
#include "services/FileService.h"
#include "startup/AppPaths.h"
#include "util/TextUtils.h"
#include "widgets/BaseSmartRefresher.h"
#include "widgets/CustomTextButton.h"
#include "widgets/DeleteDialog.h"
#include "widgets/FileMenuActions.h"
#include "widgets/FolderListModel.h"
#include "widgets/FolderListRoles.h"
#include "widgets/FolderMenuDialog.h"
#include "widgets/InfoBar.h"
#include "widgets/MenuDialog.h"
#include "window/AppServices.h"
#include "window/ScreenParts.h"

#include <QAbstractButton>
#include <QClipboard>
#include <QAction>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QRegularExpression>
#include <QScopeGuard>
#include <QScreen>
#include <QScrollBar>
#include <QHelpEvent>
#include <QSignalSpy>
#include <QToolTip>
#include <QToolButton>

namespace {
// Stands in for the music player: it records each play request as a file and folder pair, counts
// prepare and track-list toggle calls, and reports the track list as shown while trackList is set,
// so tests can check what the page asked of the player.
class FakeMusic final : public MusicPlayback
{
public:
    // One entry per play() call, in call order, as (fileId, folderId).
    QList<QPair<qint64, qint64>> played;
    bool trackList = false;
    int toggles = 0;
    int prepared = 0;
    void play(qint64 fileId, qint64 folderId) override { played.append({fileId, folderId}); }
    // Counting prepare() calls lets a test check that the player was readied only when a playable
    // row was reached, and only once.
    void prepare() override { ++prepared; }
    qint64 currentFileId() const override { return 0; }
    bool isPlaying() const override { return false; }
    bool isShowTrackList() const override { return trackList; }
    // Flips trackList as well as counting, so a second toggle would report the list hidden again.
    void toggleShowTrackList() override
    {
        ++toggles;
        trackList = !trackList;
    }
};

// Stands in for the video player: it records play requests, counts stops, and reports both "mini
// size" and "playing" from the one mini flag, so a single switch makes the page see a video
// running in the mini player.
class FakeVideo final : public VideoPlayback
{
public:
    QList<QPair<qint64, qint64>> played;
    int stops = 0;
    bool mini = false;
    void playingVideo(qint64 fileId, qint64 folderId) override { played.append({fileId, folderId}); }
    void stopPlayingVideo() override { ++stops; }
    bool isMiniSizePlayingVideo() const override { return mini; }
    bool isPlayingVideo() const override { return mini; }
    qint64 playingFileId() const override { return 0; }
};

// Creates the folder if needed and writes a small file under the given name, returning the full
// path that a record can point at; qFatal ends the whole run if the file cannot be opened, since
// later checks would be meaningless.
QString writeMedia(const QString &folder, const QString &name)
{
    QDir().mkpath(folder);
    const QString path = folder + QLatin1Char('/') + name;
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        qFatal("cannot write media");
    file.write("media");
    return path;
}

// Finds a visible message box by its object name among the top-level widgets; it returns null when
// none is shown, which lets a test assert that no such dialog opened.
QMessageBox *openMessageBox(const QString &objectName)
{
    const QList<QWidget *> widgets = QApplication::topLevelWidgets();
    for (QWidget *widget : widgets)
        if (auto *box = qobject_cast<QMessageBox *>(widget); box && box->isVisible() && box->objectName() == objectName)
            return box;
    return nullptr;
}

// Matches the button by its displayed text, so it relies on the English texts installed in
// initTestCase; it returns null when no button has that text.
QAbstractButton *buttonWithText(QMessageBox *box, const QString &text)
{
    const QList<QAbstractButton *> buttons = box->buttons();
    for (QAbstractButton *button : buttons)
        if (button->text() == text)
            return button;
    return nullptr;
}
} // namespace

// Drives a real ExplorerPage on a fresh library for each test, adding records and folders through
// the store, then checking what the page shows and what it asks of the store, router and players.
class ExplorerPageTest : public QObject
{
    Q_OBJECT

    std::unique_ptr<ServiceRegistry> m_registry;
    // The page is built on this router, so the router is replaced along with the page in open()
    // and is destroyed after it in cleanup().
    std::unique_ptr<Router> m_router;
    std::unique_ptr<ExplorerPage> m_page;
    // Borrowed from the registry; it stays valid only while m_registry lives and is reset in
    // init() for each test.
    LibraryStore *m_store = nullptr;

    // A record with status 3 is stored at 100 percent and any other status at 30, so a status-3
    // call with title "clip" gets percent 100 and the link ending in "clip"; by default the record
    // is filed under All, Download and Video.
    qint64 add(qint64 status, const QString &title, const QString &format = QStringLiteral("mp4"),
               QList<qint64> folders = {RootFolderId::all, RootFolderId::download, RootFolderId::video},
               const QString &path = {})
    {
        YdlFile file(format, path, status == 3 ? 100 : 30, status, title, QStringLiteral("5-3-2024"),
                     QStringLiteral("https://media.test/") + title, QStringLiteral("720"));
        // The metadata is a small JSON object carrying only the title, enough for rows that read
        // the title from it.
        file.setMetaData(QStringLiteral("{\"title\": \"%1\"}").arg(title));
        // The id is read back from file after addFile, which the tests then use to find the
        // record's row.
        m_store->addFile(file, folders);
        return file.id;
    }

    qint64 addFolder(const QString &name, qint64 parent, YdlFolderType type = YdlFolderType::defaultFolder)
    {
        // Every test folder uses the plain folder icon; the type enum is stored as its integer
        // value.
        YdlFolder folder(QStringLiteral("assets/svg/ic_folder.svg"), name, qint64(type));
        folder.parentFolderId = parent;
        m_store->addFolder(folder);
        // Returns folder.id as it stands after addFolder, which the tests use as the new folder's
        // id and as a parent for nested folders.
        return folder.id;
    }

    ExplorerPage &open(qint64 folderId)
    {
        // The router starts at the sidebar location of the folder, so its depth is 1 until a row
        // pushes a route.
        m_router = std::make_unique<Router>(Router::sidebar(folderId));
        m_page = std::make_unique<ExplorerPage>(ScreenParts::explorer(*m_registry), *m_router, folderId);
        // A fixed size keeps row rectangles, menu positions and the number of rows on screen the
        // same from run to run.
        m_page->resize(1000, 600);
        m_page->show();
        // Layout-dependent checks such as partRect and childAt need the window mapped; qFatal
        // stops the run rather than let every later check fail for the same reason.
        if (!QTest::qWaitForWindowExposed(m_page.get()))
            qFatal("the page does not show");
        QCoreApplication::processEvents(); // the first frame's read
        return *m_page;
    }

    // The page's list view; valid only after open() or after m_page has been built by hand.
    FolderListView &list() { return *m_page->listView(); }

    // Records written straight into the database, as a large library holds them.
    void addRaw(int count)
    {
        {
            // The inner scope closes the raw connection and its committed transaction before the
            // store is told to look for changes made by other writers.
            SqliteConnection raw(m_store->databasePath());
            WriteTransaction transaction(raw);
            // One prepared statement is reset and run once per row inside a single transaction, so
            // even 100000 rows go in quickly; in a fresh library they get ids 1 to count in insert
            // order.
            auto insert = raw.prepare("INSERT INTO YdlFile (title, status, format, percentDownloaded) "
                                      "VALUES ('clip', 3, 'mp4', 100)");
            for (int i = 0; i < count; ++i) {
                insert.reset();
                insert.run();
            }
            transaction.commit();
        }
        // Without this call the store would not learn of rows written around it, and the page
        // would list nothing new.
        m_store->checkOtherProcesses();
    }

    // Files come first in the model and folders after them, so with two files the first folder is
    // row 2; it returns -1 when the folder is not listed.
    int rowOfFolder(qint64 id) const
    {
        const QList<YdlFolder> &folders = m_page->model()->folders();
        for (int i = 0; i < folders.size(); ++i)
            if (folders.at(i).id == id)
                return m_page->model()->fileCount() + i;
        return -1;
    }

    // Clicks the centre of one part of a file's row; a failing QVERIFY2 here returns from this
    // helper only, marking the test failed while the caller carries on.
    void click(qint64 fileId, FolderListRowPart part)
    {
        const QModelIndex index = m_page->model()->index(m_page->model()->rowOfFile(fileId));
        const QRect box = list().partRect(index, part);
        QVERIFY2(!box.isEmpty(), "the row has no such part");
        QTest::mouseClick(list().viewport(), Qt::LeftButton, {}, box.center());
    }

private Q_SLOTS:
    // English texts are installed once for all tests, since several checks compare shown text with
    // English words.
    void initTestCase() { installLocalizations(lookupAppLocalizations(LocaleCode::fromString(QStringLiteral("en")))); }

    void init()
    {
        // Each test gets empty app paths, and so a new database and download folder, before the
        // registry and its services start on them.
        useFreshAppPaths();
        m_registry = std::make_unique<ServiceRegistry>();
        AppServices::start(*m_registry);
        m_store = m_registry->get<LibraryStore>().get();
    }

    // The page goes first because it was built on the router and on services from the registry;
    // tearing them down in the other order would leave it referring to destroyed objects.
    void cleanup()
    {
        m_page.reset();
        m_router.reset();
        m_registry.reset();
    }

    // What each kind of folder shows around its list.
    void folderKinds_data()
    {
        // Columns: the folder's key, whether the search bar shows, the header's count text,
        // whether the create-folder button shows, and the path text, which is empty for a root
        // folder.
        QTest::addColumn<QString>("folder");
        QTest::addColumn<bool>("search");
        QTest::addColumn<QString>("count");
        QTest::addColumn<bool>("createButton");
        QTest::addColumn<QString>("path");
        QTest::newRow("Download") << QStringLiteral("download") << false << QStringLiteral("Recent downloaded") << false
                                  << QString();
        // The totals count the rows a folder lists, sub-folders included: Trips lists Beach, Hills
        // and its sub-folder Day one, giving 3, and Collections lists only Trips, giving 1.
        QTest::newRow("All") << QStringLiteral("all") << true << QStringLiteral("Total: 3") << false << QString();
        QTest::newRow("Audio") << QStringLiteral("audio") << true << QStringLiteral("Total: 1") << false << QString();
        QTest::newRow("Playlist") << QStringLiteral("playlist") << true << QStringLiteral("Total: 0") << true << QString();
        QTest::newRow("Collections") << QStringLiteral("collections") << true << QStringLiteral("Total: 1") << true
                                     << QString();
        QTest::newRow("user folder") << QStringLiteral("trips") << true << QStringLiteral("Total: 3") << true
                                     << QStringLiteral("Collections / Trips");
        // An id that matches no folder still opens a page, with nothing listed, no create button
        // and an empty path title.
        QTest::newRow("missing folder") << QStringLiteral("missing") << true << QStringLiteral("Total: 0") << false
                                        << QString();
    }
    void folderKinds()
    {
        QFETCH(QString, folder);
        QFETCH(bool, search);
        QFETCH(QString, count);
        QFETCH(bool, createButton);
        QFETCH(QString, path);
        // The same library is built for every row: Trips under Collections with Day one inside it,
        // one finished song, two finished clips in Trips, and one record with status 1.
        const qint64 trips = addFolder(QStringLiteral("Trips"), RootFolderId::collections);
        addFolder(QStringLiteral("Day one"), trips);
        add(3, QStringLiteral("Song"), QStringLiteral("mp3"), {RootFolderId::all, RootFolderId::download, RootFolderId::audio});
        add(3, QStringLiteral("Beach"), QStringLiteral("mp4"),
            {RootFolderId::all, RootFolderId::download, RootFolderId::video, trips});
        add(3, QStringLiteral("Hills"), QStringLiteral("mp4"),
            {RootFolderId::all, RootFolderId::download, RootFolderId::video, trips});
        add(1, QStringLiteral("Running"));
        const QHash<QString, qint64> ids{{QStringLiteral("download"), RootFolderId::download},
                                         {QStringLiteral("all"), RootFolderId::all},
                                         {QStringLiteral("audio"), RootFolderId::audio},
                                         {QStringLiteral("playlist"), RootFolderId::playlist},
                                         {QStringLiteral("collections"), RootFolderId::collections},
                                         {QStringLiteral("trips"), trips},
                                         {QStringLiteral("missing"), 999}};
        ExplorerPage &page = open(ids.value(folder));
        QCOMPARE(page.searchBar()->isVisible(), search);
        QCOMPARE(page.listHeader()->countText(), count);
        QCOMPARE(page.createFolderButton()->isVisible(), createButton);
        QCOMPARE(page.listHeader()->pathText(), path);
        // The back button shows exactly when the header has a path, that is only inside a user
        // folder.
        QCOMPARE(page.listHeader()->backButton()->isVisible(), !path.isEmpty());
        QCOMPARE(page.folderPathTitle().isEmpty(), folder == QLatin1String("missing"));
        // Both controls carry accessible names whatever the folder kind.
        QVERIFY(!page.createFolderButton()->accessibleName().isEmpty());
        QVERIFY(!page.searchBar()->field()->accessibleName().isEmpty());
    }

    void searchFiltersFilesAndFolders()
    {
        const qint64 trips = addFolder(QStringLiteral("Trips"), RootFolderId::collections);
        addFolder(QStringLiteral("ABC folder"), trips);
        add(3, QStringLiteral("my abc video"), QStringLiteral("mp4"), {RootFolderId::all, trips});
        add(3, QStringLiteral("other"), QStringLiteral("mp4"), {RootFolderId::all, trips});
        ExplorerPage &page = open(trips);
        QCOMPARE(page.model()->rowCount(), 3);
        // The filter ignores case, so "ABC" keeps "my abc video" and "ABC folder" but drops
        // "other": 3 rows become 2, with the file first and the folder after it.
        QTest::keyClicks(page.searchBar()->field(), QStringLiteral("ABC"));
        QCOMPARE(page.model()->rowCount(), 2);
        QCOMPARE(page.listHeader()->countText(), QStringLiteral("Total: 2"));
        QCOMPARE(page.model()->fileAt(0)->title, QStringLiteral("my abc video"));
        QCOMPARE(page.model()->folderAt(1)->name, QStringLiteral("ABC folder"));
        // Emptying the field brings every row back.
        page.searchBar()->field()->clear();
        QCOMPARE(page.model()->rowCount(), 3);
    }

    void creatingFolders()
    {
        ExplorerPage &page = open(RootFolderId::playlist);
        QTest::mouseClick(page.createFolderButton(), Qt::LeftButton);
        auto *flyout = page.createFolderFlyout()->findChild<CreateFolderFlyout *>();
        QVERIFY(flyout);
        QCOMPARE(flyout->label()->text(), QStringLiteral("Playlist name"));
        // Spaces around the name are trimmed before the folder is made, so it is stored as
        // "Summer".
        flyout->nameField()->setText(QStringLiteral("  Summer  "));
        QTest::mouseClick(flyout->createButton(), Qt::LeftButton);
        // The flyout closes once the folder is made; QTRY waits for that because closing is not
        // immediate.
        QTRY_VERIFY(!page.createFolderFlyout());
        QList<YdlFolder> made = m_store->foldersWithParent(RootFolderId::playlist);
        QCOMPARE(made.size(), 1);
        QCOMPARE(made.at(0).name, QStringLiteral("Summer"));
        // A folder made from the flyout is a plain folder with the standard folder icon.
        QCOMPARE(made.at(0).folderType(), YdlFolderType::defaultFolder);
        QCOMPARE(made.at(0).imageUrl, QStringLiteral("assets/svg/ic_folder.svg"));
        // Listed through the store's word, and the field was emptied.
        QTRY_COMPARE(page.model()->rowCount(), 1);
        QTest::mouseClick(page.createFolderButton(), Qt::LeftButton);
        flyout = page.createFolderFlyout()->findChild<CreateFolderFlyout *>();
        // After a click on Create the field starts empty the next time the flyout opens.
        QCOMPARE(flyout->nameField()->text(), QString());
        // Enter makes the folder too and keeps the text for next time.
        QTest::keyClicks(flyout->nameField(), QStringLiteral("Winter"));
        QTest::keyClick(flyout->nameField(), Qt::Key_Return);
        QTRY_VERIFY(!page.createFolderFlyout());
        QCOMPARE(m_store->foldersWithParent(RootFolderId::playlist).size(), 2);
        QTest::mouseClick(page.createFolderButton(), Qt::LeftButton);
        flyout = page.createFolderFlyout()->findChild<CreateFolderFlyout *>();
        QCOMPARE(flyout->nameField()->text(), QStringLiteral("Winter"));
        // Cancel closes the flyout and makes no folder, so Playlist still holds two.
        QTest::mouseClick(flyout->cancelButton(), Qt::LeftButton);
        QTRY_VERIFY(!page.createFolderFlyout());
        QCOMPARE(m_store->foldersWithParent(RootFolderId::playlist).size(), 2);

        // In a collection the field is a collection's name.
        const qint64 trips = addFolder(QStringLiteral("Trips"), RootFolderId::collections);
        // Switching the same page to a collection changes the flyout's wording from playlist to
        // collection.
        page.setFolderId(trips);
        QTest::mouseClick(page.createFolderButton(), Qt::LeftButton);
        QCOMPARE(page.createFolderFlyout()->findChild<CreateFolderFlyout *>()->label()->text(),
                 QStringLiteral("Collection name"));
    }

    void folderRowsOpenAndBackReturns()
    {
        const qint64 trips = addFolder(QStringLiteral("Trips"), RootFolderId::collections);
        ExplorerPage &page = open(RootFolderId::collections);
        const QModelIndex row = page.model()->index(0);
        // A click anywhere on a folder row pushes that folder's list route, taking the router from
        // depth 1 to 2.
        QTest::mouseClick(list().viewport(), Qt::LeftButton, {}, list().partRect(row, FolderListRowPart::row).center());
        QCOMPARE(m_router->location(), QStringLiteral("/ydl/list/%1").arg(trips));
        QCOMPARE(m_router->depth(), 2);
        // The shell hands the same screen the new folder; its back button pops.
        page.setFolderId(trips);
        QVERIFY(page.listHeader()->backButton()->isVisible());
        // Back pops to the sidebar location the router started from.
        QTest::mouseClick(page.listHeader()->backButton(), Qt::LeftButton);
        QCOMPARE(m_router->location(), Router::sidebar(RootFolderId::collections));
    }

    void newFolderOnTheSameScreenClearsTheSearch()
    {
        add(3, QStringLiteral("alpha"));
        add(3, QStringLiteral("beta"));
        ExplorerPage &page = open(RootFolderId::all);
        QTest::keyClicks(page.searchBar()->field(), QStringLiteral("alp"));
        QCOMPARE(page.model()->rowCount(), 1);
        // The line edit's built-in clear action, found by Qt's internal object name; its button is
        // the action's first associated widget.
        QAction *clear = page.searchBar()->field()->findChild<QAction *>(QStringLiteral("_q_qlineeditclearaction"));
        QVERIFY(clear);
        QWidget *clearButton = qobject_cast<QWidget *>(clear->associatedObjects().value(0));
        QVERIFY(clearButton);
        QTRY_VERIFY(clearButton->isVisible());
        // Moving to another folder empties the search, so the new folder lists all its rows (both
        // records are in Video by default).
        page.setFolderId(RootFolderId::video);
        QCOMPARE(page.searchBar()->text(), QString());
        QCOMPARE(page.model()->rowCount(), 2);
        // An empty field offers nothing to clear.
        QTRY_VERIFY(!clearButton->isVisible());
        // Download shows no search bar at all and a header text in place of a total.
        page.setFolderId(RootFolderId::download);
        QVERIFY(!page.searchBar()->isVisible());
        QCOMPARE(page.listHeader()->countText(), QStringLiteral("Recent downloaded"));
    }

    void progressRepaintsRowsWithoutReadingAfresh()
    {
        const qint64 running = add(1, QStringLiteral("running"));
        add(3, QStringLiteral("done"));
        ExplorerPage &page = open(RootFolderId::download);
        // The spies are set up after the first read, so any reset they see would come from the
        // later updates.
        QSignalSpy reset(page.model(), &QAbstractItemModel::modelReset);
        QSignalSpy inserted(page.model(), &QAbstractItemModel::rowsInserted);
        YdlFile record = *m_store->getFile(running);
        record.percentDownloaded = 55;
        // A progress step changes one record's percent; the row takes the new value with no model
        // reset.
        m_store->updateFile(record);
        QTRY_COMPARE(page.model()->index(page.model()->rowOfFile(running)).data(FolderListRole::percent).toDouble(), 55.0);
        QCOMPARE(reset.size(), 0);
        // A new download comes in at the top as one new row.
        const qint64 added = add(0, QStringLiteral("new"));
        QTRY_COMPARE(page.model()->rowOfFile(added), 0);
        QCOMPARE(inserted.size(), 1);
        QCOMPARE(reset.size(), 0);
    }

    // The command line downloading meanwhile: its progress step repaints that row alone, its
    // new record and a removal show, and nothing is read afresh.
    void anotherProcessesChangesReachOnlyTheirRows()
    {
        const qint64 running = add(1, QStringLiteral("running"));
        const qint64 gone = add(3, QStringLiteral("gone"));
        for (int i = 0; i < 3; ++i)
            add(3, QStringLiteral("done %1").arg(i));
        ExplorerPage &page = open(RootFolderId::download);
        // Two records set up front plus the three loop records make five files in Download.
        QTRY_COMPARE(page.model()->fileCount(), 5);
        // A second store on the same database directory plays the part of another process writing
        // to the library.
        auto other = LibraryStore::open(QFileInfo(m_store->databasePath()).absolutePath());
        other->putSettingDownload(SettingDownload{});
        // The setting written just before is a change from the other store; catching up here keeps
        // it out of the spies below.
        m_store->checkOtherProcesses(); // caught up with its own writes
        QSignalSpy changed(page.model(), &QAbstractItemModel::dataChanged);
        QSignalSpy reset(page.model(), &QAbstractItemModel::modelReset);
        QSignalSpy inserted(page.model(), &QAbstractItemModel::rowsInserted);
        QSignalSpy removed(page.model(), &QAbstractItemModel::rowsRemoved);

        YdlFile step = *other->getFile(running);
        step.percentDownloaded = 77;
        QVERIFY(other->updateFile(step));
        // The change from the other store reaches the page only when its own store checks; the one
        // dataChanged then covers exactly the running record's row.
        m_store->checkOtherProcesses();
        const int row = page.model()->rowOfFile(running);
        QCOMPARE(changed.size(), 1);
        QCOMPARE(changed.first().at(0).value<QModelIndex>().row(), row);
        QCOMPARE(changed.first().at(1).value<QModelIndex>().row(), row);
        QCOMPARE(page.model()->index(row).data(FolderListRole::percent).toDouble(), 77.0);

        YdlFile newer(QStringLiteral("mp4"), QString(), 0, 0, QStringLiteral("newer"), QStringLiteral("5-3-2024"),
                      QStringLiteral("https://media.test/newer"), QStringLiteral("720"));
        other->addFile(newer, {RootFolderId::all, RootFolderId::download});
        other->deleteFile(gone);
        // One record added and one deleted in the same check: the new one lands on row 0, the
        // deleted one is gone, and the file count stays at 5.
        m_store->checkOtherProcesses();
        QCOMPARE(page.model()->rowOfFile(newer.id), 0);
        QCOMPARE(page.model()->rowOfFile(gone), -1);
        QCOMPARE(page.model()->fileCount(), 5);
        QCOMPARE(inserted.size(), 1);
        QCOMPARE(removed.size(), 1);
        QCOMPARE(reset.size(), 0);
    }

    // The first screen comes in one read, the rest in pages appended below it on the event
    // loop: no step reads the whole list, and the row chosen meanwhile stays chosen.
    void aLongListArrivesInPagesAfterTheFirstScreen()
    {
        // Three steps' worth of rows forces the reader to deliver the list in several pages after
        // the first screen.
        const int count = 3 * FolderRowReader::rowsPerStep;
        addRaw(count);
        // The page is built by hand rather than through open(), so the spies are connected before
        // show() starts the first read.
        m_router = std::make_unique<Router>(Router::sidebar(RootFolderId::download));
        m_page = std::make_unique<ExplorerPage>(ScreenParts::explorer(*m_registry), *m_router,
                                                RootFolderId::download);
        FolderListModel &model = *m_page->model();
        QSignalSpy resets(&model, &QAbstractItemModel::modelReset);
        QSignalSpy inserted(&model, &QAbstractItemModel::rowsInserted);
        m_page->resize(1000, 600);
        m_page->show();
        QTRY_VERIFY(model.rowCount() > 0);
        // A row is chosen while pages are still arriving; the checks below show it keeps both its
        // row number and its record.
        list().setCurrentIndex(model.index(5));
        const qint64 chosen = model.index(5).data(FolderListRole::id).toLongLong();
        QTRY_COMPARE(model.rowCount(), count);
        // Only the first screen goes in by reset; every later page is an insert.
        QCOMPARE(resets.size(), 1); // the first screen, into the empty list
        QVERIFY2(inserted.size() >= 3, qPrintable(QString::number(inserted.size())));
        // Each page right below the rows before it.
        QVERIFY(inserted.at(0).at(1).toInt() > 0);
        for (qsizetype i = 0; i < inserted.size(); ++i) {
            const int first = inserted.at(i).at(1).toInt();
            const int last = inserted.at(i).at(2).toInt();
            // No page spans as many rows as a step, and each one starts on the row after the
            // previous page ended.
            QVERIFY(last - first < FolderRowReader::rowsPerStep);
            if (i > 0)
                QCOMPARE(first, inserted.at(i - 1).at(2).toInt() + 1);
        }
        QCOMPARE(inserted.constLast().at(2).toInt(), count - 1);
        QCOMPARE(list().currentIndex().row(), 5);
        QCOMPARE(list().currentIndex().data(FolderListRole::id).toLongLong(), chosen);
        // The newest record is listed first: with count rows, row 0 holds id count and the last
        // row holds id 1.
        for (int row = 0; row < count; ++row)
            QCOMPARE(model.fileIds().at(row), qint64(count - row));
        // A new record later comes in at the top, without reading the list in pages again.
        inserted.clear();
        add(3, QStringLiteral("newest"));
        QTRY_COMPARE(model.rowCount(), count + 1);
        QCOMPARE(inserted.size(), 1);
        QCOMPARE(inserted.at(0).at(1).toInt(), 0);
    }

    // A library of a hundred thousand records lists them all, reading only the rows drawn.
    void aHundredThousandRecordsAreListedWithoutReadingThemAll()
    {
        // A hundred thousand raw rows check that the model can report every row while holding only
        // a few pages of records.
        constexpr int count = 100000;
        addRaw(count);
        ExplorerPage &page = open(RootFolderId::download);
        QTRY_COMPARE(page.model()->rowCount(), count);
        QCOMPARE(page.model()->index(0).data(FolderListRole::id).toLongLong(), qint64(count));
        QCOMPARE(page.model()->index(count - 1).data(FolderListRole::id).toLongLong(), qint64(1));
        // Only rows that were drawn or looked up are cached, so the cache stays within four pages
        // however long the list is.
        QVERIFY(page.model()->cachedRecordCount() <= 4 * FolderListModel::pageSize);
    }

    void deleteAsksFirst()
    {
        // Status 4 makes a failed record, whose row offers a remove part.
        const qint64 failed = add(4, QStringLiteral("broken"));
        ExplorerPage &page = open(RootFolderId::download);
        click(failed, FolderListRowPart::remove);
        auto *dialog = page.findChild<DeleteDialog *>();
        QVERIFY(dialog);
        QTRY_VERIFY(dialog->isVisible());
        QCOMPARE(dialog->findChild<QLabel *>(QStringLiteral("DeleteDialogMessage"))->text(),
                 QStringLiteral("Delete this file?"));
        // Answering No keeps the record, and the dialog goes away afterwards.
        QTest::mouseClick(dialog->noButton(), Qt::LeftButton);
        QVERIFY(m_store->getFile(failed));
        QTRY_VERIFY(!page.findChild<DeleteDialog *>());
        click(failed, FolderListRowPart::remove);
        dialog = page.findChild<DeleteDialog *>();
        QVERIFY(dialog);
        // Yes deletes the record at once; the row leaves the list a little later, hence the QTRY.
        QTest::mouseClick(dialog->yesButton(), Qt::LeftButton);
        QVERIFY(!m_store->getFile(failed));
        QTRY_COMPARE(page.model()->rowCount(), 0);
    }

    void removingAFinishedRecordDeletesItsFileOnly()
    {
        // Both media files are written under the file service's base directory, so the record's
        // path lies where the page deletes from.
        const QString downloads = m_registry->get<FileService>()->baseDir();
        const QString media = writeMedia(downloads, QStringLiteral("clip.mp4"));
        const QString neighbour = writeMedia(downloads, QStringLiteral("other.mp4"));
        const qint64 done = add(3, QStringLiteral("clip"), QStringLiteral("mp4"),
                                {RootFolderId::all, RootFolderId::download}, media);
        add(3, QStringLiteral("other"), QStringLiteral("mp4"), {RootFolderId::all, RootFolderId::download}, neighbour);
        ExplorerPage &page = open(RootFolderId::download);
        // Removing by row drops the record and deletes its own file, while the other record's file
        // stays on disk.
        page.onRemoveFile(page.model()->rowOfFile(done));
        QVERIFY(!m_store->getFile(done));
        QVERIFY(!QFile::exists(media));
        QVERIFY(QFile::exists(neighbour));
        QCOMPARE(page.model()->rowCount(), 1);
    }

    // Each row names the file format, whether the video player reports a mini player, and which of
    // the three outcomes the tap should have.
    void openingFinishedRecords_data()
    {
        QTest::addColumn<QString>("format");
        QTest::addColumn<bool>("miniPlayer");
        QTest::addColumn<QString>("expected");
        QTest::newRow("audio plays in the music player") << QStringLiteral("mp3") << false << QStringLiteral("music");
        QTest::newRow("video opens the video screen") << QStringLiteral("mp4") << false << QStringLiteral("route");
        QTest::newRow("video in the mini player") << QStringLiteral("webm") << true << QStringLiteral("mini");
    }
    void openingFinishedRecords()
    {
        QFETCH(QString, format);
        QFETCH(bool, miniPlayer);
        QFETCH(QString, expected);
        auto music = std::make_shared<FakeMusic>();
        auto video = std::make_shared<FakeVideo>();
        // The track list starts shown so the video case can check that opening a video closes it.
        music->trackList = true;
        video->mini = miniPlayer;
        // The fakes are registered before open(), so the page built there reaches them rather than
        // the real players.
        m_registry->registerService(std::static_pointer_cast<MusicPlayback>(music));
        m_registry->registerService(std::static_pointer_cast<VideoPlayback>(video));
        const QString media = writeMedia(m_registry->get<FileService>()->baseDir(), QStringLiteral("clip.") + format);
        const qint64 id = add(3, QStringLiteral("clip"), format, {RootFolderId::all, RootFolderId::download}, media);
        open(RootFolderId::all);
        click(id, FolderListRowPart::title);
        // Audio plays in the music player and stops any video, without leaving the list.
        if (expected == QLatin1String("music")) {
            QCOMPARE(music->played, (QList<QPair<qint64, qint64>>{{id, RootFolderId::all}}));
            QCOMPARE(video->stops, 1);
            QCOMPARE(m_router->depth(), 1);
        } else if (expected == QLatin1String("route")) {
            // A video with no mini player pushes the video route for its folder and record, and
            // closes the music player's track list.
            QVERIFY(music->played.isEmpty());
            QCOMPARE(music->toggles, 1); // the playing list closes
            QCOMPARE(m_router->location(), QStringLiteral("/ydl/video/%1/%2").arg(RootFolderId::all).arg(id));
        } else {
            // A video while the mini player runs plays there, and the route stays at depth 1.
            QCOMPARE(video->played, (QList<QPair<qint64, qint64>>{{id, RootFolderId::all}}));
            QCOMPARE(m_router->depth(), 1);
        }
    }

    void aPlayableRowReachedByPointerOrKeyboardReadiesThePlayer_data()
    {
        // Each row says which row is reached, whether by arrow key or by pointer, whether the
        // external player is set, and how many prepare() calls should follow.
        QTest::addColumn<QString>("row");
        QTest::addColumn<bool>("byKeyboard");
        QTest::addColumn<bool>("externalPlayer");
        QTest::addColumn<int>("prepared");
        QTest::newRow("finished audio, pointer") << QStringLiteral("audio") << false << false << 1;
        QTest::newRow("finished video, keyboard") << QStringLiteral("video") << true << false << 1;
        QTest::newRow("external player") << QStringLiteral("audio") << false << true << 0;
        QTest::newRow("file gone") << QStringLiteral("gone") << false << false << 0;
        QTest::newRow("unfinished") << QStringLiteral("paused") << true << false << 0;
        QTest::newRow("folder") << QStringLiteral("folder") << false << false << 0;
    }

    // Nothing is readied at start-up: only a row that a tap would play, once reached.
    void aPlayableRowReachedByPointerOrKeyboardReadiesThePlayer()
    {
        QFETCH(QString, row);
        QFETCH(bool, byKeyboard);
        QFETCH(bool, externalPlayer);
        QFETCH(int, prepared);
        auto music = std::make_shared<FakeMusic>();
        m_registry->registerService(std::static_pointer_cast<MusicPlayback>(music));
        m_registry->get<StorageService>()->setIsUseExternalPlayer(externalPlayer);
        const QString folder = m_registry->get<FileService>()->baseDir();
        const qint64 trip = addFolder(QStringLiteral("Trip"), RootFolderId::collections);
        const QList<qint64> into{trip};
        // The path "gone.mp3" is never written, so that record is finished but has no file;
        // "paused" has status 2 and no path.
        const QList<std::pair<QString, qint64>> ids{
            {QStringLiteral("audio"), add(3, QStringLiteral("song"), QStringLiteral("mp3"), into, writeMedia(folder, QStringLiteral("song.mp3")))},
            {QStringLiteral("video"), add(3, QStringLiteral("clip"), QStringLiteral("mp4"), into, writeMedia(folder, QStringLiteral("clip.mp4")))},
            {QStringLiteral("gone"), add(3, QStringLiteral("gone"), QStringLiteral("mp3"), into, folder + QStringLiteral("/gone.mp3"))},
            {QStringLiteral("paused"), add(2, QStringLiteral("halfway"), QStringLiteral("mp3"), into)},
        };
        const qint64 sub = addFolder(QStringLiteral("Day one"), trip);
        ExplorerPage &page = open(trip);
        // Opening the page alone prepares nothing.
        QCOMPARE(music->prepared, 0);
        const auto id = std::find_if(ids.cbegin(), ids.cend(), [&row](const auto &entry) { return entry.first == row; });
        // The folder row has no record id, so it is found through rowOfFolder.
        const QModelIndex index = page.model()->index(id != ids.cend() ? page.model()->rowOfFile(id->second) : rowOfFolder(sub));
        QVERIFY(index.isValid());
        if (byKeyboard) {
            // From the row beside it; choosing that one in code is no approach.
            list().setFocus();
            QTRY_VERIFY(list().hasFocus());
            // The list starts on the neighbouring row and the arrow key moves onto the target, so
            // the key press itself is what reaches it; row 0 is reached from below with Up.
            list().setCurrentIndex(page.model()->index(index.row() > 0 ? index.row() - 1 : index.row() + 1));
            QTest::keyClick(&list(), index.row() > 0 ? Qt::Key_Down : Qt::Key_Up);
            QCOMPARE(list().currentIndex(), index);
        } else {
            // Moving the pointer over the row is enough; no click is needed.
            QTest::mouseMove(list().viewport(), list().visualRect(index).center());
        }
        QTRY_COMPARE(music->prepared, prepared);
        // The short wait and the check after it show that no further prepare() follows the first.
        QTest::qWait(50);
        QCOMPARE(music->prepared, prepared);
    }

    void rowsOfUnfinishedRecordsIgnoreTaps()
    {
        auto music = std::make_shared<FakeMusic>();
        m_registry->registerService(std::static_pointer_cast<MusicPlayback>(music));
        // Status 2 makes an unfinished record in the default folders.
        const qint64 paused = add(2, QStringLiteral("halfway"), QStringLiteral("mp3"));
        open(RootFolderId::download);
        click(paused, FolderListRowPart::title);
        QVERIFY(music->played.isEmpty());
        QCOMPARE(m_router->depth(), 1);
        // A tap on an unfinished row neither plays nor routes, and does not claim the file is
        // missing either.
        QVERIFY(!openMessageBox(QStringLiteral("FileDoesNotExist")));
    }

    void aLibraryFailureIsShownWhereThePersonActed_data()
    {
        QTest::addColumn<QString>("action");
        QTest::newRow("pause") << QStringLiteral("pause");
        QTest::newRow("resume") << QStringLiteral("resume");
        QTest::newRow("add a folder") << QStringLiteral("add folder");
    }

    // The library refuses what a click asks of it (a full disk, a damaged file): the page says
    // so in an info bar and the log has it; nothing unwinds through the event loop.
    void aLibraryFailureIsShownWhereThePersonActed()
    {
        QFETCH(QString, action);
        // The fake tool lets a download start and hold at its gate, so the pause case has a
        // running download to stop.
        FakeTools tools(AppPaths::resourceDirectory() + QStringLiteral("/executable"));
        tools.useMeta("{\"title\": \"Clip\", \"duration\": 10}");
        tools.useGate();
        auto downloads = m_registry->get<DownloadManager>();
        // The pause case needs a new download (status 0) it can start; the others use a status 2
        // record.
        const qint64 id = add(action == QLatin1String("pause") ? 0 : 2, QStringLiteral("clip"));
        if (action == QLatin1String("pause")) {
            downloads->start(*m_store->getFile(id), SettingDownloadMapper());
            QTRY_VERIFY_WITH_TIMEOUT(tools.isWaiting(id), 30000);
        }
        ExplorerPage &page = open(RootFolderId::download);
        StoreFaults faults(*m_store);
        // The failure is logged as a warning starting with this text; declaring it in advance
        // keeps the expected message from failing the test.
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("^Cannot do what was asked:")));
        const QModelIndex row = page.model()->index(page.model()->rowOfFile(id));
        if (action == QLatin1String("pause")) {
            // Only the update that would set status 2 is refused, so the store fails the pause
            // while the download itself still stops.
            faults.refuseWrites("UPDATE", "YdlFile", "NEW.status = 2");
            Q_EMIT list().actionRequested(row, FolderListView::Action::pause, QPoint());
            // The tool stops all the same.
            QTRY_VERIFY_WITH_TIMEOUT(!downloads->isRunning(id), 30000);
        } else if (action == QLatin1String("resume")) {
            // With the files hidden the resume cannot go ahead, and the download does not start.
            faults.hideFiles();
            Q_EMIT list().actionRequested(row, FolderListView::Action::resume, QPoint());
            QVERIFY(!downloads->isRunning(id));
        } else {
            faults.refuseWrites("INSERT", "YdlFolder");
            page.handleAddFolder(QStringLiteral("Summer"));
            // The refused insert leaves Download with no folders.
            QCOMPARE(m_store->foldersWithParent(RootFolderId::download).size(), 0);
        }
        // Each of the three failures leaves an error info bar with some text on the page.
        InfoBar *bar = InfoBar::current(&page);
        QVERIFY(bar);
        QCOMPARE(bar->severity(), InfoBar::Severity::error);
        QVERIFY2(!bar->content().isEmpty(), qPrintable(bar->content()));
        // The hidden files are put back only in the resume case, the one case that hid them.
        if (action == QLatin1String("resume"))
            faults.restoreFiles();
    }

    void finishedRecordWhoseFileIsGone()
    {
        auto music = std::make_shared<FakeMusic>();
        m_registry->registerService(std::static_pointer_cast<MusicPlayback>(music));
        const QString media = writeMedia(m_registry->get<FileService>()->baseDir(), QStringLiteral("gone.mp3"));
        const qint64 id = add(3, QStringLiteral("gone"), QStringLiteral("mp3"), {RootFolderId::all, RootFolderId::download},
                              media);
        ExplorerPage &page = open(RootFolderId::download);
        // The file is removed after the page has listed the row as finished.
        QFile::remove(media);
        // The folder watcher (or returning to the window) notices.
        QTRY_COMPARE(page.model()->index(0).data(FolderListRole::shownStatus).toLongLong(), 4);
        // Spies on the signal the row actions send once the person has dismissed the missing-file
        // message.
        QSignalSpy acknowledged(page.rowActions(), &FileRowActions::missingFileAcknowledged);
        click(id, FolderListRowPart::title);
        QMessageBox *dialog = openMessageBox(QStringLiteral("FileDoesNotExist"));
        QVERIFY(dialog);
        QCOMPARE(dialog->text(), QStringLiteral("File does not exist"));
        // Wide enough for its whole title beside the title bar's buttons.
        QCOMPARE(dialog->windowTitle(), QStringLiteral("Lumora"));
        // The dialog must be at least as wide as its title needs beside the title bar's buttons.
        QVERIFY2(dialog->width() >= FileRowActions::titleBarWidth(dialog->windowTitle(), dialog->font()),
                 qPrintable(QString::number(dialog->width())));
        // Dismissing with OK sends the acknowledgement with its fixed reason text, and the missing
        // file is never played.
        QTest::mouseClick(buttonWithText(dialog, QStringLiteral("OK")), Qt::LeftButton);
        QCOMPARE(acknowledged.size(), 1);
        QCOMPARE(acknowledged.at(0).at(0).toString(), QStringLiteral("User deleted file"));
        QVERIFY(music->played.isEmpty());
    }

    // The external player gets the path exactly as stored: names with spaces, quotes,
    // parentheses or dollar signs open like any other (the desktop's opener receives it as one
    // file address; see FileOpenerTest for the real opener).
    void externalPlayerOpensThePathAsItIs()
    {
        auto music = std::make_shared<FakeMusic>();
        m_registry->registerService(std::static_pointer_cast<MusicPlayback>(music));
        m_registry->get<StorageService>()->setIsUseExternalPlayer(true);
        // The name mixes spaces, parentheses, quotes, a dollar sign and a semicolon, characters
        // that would change meaning if the path were ever passed through a shell.
        const QString name = QStringLiteral("My clip (1) 'quoted' $HOME; rm -rf x.mp3");
        const QString media = writeMedia(m_registry->get<FileService>()->baseDir(), name);
        const qint64 id = add(3, QStringLiteral("clip"), QStringLiteral("mp3"), {RootFolderId::all}, media);
        ExplorerPage &page = open(RootFolderId::all);
        QStringList opened;
        // The opener is replaced by one that records the path and reports success, so no real
        // application starts.
        page.rowActions()->setExternalOpener([&opened](const QString &path) {
            opened.append(path);
            return true;
        });
        click(id, FolderListRowPart::title);
        // The opener got the stored path unchanged, once, and neither the music player nor the
        // router was used.
        QCOMPARE(opened, QStringList{media});
        QVERIFY(music->played.isEmpty());
        QCOMPARE(m_router->depth(), 1);
    }

    void loadingOverlayTakesEveryClick()
    {
        const qint64 done = add(3, QStringLiteral("clip"));
        ExplorerPage &page = open(RootFolderId::download);
        page.setLoading(true);
        QVERIFY(page.isLoading());
        QVERIFY(page.loadingOverlay()->isVisible());
        QSignalSpy actions(&list(), &FolderListView::actionRequested);
        const QModelIndex index = page.model()->index(page.model()->rowOfFile(done));
        // The title's centre is mapped into page coordinates so childAt can tell which widget is
        // on top at that point.
        const QPoint onRow = list().viewport()->mapTo(&page, list().partRect(index, FolderListRowPart::title).center());
        QWidget *target = page.childAt(onRow);
        QCOMPARE(target, page.loadingOverlay());
        // The click lands on the overlay, so the list never sees it and sends no action.
        QTest::mouseClick(target, Qt::LeftButton, {}, target->mapFrom(&page, onRow));
        QVERIFY(actions.isEmpty());
        page.setLoading(false);
        QVERIFY(!page.loadingOverlay()->isVisible());
        // With loading off, the widget at that point sits directly in the list again, meaning the
        // overlay no longer covers it.
        QCOMPARE(page.childAt(onRow)->parentWidget(), list().viewport()->parentWidget());
    }

    // A playlist link blocks the whole screen until its entries are listed (here: until
    // listing them has failed).
    void playlistListingBlocksTheScreen()
    {
        ExplorerPage &page = open(RootFolderId::download);
        QList<bool> blocked;
        // Records on each loading change whether the page was both loading and covered by the
        // overlay at that moment.
        connect(page.downloadBar(), &DownloadBar::loadingChanged, this,
                [&page, &blocked] { blocked.append(page.isLoading() && page.loadingOverlay()->isVisible()); });
        // The link points at a local address where listing the entries is expected to fail.
        page.downloadBar()->onDownload(QStringLiteral("http://127.0.0.1:9/playlist?list=PL1"));
        // Exactly two changes are expected: blocked while listing, then free once it failed.
        QTRY_COMPARE_WITH_TIMEOUT(blocked, (QList<bool>{true, false}), 30000);
        QVERIFY(!page.isLoading());
        // The failure ends in the download bar's error dialog, closed here so it does not stay
        // open into later tests.
        QTRY_VERIFY(page.downloadBar()->errorDialog());
        page.downloadBar()->errorDialog()->close();
    }

    void pullToRefreshShowsTheHeaderAndLeavesClicksAlone()
    {
        const qint64 done = add(3, QStringLiteral("clip"));
        ExplorerPage &page = open(RootFolderId::download);
        BaseSmartRefresher *refresher = page.refresher();
        QWidget *viewport = list().viewport();
        QSignalSpy actions(&list(), &FolderListView::actionRequested);
        const QModelIndex index = page.model()->index(page.model()->rowOfFile(done));
        // The press starts inside the row, 400 pixels from its left edge, so a pull starting on a
        // row is still taken as a pull.
        const QPoint start = list().partRect(index, FolderListRowPart::row).topLeft() + QPoint(400, 10);
        QTest::mousePress(viewport, Qt::LeftButton, {}, start);
        // Ten moves of 15 pixels drag the pointer 150 pixels down, far enough to arm the refresher
        // and show its header.
        for (int step = 1; step <= 10; ++step)
            QTest::mouseMove(viewport, start + QPoint(0, step * 15));
        QCOMPARE(refresher->status(), BaseSmartRefresher::Status::armed);
        QVERIFY(refresher->header()->isVisible());
        QTest::mouseRelease(viewport, Qt::LeftButton, {}, start + QPoint(0, 150));
        // Letting go while armed starts the refresh.
        QCOMPARE(refresher->status(), BaseSmartRefresher::Status::refreshing);
        // The pull was no click.
        QVERIFY(actions.isEmpty());
        // The refresher passes through completed back to idle, hides its header, and the list
        // still holds the one record.
        QTRY_COMPARE(refresher->status(), BaseSmartRefresher::Status::completed);
        QTRY_COMPARE(refresher->status(), BaseSmartRefresher::Status::idle);
        QVERIFY(!refresher->header()->isVisible());
        QCOMPARE(page.model()->rowCount(), 1);
        // A click is a click.
        QTest::mouseClick(viewport, Qt::LeftButton, {}, list().partRect(index, FolderListRowPart::title).center());
        // The same press-and-release without a drag is taken as a click and sends exactly one
        // action, and the refresher stays idle.
        QCOMPARE(actions.size(), 1);
        QCOMPARE(refresher->status(), BaseSmartRefresher::Status::idle);
    }

    void wheelScrollsAndNeverPulls()
    {
        // Thirty records make the list taller than the 600-pixel window, so it can scroll.
        for (int i = 0; i < 30; ++i)
            add(3, QStringLiteral("clip %1").arg(i));
        ExplorerPage &page = open(RootFolderId::download);
        QScrollBar *bar = list().verticalScrollBar();
        QCOMPARE(bar->value(), 0);
        // An angle delta of -360 is three standard notches of 120 down, enough to move the scroll
        // bar.
        QWheelEvent down(QPointF(300, 200), list().viewport()->mapToGlobal(QPointF(300, 200)), QPoint(), QPoint(0, -360),
                         Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
        QApplication::sendEvent(list().viewport(), &down);
        QVERIFY(bar->value() > 0);
        // A larger upward turn than is needed takes the list back to the top, and the overscroll
        // does not start a pull.
        QWheelEvent up(QPointF(300, 200), list().viewport()->mapToGlobal(QPointF(300, 200)), QPoint(), QPoint(0, 2000),
                       Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
        QApplication::sendEvent(list().viewport(), &up);
        QCOMPARE(bar->value(), 0);
        QCOMPARE(page.refresher()->status(), BaseSmartRefresher::Status::idle);
    }

    // A row's menu: the item menu for a record, the folder menu for a sub-folder; at the
    // pointer for a right click, beside the more button, at the row for the menu key.
    void rowMenus_data()
    {
        QTest::addColumn<bool>("folderRow");
        QTest::addColumn<QString>("how");
        // Every way of opening a menu is tried on both a record row and a folder row, giving eight
        // data rows.
        for (const bool folderRow : {false, true})
            for (const char *how : {"right click", "more button", "menu key", "Shift+F10"})
                QTest::addRow("%s, %s", folderRow ? "folder" : "file", how) << folderRow << QString::fromLatin1(how);
    }

    void rowMenus()
    {
        QFETCH(bool, folderRow);
        QFETCH(QString, how);
        const qint64 summer = addFolder(QStringLiteral("Summer"), RootFolderId::collections);
        const qint64 trips = addFolder(QStringLiteral("Trips"), summer);
        const qint64 file = add(3, QStringLiteral("Song"), QStringLiteral("mp3"),
                                {RootFolderId::all, RootFolderId::audio, summer});
        ExplorerPage &page = open(summer);
        // Summer lists the song and the Trips sub-folder.
        QTRY_COMPARE(page.model()->rowCount(), 2);
        const int row = folderRow ? rowOfFolder(trips) : page.model()->rowOfFile(file);
        const QModelIndex index = page.model()->index(row);
        // The point where the menu should appear, in global coordinates; each way of opening sets
        // it.
        QPoint at;
        if (how == QLatin1String("right click")) {
            const QPoint inside = list().partRect(index, FolderListRowPart::row).center();
            at = list().viewport()->mapToGlobal(inside);
            QContextMenuEvent click(QContextMenuEvent::Mouse, inside, at);
            QApplication::sendEvent(list().viewport(), &click);
        } else if (how == QLatin1String("more button")) {
            const QRect more = list().partRect(index, FolderListRowPart::more);
            QVERIFY(!more.isEmpty());
            // A point 100 pixels right of the more button's top left, which can lie beyond the
            // screen's right edge in a wide window.
            at = list().viewport()->mapToGlobal(more.topLeft() + QPoint(100, 0));
            QTest::mouseClick(list().viewport(), Qt::LeftButton, {}, more.center());
        } else {
            list().setFocus();
            list().setCurrentIndex(index);
            // Keyboard menus are expected 100 pixels into the current row from its top left.
            at = list().viewport()->mapToGlobal(list().visualRect(index).topLeft() + QPoint(100, 0));
            if (how == QLatin1String("Shift+F10")) {
                QTest::keyClick(&list(), Qt::Key_F10, Qt::ShiftModifier);
            } else {
                // What the desktop makes of the menu key.
                QContextMenuEvent key(QContextMenuEvent::Keyboard, QPoint(), QCursor::pos());
                QApplication::sendEvent(list().viewport(), &key);
            }
        }
        QTRY_VERIFY(QApplication::activePopupWidget());
        // A guarded pointer, so the check after Escape can see the menu being deleted.
        QPointer<QWidget> menu = QApplication::activePopupWidget();
        if (folderRow) {
            auto *folderMenu = qobject_cast<FolderMenuDialog *>(menu);
            QVERIFY(folderMenu);
            QCOMPARE(folderMenu->folder().id, trips);
        } else {
            auto *itemMenu = qobject_cast<MenuDialog *>(menu);
            QVERIFY(itemMenu);
            // The item menu for a finished record offers Delete.
            QVERIFY(itemMenu->deleteAction()->isEnabled());
        }
        QVERIFY(QTest::qWaitForWindowExposed(menu));
        // Under the point; one beyond the screen's right edge (the more button of a wide
        // window) puts the menu against that edge.
        const QRect shown = menu->geometry();
        const QRect screen = QGuiApplication::primaryScreen()->availableGeometry();
        // The menu lies wholly on the available screen and its top sits at the requested point.
        QVERIFY(screen.contains(shown));
        QCOMPARE(shown.top(), at.y());
        if (at.x() <= screen.right())
            QVERIFY2(shown.left() <= at.x() && at.x() <= shown.right(),
                     qPrintable(QStringLiteral("%1 not in %2..%3").arg(at.x()).arg(shown.left()).arg(shown.right())));
        else
            QCOMPARE(shown.right(), screen.right());
        // Escape closes the menu without acting, so neither the folder nor the record is deleted.
        QTest::keyClick(menu, Qt::Key_Escape);
        QTRY_VERIFY(!menu);
        QVERIFY(m_store->getFolderById(trips));
        QVERIFY(m_store->getFile(file));
    }

    void deletingFromTheRowMenus()
    {
        const qint64 summer = addFolder(QStringLiteral("Summer"), RootFolderId::collections);
        const qint64 trips = addFolder(QStringLiteral("Trips"), summer);
        // Inner sits inside Trips, and Beach is filed in Trips; Song is filed directly in Summer.
        const qint64 inner = addFolder(QStringLiteral("Inner"), trips);
        const qint64 listed = add(3, QStringLiteral("Beach"), QStringLiteral("mp4"),
                                  {RootFolderId::all, RootFolderId::video, trips});
        const qint64 outside = add(3, QStringLiteral("Song"), QStringLiteral("mp3"),
                                   {RootFolderId::all, RootFolderId::audio, summer});
        ExplorerPage &page = open(summer);
        QTRY_COMPARE(page.model()->rowCount(), 2);

        // The folder's "Delete", answered "Yes": the folder and its record go, the list follows.
        const QModelIndex folderRow = page.model()->index(rowOfFolder(trips));
        QTest::mouseClick(list().viewport(), Qt::LeftButton, {},
                          list().partRect(folderRow, FolderListRowPart::more).center());
        QTRY_VERIFY(qobject_cast<FolderMenuDialog *>(QApplication::activePopupWidget()));
        auto *folderMenu = qobject_cast<FolderMenuDialog *>(QApplication::activePopupWidget());
        // Triggering Delete only opens the folder's confirmation dialog; nothing is deleted until
        // Yes.
        folderMenu->deleteAction()->trigger();
        QTRY_VERIFY(folderMenu->deleteDialog());
        QTest::mouseClick(folderMenu->deleteDialog()->findChild<CustomTextButton *>(QStringLiteral("DeleteFolderYes")),
                          Qt::LeftButton);
        // Yes removes Trips and the record filed in it; the check below shows Inner is still in
        // the store.
        QTRY_VERIFY(!m_store->getFolderById(trips));
        QTRY_VERIFY(!m_store->getFile(listed));
        QVERIFY(m_store->getFolderById(inner));
        QTRY_COMPARE(page.model()->rowCount(), 1);
        // Only Song is left, now on row 0.
        QCOMPARE(page.model()->rowOfFile(outside), 0);

        // The item menu's "Delete" asks first, then deletes the record.
        const QPoint inside = list().partRect(page.model()->index(0), FolderListRowPart::row).center();
        // A right click on that row opens the item menu at the pointer.
        QContextMenuEvent click(QContextMenuEvent::Mouse, inside, list().viewport()->mapToGlobal(inside));
        QApplication::sendEvent(list().viewport(), &click);
        auto *itemMenu = qobject_cast<MenuDialog *>(QApplication::activePopupWidget());
        QVERIFY(itemMenu);
        itemMenu->deleteAction()->trigger();
        // The item menu's Delete also asks first, through the page's menu actions dialog.
        QTRY_VERIFY(page.menuActions()->deleteDialog());
        QTest::mouseClick(page.menuActions()->deleteDialog()->yesButton(), Qt::LeftButton);
        QTRY_VERIFY(!m_store->getFile(outside));
        QTRY_COMPARE(page.model()->rowCount(), 0);
    }

    // The language can change while the page shows (the settings of another window, a tool
    // that switches it): the download bar takes the new texts with the rest of the page.
    void downloadBarTakesALanguageChosenWhileItShows()
    {
        ExplorerPage &page = open(RootFolderId::download);
        DownloadBar *bar = page.downloadBar();
        // Collects the six texts in a fixed order so both languages can be compared entry by
        // entry.
        const auto texts = [bar] {
            return QStringList{bar->linkInputField()->pasteButton()->text(),
                               bar->linkInputField()->lineEdit()->placeholderText(),
                               bar->linkInputField()->lineEdit()->accessibleName(),
                               bar->linkInputField()->formatButton()->toolTip(),
                               bar->moreSettingButton()->text(),
                               bar->findChild<ButtonConvertVideo *>()->text()};
        };
        const QStringList english = texts();
        const auto japanese = lookupAppLocalizations(LocaleCode::fromString(QStringLiteral("ja")));
        installLocalizations(japanese);
        // English is put back when the test ends, pass or fail, so later tests still see English
        // texts.
        auto backToEnglish = qScopeGuard(
            [] { installLocalizations(lookupAppLocalizations(LocaleCode::fromString(QStringLiteral("en")))); });
        // Installing a language alone changes nothing shown; retranslate() makes the page and its
        // download bar read the new texts.
        page.retranslate();
        const QStringList shown = texts();
        // The placeholder text also serves as the line edit's accessible name, and the download
        // button's text starts with a capital letter.
        const QStringList expected{japanese->paste(), japanese->placeHolderDownload(), japanese->placeHolderDownload(),
                                   japanese->format(), japanese->moreSetting(),
                                   uppercaseFirst(japanese->downloadAction())};
        QCOMPARE(shown, expected);
        // Each text must also differ from its English one, so an entry that kept its old text
        // would fail.
        for (qsizetype i = 0; i < shown.size(); ++i)
            QVERIFY2(shown.at(i) != english.at(i), qPrintable(english.at(i)));
    }

    // A failed download's row: the sentence of its kind, the one action that fixes it, and
    // Details with the tools' own words, shown and copied. The lines are yt-dlp's real ones.
    void failedRowsSayWhatToDo_data()
    {
        QTest::addColumn<QString>("raw");
        QTest::addColumn<QString>("link");
        QTest::addColumn<bool>("cookiesSet");
        QTest::addColumn<QString>("sentence");
        QTest::addColumn<QString>("action"); // empty: none
        QTest::addColumn<QString>("details"); // empty: the raw text
        // Expected sentences and actions come from the installed localization, so they follow its
        // words rather than fixed strings.
        const auto &texts = l10n();
        const QString youtube = QStringLiteral("https://www.youtube.com/watch?v=dQw4w9WgXcQ");
        const QString botCheck = QStringLiteral(
            "[youtube] dQw4w9WgXcQ: Sign in to confirm you\u2019re not a bot. Use --cookies-from-browser or --cookies "
            "for the authentication. See  https://github.com/yt-dlp/yt-dlp/wiki/FAQ#how-do-i-pass-cookies-to-yt-dlp  "
            "for how to manually pass cookies");
        // Without a cookies file a sign-in failure offers Sign in; with one set it offers Retry
        // instead.
        QTest::newRow("bot check") << botCheck << youtube << false << texts.failureSignInNeeded() << texts.actionSignIn()
                                   << QString();
        QTest::newRow("bot check, cookies set") << botCheck << youtube << true << texts.failureSignInNeeded()
                                                << texts.retry() << QString();
        // Cookies never reach a site that is not among the cookie sites: Retry cannot help.
        const QString registered = QStringLiteral("[vimeo] 123: This video is only available for registered users. Use "
                                                  "--cookies, --cookies-from-browser, --username and --password, "
                                                  "--netrc-cmd, or --netrc (vimeo) to provide account credentials");
        QTest::newRow("sign-in, cookies set, site not listed")
            << registered << QStringLiteral("https://vimeo.com/123") << true
            << texts.failureSignInNeeded() + QLatin1Char(' ') + texts.failureSiteNotInCookieSites().arg(QStringLiteral("vimeo.com"))
            << texts.actionSignIn() << QString();
        // Each row below gives one kind of tool error with the sentence and the single action it
        // should lead to.
        QTest::newRow("format") << QStringLiteral("[youtube] abcdefghijk: Requested format is not available. Use "
                                                  "--list-formats for a list of available formats")
                                << youtube << false << texts.failureFormatNotOffered() << texts.actionChooseQuality()
                                << QString();
        QTest::newRow("out of date") << QStringLiteral("unable to download video data: HTTP Error 403: Forbidden")
                                     << youtube << false << texts.failureOutOfDate() << texts.actionUpdateYtDlp()
                                     << QString();
        QTest::newRow("rate limit") << QStringLiteral("[youtube] abcdefghijk: Unable to download API page: HTTP Error "
                                                      "429: Too Many Requests")
                                    << youtube << false << texts.failureRateLimited() << texts.actionRetryLater()
                                    << QString();
        // A removed video has no action, so its row shows no action part.
        QTest::newRow("removed") << QStringLiteral("[youtube] abcdefghijk: Video unavailable. This video has been "
                                                   "removed by the uploader")
                                 << youtube << false << texts.failureUnavailable() << QString() << QString();
        // Kept by an earlier Lumora: yt-dlp's age warning before its error. The error comes first.
        QTest::newRow("a warning before the error")
            << QStringLiteral("/usr/bin/yt-dlp exited with status 1: WARNING: Your yt-dlp version (2023.03.04) is older "
                              "than 90 days!\nERROR: [generic] Unable to download webpage: <urlopen error [Errno 111] "
                              "Connection refused>")
            << QStringLiteral("http://127.0.0.1:9/watch") << false << texts.failureNetwork() << texts.retry()
            << QStringLiteral("[generic] Unable to download webpage: <urlopen error [Errno 111] Connection refused>\n"
                              "WARNING: Your yt-dlp version (2023.03.04) is older than 90 days!");
    }
    void failedRowsSayWhatToDo()
    {
        QFETCH(QString, raw);
        QFETCH(QString, link);
        QFETCH(bool, cookiesSet);
        QFETCH(QString, sentence);
        QFETCH(QString, action);
        QFETCH(QString, details);
        // Rows with no details column expect the raw error text unchanged.
        if (details.isEmpty())
            details = raw;
        // Setting a cookies file is what changes the sign-in action from Sign in to Retry.
        if (cookiesSet)
            m_registry->get<StorageService>()->write("cookiesFile", "/home/me/cookies.txt");
        const qint64 id = add(4, QStringLiteral("Broken"));
        std::optional<YdlFile> failed = m_store->getFile(id);
        // The error text and link are put on the failed record and written back before the page
        // opens.
        failed->copyWith({.error = raw});
        failed->url = link;
        m_store->updateFile(*failed);
        ExplorerPage &page = open(RootFolderId::download);
        QTRY_COMPARE(page.model()->rowCount(), 1);
        const QModelIndex index = page.model()->index(0);

        // What a screen reader hears: the sentence, never the raw line.
        const QString spoken = index.data(Qt::AccessibleTextRole).toString();
        QVERIFY2(spoken.contains(sentence), qPrintable(spoken));
        // The spoken text is checked against a fragment of the raw line to show the raw text is
        // never read out.
        QVERIFY2(!spoken.contains(QStringLiteral("yt-dlp/wiki")), qPrintable(spoken));
        const QRect actionBox = list().partRect(index, FolderListRowPart::failureAction);
        // The failure action part shows exactly when an action is expected.
        QCOMPARE(actionBox.isEmpty(), action.isEmpty());
        if (!action.isEmpty()) {
            QVERIFY(index.data(Qt::AccessibleDescriptionRole).toString().contains(action));
            // A tooltip request at the action's centre shows the action's name.
            QHelpEvent tip(QEvent::ToolTip, actionBox.center(), list().viewport()->mapToGlobal(actionBox.center()));
            QApplication::sendEvent(list().viewport(), &tip);
            QTRY_COMPARE(QToolTip::text(), action);
        }
        // Grabbing the viewport paints the failed row once.
        QVERIFY(list().viewport()->grab().width() > 0); // paints without a hitch

        // Details, by click and by key: the raw line shown and on the clipboard.
        QApplication::clipboard()->clear();
        click(id, FolderListRowPart::details);
        QMessageBox *box = nullptr;
        QTRY_VERIFY((box = openMessageBox(QStringLiteral("FailureDetails"))));
        QCOMPARE(box->text(), details);
        QCOMPARE(QApplication::clipboard()->text(), details);
        box->close();
        QApplication::clipboard()->clear();
        list().setFocus();
        list().setCurrentIndex(index);
        // The D key on the current row copies the same details, whether or not it opens the box
        // again.
        QTest::keyClick(&list(), Qt::Key_D);
        QTRY_COMPARE(QApplication::clipboard()->text(), details);
        // Any box the key opened is closed so it does not stay open into the next test.
        if (QMessageBox *again = openMessageBox(QStringLiteral("FailureDetails")))
            again->close();
    }

    void signInActionAsksTheShell()
    {
        const qint64 id = add(4, QStringLiteral("Members"));
        std::optional<YdlFile> failed = m_store->getFile(id);
        // A members-only failure leads to the sign-in action.
        failed->copyWith({.error = QStringLiteral("[youtube] Tq92D6wQ1mg: Join this channel to get access to "
                                                  "members-only content like this video, and other exclusive perks.")});
        m_store->updateFile(*failed);
        ExplorerPage &page = open(RootFolderId::download);
        QTRY_COMPARE(page.model()->rowCount(), 1);
        QSignalSpy asked(&page, &ExplorerPage::signInRequested);
        // The page does not sign in itself; it sends signInRequested for the shell to handle.
        click(id, FolderListRowPart::failureAction);
        QCOMPARE(asked.size(), 1);
        // The key does the same.
        list().setFocus();
        list().setCurrentIndex(page.model()->index(0));
        // The A key on the current row sends the same request again.
        QTest::keyClick(&list(), Qt::Key_A);
        QCOMPARE(asked.size(), 2);
    }

    void chooseAnotherQualityOpensTheFormatChoiceWithTheLink()
    {
        const qint64 id = add(4, QStringLiteral("Clip"));
        std::optional<YdlFile> failed = m_store->getFile(id);
        failed->copyWith({.error = QStringLiteral("[youtube] abcdefghijk: Requested format is not available. Use "
                                                  "--list-formats for a list of available formats")});
        m_store->updateFile(*failed);
        ExplorerPage &page = open(RootFolderId::download);
        QTRY_COMPARE(page.model()->rowCount(), 1);
        // The choose-quality action opens the format flyout with the record's link already in the
        // link field.
        click(id, FolderListRowPart::failureAction);
        QTRY_VERIFY(page.downloadBar()->formatFlyout() && page.downloadBar()->formatFlyout()->isVisible());
        QCOMPARE(page.downloadBar()->linkInputField()->text(), failed->url);
    }
};

// Expands into the program's main function, which runs this test class.
LUMORA_WIDGET_TEST_MAIN(ExplorerPageTest)
#include "ExplorerPageTest.moc"
