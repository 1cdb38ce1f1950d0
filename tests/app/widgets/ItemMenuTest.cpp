// SPDX-License-Identifier: GPL-3.0-or-later
#include "FakeTools.h"
#include "WidgetTestMain.h"
#include "base/AppLocalizations.h"
#include "base/Localization.h"
#include "data/LibraryStore.h"
#include "platform/LinkSharer.h"
#include "registry/ServiceRegistry.h"
#include "services/DownloadManager.h"
#include "services/FileService.h"
#include "startup/AppPaths.h"
#include "widgets/ContentDialog.h"
#include "widgets/CustomTextButton.h"
#include "widgets/DeleteDialog.h"
#include "widgets/FileMenuActions.h"
#include "widgets/FolderMenuDialog.h"
#include "widgets/FolderTreeMenu.h"
#include "widgets/InfoBar.h"
#include "widgets/MenuDialog.h"
#include "window/AppServices.h"

#include <QClipboard>
#include <QDir>
#include <QFile>
#include <QScreen>
#include <QUrlQuery>
#include <QSet>
#include <QSignalSpy>
#include <algorithm>

namespace {
// Records what would have gone to the mail program.
class RecordingSharer final : public LinkSharer
{
public:
    // Keeps only the pointer, so the list must outlive the sharer; m_sent is a member of the test
    // object and lives longer than m_actions, which owns the sharer and is reset first in cleanup.
    explicit RecordingSharer(QList<QPair<QString, QString>> *sent) : m_sent(sent) {}
    // Records the title and link pair and finishes without suspending; copyAndShareHandOverTheLink
    // still polls with QTRY_COMPARE rather than checking at once after the trigger.
    QCoro::Task<void> sendByEmail(const QString &title, const QString &link) override
    {
        m_sent->append({title, link});
        co_return;
    }

private:
    QList<QPair<QString, QString>> *m_sent;
};

// Gives the action texts in menu order exactly as stored, so an escaped "&&" appears doubled and
// the comparisons see the raw label text.
QStringList labelsOf(const QMenu *menu)
{
    QStringList labels;
    const auto actions = menu->actions();
    for (const QAction *action : actions)
        labels.append(action->text());
    return labels;
}

// Exact text match, first hit wins; returns nullptr when no action has the label, so callers check
// the result before using it.
QAction *actionLabelled(const QMenu *menu, const QString &label)
{
    const auto actions = menu->actions();
    for (QAction *action : actions)
        if (action->text() == label)
            return action;
    return nullptr;
}

// A file that cannot be opened is skipped without any error; the default content only makes the
// file non-empty.
void writeFile(const QString &path, const QByteArray &content = "media")
{
    QFile file(path);
    if (file.open(QIODevice::WriteOnly))
        file.write(content);
}
} // namespace

// The item menu of a file row (the folder tree, the Playlist-root rule, copying and sharing
// the link, deleting after asking) and the folder menu with the deletion of a folder, on a
// private library with stand-in tools.
class ItemMenuTest : public QObject
{
    Q_OBJECT

    std::unique_ptr<ServiceRegistry> m_registry;
    // Rebuilt in init against the fresh resource directory, so each test gets its own tools and
    // canned metadata.
    std::unique_ptr<FakeTools> m_tools;
    std::unique_ptr<QWidget> m_window;
    std::unique_ptr<FileMenuActions> m_actions;
    // Filled by RecordingSharer through a pointer and cleared in init, so each test starts with no
    // sent entries.
    QList<QPair<QString, QString>> m_sent;

    // Dereferences without a check and relies on AppServices::start having registered a
    // LibraryStore in init.
    LibraryStore &store() { return *m_registry->get<LibraryStore>(); }

    // A finished record titled `title`, its file in the download folder, in All and Video.
    YdlFile addFinished(const QString &title, const QString &fileName)
    {
        // The base directory is created in init with mkpath, which is what lets writeFile succeed
        // here.
        const QString path = m_registry->get<FileService>()->baseDir() + QLatin1Char('/') + fileName;
        writeFile(path);
        // The link ends in the title, so each record gets its own URL; copyAndShareHandOverTheLink
        // compares the clipboard with exactly this string, spaces and "&" included.
        YdlFile file(QStringLiteral("mp4"), path, 100, valueOf(DownloadStatus::successful), title,
                     QStringLiteral("1-1-2024"), QStringLiteral("https://media.example/watch?v=") + title,
                     QStringLiteral("720"));
        // Three parent links to start with; addingToThePlaylistRootMakesANewFolderEachTime counts
        // on this when it expects 3 + 2 = 5 parents after two playlist folders are made.
        store().addFile(file, {RootFolderId::all, RootFolderId::download, RootFolderId::video});
        return file;
    }

    YdlFolder addFolder(const QString &name, qint64 parent)
    {
        YdlFolder folder(QStringLiteral("assets/svg/ic_folder.svg"), name, qint64(YdlFolderType::defaultFolder));
        // The parent id decides under which root's sub-menu the folder is listed, for example
        // under Collections in folderTreeStartsAtPlaylistAndCollections.
        folder.parentFolderId = parent;
        store().addFolder(folder);
        return folder;
    }

private Q_SLOTS:
    // Installs English once for the whole case, so literal labels such as "Playlist", "Delete" and
    // "Yes" match the texts the widgets show.
    void initTestCase() { installLocalizations(lookupAppLocalizations({QStringLiteral("en"), {}})); }

    void init()
    {
        // Fresh paths for every test, so the store and downloaded files do not carry over from one
        // test to the next.
        useFreshAppPaths();
        // Must come after useFreshAppPaths, because the tools live under the resource directory
        // chosen there.
        m_tools = std::make_unique<FakeTools>(AppPaths::resourceDirectory() + QStringLiteral("/executable"));
        m_tools->useMeta("{\"title\": \"Clip\", \"duration\": 10}");
        m_registry = std::make_unique<ServiceRegistry>();
        // Starts the services before any m_registry->get call below; the store, file service and
        // download manager all come from here.
        AppServices::start(*m_registry);
        // The download folder may not exist yet in the fresh paths; addFinished writes its files
        // into it.
        QDir().mkpath(m_registry->get<FileService>()->baseDir());
        m_window = std::make_unique<QWidget>();
        m_window->resize(900, 600);
        m_window->show();
        // Menus, popups and info bars are placed relative to this window, so the test fails here
        // if it never gets exposed.
        QVERIFY(QTest::qWaitForWindowExposed(m_window.get()));
        m_sent.clear();
        // Built only after the registry and window, since it takes the store, file service and
        // download manager and uses the window as the parent for its dialogs and info bars.
        m_actions = std::make_unique<FileMenuActions>(*m_registry->get<LibraryStore>(), m_registry->get<FileService>(),
                                                      m_registry->get<DownloadManager>(), m_window.get());
        // Replaces the link sharer, so "send by email" fills m_sent instead of handing the link to
        // a mail program.
        m_actions->setLinkSharer(std::make_unique<RecordingSharer>(&m_sent));
    }

    void cleanup()
    {
        // A popup left open would keep grabbing input in the next test, so it is closed first.
        if (QWidget *popup = QApplication::activePopupWidget())
            popup->close();
        // Opens every gate so any waiting download can finish; the shutdown that follows is then
        // awaited until it completes.
        m_tools->openAllGates();
        auto ending = m_registry->get<DownloadManager>()->shutdown();
        QCoro::waitFor(ending);
        // Reset in this order because m_actions refers to the window and the registry's services.
        m_actions.reset();
        m_window.reset();
        m_registry.reset();
    }

    void folderTreeStartsAtPlaylistAndCollections()
    {
        const YdlFile file = addFinished(QStringLiteral("Song"), QStringLiteral("Song.mp4"));
        // The empty third argument is the removal callback, unused here because nothing is
        // deleted.
        QPointer<MenuDialog> menu = m_actions->handleShowMore(file, QPoint(300, 200), {});
        QVERIFY(menu);
        // Five entries in this fixed order; the folder entry comes first.
        QCOMPARE(labelsOf(menu), (QStringList{l10n().addToFolder(), l10n().copyUrl(), l10n().showFinder(),
                                              l10n().delete_(), l10n().share()}));
        // Only the two roots, in id order, and neither has sub-folders yet.
        QCOMPARE(labelsOf(menu->folderMenu()), (QStringList{QStringLiteral("Playlist"), QStringLiteral("Collections")}));
        // No sub-menus yet, because no folder has been added under either root.
        for (QAction *action : menu->folderMenu()->actions())
            QVERIFY(!action->menu());
        menu->close();
        // Waits for the QPointer to clear, which shows that the menu deletes itself once closed.
        QTRY_VERIFY(!menu);

        // A folder under Collections (with "&" and a long name): Collections opens it, and
        // its own label still adds to Collections.
        const YdlFolder trips = addFolder(QStringLiteral("R&B and a very long name that goes on and on and on and on"),
                                          RootFolderId::collections);
        menu = m_actions->handleShowMore(file, QPoint(300, 200), {});
        QAction *collections = actionLabelled(menu->folderMenu(), QStringLiteral("Collections"));
        QVERIFY(collections && collections->menu());
        // Emitted by hand so the entries are read without showing the sub-menu; the test expects
        // them to be filled at this point rather than earlier.
        Q_EMIT collections->menu()->aboutToShow();
        const QStringList inside = labelsOf(collections->menu());
        QCOMPARE(inside.size(), 1);
        // The "&" in the folder name is doubled so that Qt shows it as text and does not take it
        // as a keyboard mnemonic.
        QVERIFY(inside.first().startsWith(QLatin1String("R&&B")));
        // Undoes the "&&" escape and measures the label in the sub-menu's font: the long name must
        // be cut down to at most maxLabelWidth pixels.
        QVERIFY(collections->menu()->fontMetrics().horizontalAdvance(QString(inside.first()).replace(
                    QStringLiteral("&&"), QStringLiteral("&"))) <= FolderTreeMenu::maxLabelWidth);

        QSignalSpy added(m_actions.get(), &FileMenuActions::addedToFolder);
        // A real mouse click needs both the menu and the folder menu exposed, so each is popped up
        // and waited for in turn.
        menu->popup(QPoint(300, 200));
        QVERIFY(QTest::qWaitForWindowExposed(menu));
        menu->folderMenu()->popup(QPoint(320, 220));
        QVERIFY(QTest::qWaitForWindowExposed(menu->folderMenu()));
        const QRect label = menu->folderMenu()->actionGeometry(collections);
        // Clicks the Collections entry itself, not its sub-menu, and that adds the file to the
        // Collections root.
        QTest::mouseClick(menu->folderMenu(), Qt::LeftButton, {}, label.center());
        QCOMPARE(added.size(), 1);
        // The second signal argument is the target folder id.
        QCOMPARE(added.first().at(1).toLongLong(), RootFolderId::collections);
        QVERIFY(store().getAllFileInParentFolder(RootFolderId::collections).size() == 1);
        // Adding also closes the item menu.
        QTRY_VERIFY(!menu);

        // The sub-folder itself, from its own entry.
        menu = m_actions->handleShowMore(file, QPoint(300, 200), {});
        collections = actionLabelled(menu->folderMenu(), QStringLiteral("Collections"));
        Q_EMIT collections->menu()->aboutToShow();
        // The first sub-menu entry is the only folder under Collections, the one made above.
        collections->menu()->actions().first()->trigger();
        QCOMPARE(added.size(), 2);
        QCOMPARE(added.last().at(1).toLongLong(), trips.id);
        QCOMPARE(store().getAllFileInParentFolder(trips.id).size(), 1);
        // Each addition shows an info bar on the window, titled with the "Add to Folder" text.
        InfoBar *info = InfoBar::current(m_window.get());
        QVERIFY(info);
        QCOMPARE(info->title(), l10n().addToFolder());
    }

    void addingToThePlaylistRootMakesANewFolderEachTime()
    {
        const YdlFile file = addFinished(QStringLiteral("Road song"), QStringLiteral("Road song.mp4"));
        // Dereferences the lookup result, so the Playlist root must exist in a freshly started
        // store.
        const YdlFolder playlistRoot = *store().getFolderById(RootFolderId::playlist);
        m_actions->handleAddFileToFolder(file.id, playlistRoot);
        // Called twice with the same root: each call makes a separate folder named after the
        // file's title, and no existing folder is reused.
        m_actions->handleAddFileToFolder(file.id, playlistRoot);
        const QList<YdlFolder> made = store().foldersWithParent(RootFolderId::playlist);
        QCOMPARE(made.size(), 2);
        for (const YdlFolder &folder : made) {
            QCOMPARE(folder.name, QStringLiteral("Road song"));
            QCOMPARE(folder.type, qint64(YdlFolderType::defaultFolder));
            QCOMPARE(store().getFolderById(folder.id)->files(), QList<qint64>{file.id});
        }
        // Root folders of other kinds link nothing.
        m_actions->handleAddFileToFolder(file.id, *store().getFolderById(RootFolderId::audio));
        QCOMPARE(store().getAllFileInParentFolder(RootFolderId::audio).size(), 0);
        // The record keeps its other links and its fields.
        QCOMPARE(store().getFile(file.id)->status, valueOf(DownloadStatus::successful));
        // Three links from addFinished plus the two new playlist folders gives five; Audio adds
        // none.
        QCOMPARE(store().getFile(file.id)->parentFolders().size(), 5);
    }

    void copyAndShareHandOverTheLink()
    {
        // A title with "&" checks that it reaches the sharer unchanged.
        const YdlFile file = addFinished(QStringLiteral("Clip & more"), QStringLiteral("clip.mp4"));
        QPointer<MenuDialog> menu = m_actions->handleShowMore(file, QPoint(100, 100), {});
        menu->copyUrlAction()->trigger();
        QCOMPARE(QGuiApplication::clipboard()->text(), file.url);
        InfoBar *info = InfoBar::current(m_window.get());
        QVERIFY(info);
        QCOMPARE(info->title(), l10n().copiedToClipboard());

        // Copy comes first and email last, so last() below picks the email entry.
        QCOMPARE(labelsOf(menu->shareMenu()), (QStringList{l10n().copyUrl(), l10n().sendByEmail()}));
        menu->shareMenu()->actions().last()->trigger();
        // Polled, because the share action may finish after trigger() returns.
        QTRY_COMPARE(m_sent.size(), 1);
        QCOMPARE(m_sent.first(), qMakePair(QStringLiteral("Clip & more"), file.url));

        // Nothing in a title or a link becomes a recipient or a header of the message.
        const QUrl mail = LinkSharer::mailtoLink(QStringLiteral("a&cc=x@evil.example"),
                                                 QStringLiteral("https://h/?a=1&bcc=y@evil.example"));
        QCOMPARE(mail.scheme(), QStringLiteral("mailto"));
        // An empty path means the link has no recipient.
        QCOMPARE(mail.path(), QString());
        const QUrlQuery query(mail);
        // Exactly two items, subject and body, so neither piece became a field of its own.
        QCOMPARE(query.queryItems(QUrl::FullyDecoded).size(), 2);
        QCOMPARE(query.queryItemValue(QStringLiteral("subject"), QUrl::FullyDecoded), QStringLiteral("a&cc=x@evil.example"));
        QCOMPARE(query.queryItemValue(QStringLiteral("body"), QUrl::FullyDecoded),
                 QStringLiteral("https://h/?a=1&bcc=y@evil.example"));
    }

    void deleteAsksFirst()
    {
        const YdlFile file = addFinished(QStringLiteral("Keep"), QStringLiteral("keep.mp4"));
        int removed = 0;
        // Counts how often the removal callback runs, so the test can tell whether deletion went
        // ahead.
        QPointer<MenuDialog> menu = m_actions->handleShowMore(file, QPoint(100, 100), [&removed] { ++removed; });
        menu->deleteAction()->trigger();
        // The dialog is polled for, because it may appear only after the trigger is processed.
        QTRY_VERIFY(m_actions->deleteDialog());
        QPointer<DeleteDialog> dialog = m_actions->deleteDialog();
        QVERIFY(dialog->accessibleDescription().contains(QLatin1String("Delete this file?")));
        // "No" closes the dialog and never runs the callback.
        QTest::mouseClick(dialog->noButton(), Qt::LeftButton);
        QTRY_VERIFY(!dialog);
        QCOMPARE(removed, 0);
        // Asks again directly with a new callback, this time without the menu.
        m_actions->handleDeleteFile([&removed] { ++removed; });
        QTRY_VERIFY(m_actions->deleteDialog());
        QTest::mouseClick(m_actions->deleteDialog()->yesButton(), Qt::LeftButton);
        // Checked with no wait, so "Yes" runs the callback within the click itself.
        QCOMPARE(removed, 1);
    }

    // Where a menu opens: under the point and centred on it, unless that would leave the
    // screen; Escape closes it and the menu goes.
    void menusOpenUnderThePointAndStayOnScreen_data()
    {
        QTest::addColumn<bool>("folderMenu");
        QTest::addColumn<QPoint>("fromTopLeft");     // used when not empty: from the screen's top-left
        QTest::addColumn<QPoint>("fromBottomRight"); // otherwise: back from its bottom-right
        QTest::addColumn<bool>("underThePoint");
        // (-1, -1) marks whichever column a row does not use; the test picks between them by
        // checking x >= 0.
        const QPoint none(-1, -1);
        for (const bool folderMenu : {false, true}) {
            const char *kind = folderMenu ? "folder menu" : "item menu";
            // Only the row away from the edges expects the menu to sit exactly under the point;
            // the edge rows check only that it stays on screen.
            QTest::addRow("%s at (300, 200)", kind) << folderMenu << QPoint(300, 200) << none << true;
            QTest::addRow("%s at the top-left corner", kind) << folderMenu << QPoint(0, 0) << none << false;
            // Measured back from the bottom-right corner, so (2, 2) lands two pixels inside it.
            QTest::addRow("%s at the bottom-right corner", kind) << folderMenu << none << QPoint(2, 2) << false;
            QTest::addRow("%s at the right edge", kind) << folderMenu << none << QPoint(1, 300) << false;
            QTest::addRow("%s at the bottom edge", kind) << folderMenu << none << QPoint(400, 1) << false;
        }
    }

    void menusOpenUnderThePointAndStayOnScreen()
    {
        QFETCH(bool, folderMenu);
        QFETCH(QPoint, fromTopLeft);
        QFETCH(QPoint, fromBottomRight);
        QFETCH(bool, underThePoint);
        const QRect screen = QGuiApplication::primaryScreen()->availableGeometry();
        // For a screen from (0,0) to a bottom-right of (1919,1079), fromBottomRight (1,300) gives
        // the point (1918,779).
        const QPoint at = fromTopLeft.x() >= 0 ? screen.topLeft() + fromTopLeft : screen.bottomRight() - fromBottomRight;
        const YdlFile file = addFinished(QStringLiteral("Edge"), QStringLiteral("edge.mp4"));
        QPointer<QMenu> menu;
        if (folderMenu) {
            // Opens a folder menu for the Collections root with an empty delete callback, since
            // nothing is deleted in this test.
            auto *folders = new FolderMenuDialog(*store().getFolderById(RootFolderId::collections), {}, m_window.get());
            folders->openAt(at);
            menu = folders;
        } else {
            menu = m_actions->handleShowMore(file, at, {});
        }
        QVERIFY(QTest::qWaitForWindowExposed(menu));
        const QRect shown = menu->geometry();
        // On failure, prints the menu's position and size next to the point it was opened at.
        QVERIFY2(screen.contains(shown), qPrintable(QStringLiteral("%1,%2 %3x%4 at %5,%6")
                                                        .arg(shown.x())
                                                        .arg(shown.y())
                                                        .arg(shown.width())
                                                        .arg(shown.height())
                                                        .arg(at.x())
                                                        .arg(at.y())));
        if (underThePoint) {
            QCOMPARE(shown.top(), at.y());
            // A tolerance of one pixel allows for rounding when an odd width is centred.
            QVERIFY(qAbs(shown.center().x() - at.x()) <= 1);
        }
        // Escape must both close the menu and delete it, leaving no popup grabbing input.
        QTest::keyClick(menu, Qt::Key_Escape);
        QTRY_VERIFY(!menu);
        QCOMPARE(QApplication::activePopupWidget(), nullptr);
    }

    // The question before a folder goes, answered each way: only "Yes" hands the folder to the
    // deletion (what the deletion does is FolderRemovalTest's).
    void deletingAFolder_data()
    {
        QTest::addColumn<QString>("answer");
        QTest::addColumn<bool>("deletes");
        // Four ways to answer; only "Yes" is expected to hand the folder over for deletion.
        QTest::newRow("No") << QStringLiteral("No") << false;
        QTest::newRow("Escape") << QStringLiteral("Escape") << false;
        QTest::newRow("closed") << QStringLiteral("closed") << false;
        QTest::newRow("Yes") << QStringLiteral("Yes") << true;
    }

    void deletingAFolder()
    {
        QFETCH(QString, answer);
        QFETCH(bool, deletes);
        const YdlFolder trips = addFolder(QStringLiteral("Trips"), RootFolderId::collections);
        QList<qint64> handedOver;
        // The callback only records folder ids, so the test can see what would be deleted without
        // deleting anything.
        QPointer<FolderMenuDialog> menu = new FolderMenuDialog(
            trips, [&handedOver](const YdlFolder &folder) { handedOver.append(folder.id); }, m_window.get());
        QSignalSpy answered(menu.data(), &FolderMenuDialog::answered);
        // A folder's menu has only the Delete entry.
        QCOMPARE(labelsOf(menu), QStringList{QStringLiteral("Delete")});
        menu->openAt(QPoint(200, 200));
        QVERIFY(QTest::qWaitForWindowExposed(menu));
        QTest::mouseClick(menu, Qt::LeftButton, {}, menu->actionGeometry(menu->deleteAction()).center());
        // Polled, because the question opens after the click is handled.
        QTRY_VERIFY(menu->deleteDialog() && menu->deleteDialog()->isVisible());
        QPointer<ContentDialog> dialog = menu->deleteDialog();
        QCOMPARE(dialog->title(), QStringLiteral("Delete Folder"));
        QCOMPARE(dialog->accessibleDescription(), FolderMenuDialog::deleteMessage());
        // The menu stays until the question is answered.
        QVERIFY(menu);
        if (answer == QLatin1String("Escape"))
            QTest::keyClick(dialog, Qt::Key_Escape);
        else if (answer == QLatin1String("closed"))
            dialog->close();
        else
            QTest::mouseClick(dialog->findChild<CustomTextButton *>(QStringLiteral("DeleteFolder") + answer),
                              Qt::LeftButton);
        QTRY_COMPARE(answered.size(), 1);
        // Escape and closing the dialog both report "No", the same as the button.
        QCOMPARE(answered.first().first().toString(), deletes ? QStringLiteral("Yes") : QStringLiteral("No"));
        QTRY_VERIFY(!menu);
        // The folder is handed over at most once, and only for "Yes".
        QCOMPARE(handedOver, deletes ? QList<qint64>{trips.id} : QList<qint64>{});
    }
};

LUMORA_WIDGET_TEST_MAIN(ItemMenuTest)
#include "ItemMenuTest.moc"
