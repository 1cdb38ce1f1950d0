#include "FakeTools.h"
#include "WidgetTestMain.h"
#include "data/LibraryStore.h"
#include "frame/AppLocalizations.h"
#include "frame/Localization.h"
#include "platform/LinkSharer.h"
#include "registry/ServiceRegistry.h"
#include "services/DownloadFlow.h"
#include "services/DownloadManager.h"
#include "services/FileService.h"
#include "services/FolderRemoval.h"
#include "startup/AppPaths.h"
#include "startup/CoreStartup.h"
#include "widgets/ContentDialog.h"
#include "widgets/CustomTextButton.h"
#include "widgets/DeleteDialog.h"
#include "widgets/FileMenuActions.h"
#include "widgets/FolderMenuDialog.h"
#include "widgets/FolderTreeMenu.h"
#include "widgets/InfoBar.h"
#include "widgets/MenuDialog.h"

#include <QClipboard>
#include <QDir>
#include <QFile>
#include <QScreen>
#include <QUrlQuery>

namespace {
// Records what would have gone to the mail program.
class RecordingSharer final : public LinkSharer
{
public:
    explicit RecordingSharer(QList<QPair<QString, QString>> *sent) : m_sent(sent) {}
    QCoro::Task<void> sendByEmail(const QString &title, const QString &link) override
    {
        m_sent->append({title, link});
        co_return;
    }

private:
    QList<QPair<QString, QString>> *m_sent;
};

QStringList labelsOf(const QMenu *menu)
{
    QStringList labels;
    const auto actions = menu->actions();
    for (const QAction *action : actions)
        labels.append(action->text());
    return labels;
}

QAction *actionLabelled(const QMenu *menu, const QString &label)
{
    const auto actions = menu->actions();
    for (QAction *action : actions)
        if (action->text() == label)
            return action;
    return nullptr;
}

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
    std::unique_ptr<FakeTools> m_tools;
    std::unique_ptr<QWidget> m_window;
    std::unique_ptr<FileMenuActions> m_actions;
    QList<QPair<QString, QString>> m_sent;

    LibraryStore &store() { return *m_registry->get<LibraryStore>(); }

    // A finished record titled `title`, its file in the download folder, in All and Video.
    YdlFile addFinished(const QString &title, const QString &fileName)
    {
        const QString path = m_registry->get<FileService>()->baseDir() + QLatin1Char('/') + fileName;
        writeFile(path);
        YdlFile file(QStringLiteral("mp4"), path, 100, valueOf(DownloadStatus::successful), title,
                     QStringLiteral("1-1-2024"), QStringLiteral("https://media.example/watch?v=") + title,
                     QStringLiteral("720"));
        store().addFile(file, {RootFolderId::all, RootFolderId::download, RootFolderId::video});
        return file;
    }

    YdlFolder addFolder(const QString &name, qint64 parent)
    {
        YdlFolder folder(QStringLiteral("assets/svg/ic_folder.svg"), name, qint64(YdlFolderType::defaultFolder));
        folder.parentFolderId = parent;
        store().addFolder(folder);
        return folder;
    }

private Q_SLOTS:
    void initTestCase() { installLocalizations(lookupAppLocalizations({QStringLiteral("en"), {}})); }

    void init()
    {
        useFreshAppPaths();
        m_tools = std::make_unique<FakeTools>(AppPaths::resourceDirectory() + QStringLiteral("/executable"));
        m_tools->useMeta("{\"title\": \"Clip\", \"duration\": 10}");
        m_registry = std::make_unique<ServiceRegistry>();
        CoreStartup::start(*m_registry);
        QDir().mkpath(m_registry->get<FileService>()->baseDir());
        m_window = std::make_unique<QWidget>();
        m_window->resize(900, 600);
        m_window->show();
        QVERIFY(QTest::qWaitForWindowExposed(m_window.get()));
        m_sent.clear();
        m_actions = std::make_unique<FileMenuActions>(*m_registry, m_window.get());
        m_actions->setLinkSharer(std::make_unique<RecordingSharer>(&m_sent));
    }

    void cleanup()
    {
        if (QWidget *popup = QApplication::activePopupWidget())
            popup->close();
        m_tools->openAllGates();
        auto ending = m_registry->get<DownloadManager>()->shutdown();
        QCoro::waitFor(ending);
        m_actions.reset();
        m_window.reset();
        m_registry.reset();
    }

    void folderTreeStartsAtPlaylistAndCollections()
    {
        const YdlFile file = addFinished(QStringLiteral("Song"), QStringLiteral("Song.mp4"));
        QPointer<MenuDialog> menu = m_actions->handleShowMore(file, QPoint(300, 200), {});
        QVERIFY(menu);
        QCOMPARE(labelsOf(menu), (QStringList{l10n().addToFolder(), l10n().copyUrl(), l10n().showFinder(),
                                              l10n().delete_(), l10n().share()}));
        // Only the two roots, in id order, and neither has sub-folders yet.
        QCOMPARE(labelsOf(menu->folderMenu()), (QStringList{QStringLiteral("Playlist"), QStringLiteral("Collections")}));
        for (QAction *action : menu->folderMenu()->actions())
            QVERIFY(!action->menu());
        menu->close();
        QTRY_VERIFY(!menu);

        // A folder under Collections (with "&" and a long name): Collections opens it, and
        // its own label still adds to Collections.
        const YdlFolder trips = addFolder(QStringLiteral("R&B and a very long name that goes on and on and on and on"),
                                          RootFolderId::collections);
        menu = m_actions->handleShowMore(file, QPoint(300, 200), {});
        QAction *collections = actionLabelled(menu->folderMenu(), QStringLiteral("Collections"));
        QVERIFY(collections && collections->menu());
        Q_EMIT collections->menu()->aboutToShow();
        const QStringList inside = labelsOf(collections->menu());
        QCOMPARE(inside.size(), 1);
        QVERIFY(inside.first().startsWith(QLatin1String("R&&B")));
        QVERIFY(collections->menu()->fontMetrics().horizontalAdvance(QString(inside.first()).replace(
                    QStringLiteral("&&"), QStringLiteral("&"))) <= FolderTreeMenu::maxLabelWidth);

        QSignalSpy added(m_actions.get(), &FileMenuActions::addedToFolder);
        menu->popup(QPoint(300, 200));
        QVERIFY(QTest::qWaitForWindowExposed(menu));
        menu->folderMenu()->popup(QPoint(320, 220));
        QVERIFY(QTest::qWaitForWindowExposed(menu->folderMenu()));
        const QRect label = menu->folderMenu()->actionGeometry(collections);
        QTest::mouseClick(menu->folderMenu(), Qt::LeftButton, {}, label.center());
        QCOMPARE(added.size(), 1);
        QCOMPARE(added.first().at(1).toLongLong(), RootFolderId::collections);
        QVERIFY(store().getAllFileInParentFolder(RootFolderId::collections).size() == 1);
        QTRY_VERIFY(!menu);

        // The sub-folder itself, from its own entry.
        menu = m_actions->handleShowMore(file, QPoint(300, 200), {});
        collections = actionLabelled(menu->folderMenu(), QStringLiteral("Collections"));
        Q_EMIT collections->menu()->aboutToShow();
        collections->menu()->actions().first()->trigger();
        QCOMPARE(added.size(), 2);
        QCOMPARE(added.last().at(1).toLongLong(), trips.id);
        QCOMPARE(store().getAllFileInParentFolder(trips.id).size(), 1);
        InfoBar *info = InfoBar::current(m_window.get());
        QVERIFY(info);
        QCOMPARE(info->title(), l10n().addToFolder());
    }

    void addingToThePlaylistRootMakesANewFolderEachTime()
    {
        const YdlFile file = addFinished(QStringLiteral("Road song"), QStringLiteral("Road song.mp4"));
        const YdlFolder playlistRoot = *store().getFolderById(RootFolderId::playlist);
        m_actions->handleAddFileToFolder(file.id, playlistRoot);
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
        QCOMPARE(store().getFile(file.id)->parentFolders().size(), 5);
    }

    void copyAndShareHandOverTheLink()
    {
        const YdlFile file = addFinished(QStringLiteral("Clip & more"), QStringLiteral("clip.mp4"));
        QPointer<MenuDialog> menu = m_actions->handleShowMore(file, QPoint(100, 100), {});
        menu->copyUrlAction()->trigger();
        QCOMPARE(QGuiApplication::clipboard()->text(), file.url);
        InfoBar *info = InfoBar::current(m_window.get());
        QVERIFY(info);
        QCOMPARE(info->title(), l10n().copiedToClipboard());

        QCOMPARE(labelsOf(menu->shareMenu()), (QStringList{l10n().copyUrl(), l10n().sendByEmail()}));
        menu->shareMenu()->actions().last()->trigger();
        QTRY_COMPARE(m_sent.size(), 1);
        QCOMPARE(m_sent.first(), qMakePair(QStringLiteral("Clip & more"), file.url));

        // Nothing in a title or a link becomes a recipient or a header of the message.
        const QUrl mail = LinkSharer::mailtoLink(QStringLiteral("a&cc=x@evil.example"),
                                                 QStringLiteral("https://h/?a=1&bcc=y@evil.example"));
        QCOMPARE(mail.scheme(), QStringLiteral("mailto"));
        QCOMPARE(mail.path(), QString());
        const QUrlQuery query(mail);
        QCOMPARE(query.queryItems(QUrl::FullyDecoded).size(), 2);
        QCOMPARE(query.queryItemValue(QStringLiteral("subject"), QUrl::FullyDecoded), QStringLiteral("a&cc=x@evil.example"));
        QCOMPARE(query.queryItemValue(QStringLiteral("body"), QUrl::FullyDecoded),
                 QStringLiteral("https://h/?a=1&bcc=y@evil.example"));
    }

    void deleteAsksFirst()
    {
        const YdlFile file = addFinished(QStringLiteral("Keep"), QStringLiteral("keep.mp4"));
        int removed = 0;
        QPointer<MenuDialog> menu = m_actions->handleShowMore(file, QPoint(100, 100), [&removed] { ++removed; });
        menu->deleteAction()->trigger();
        QTRY_VERIFY(m_actions->deleteDialog());
        QPointer<DeleteDialog> dialog = m_actions->deleteDialog();
        QVERIFY(dialog->accessibleDescription().contains(QLatin1String("This file will be delete ?")));
        QTest::mouseClick(dialog->noButton(), Qt::LeftButton);
        QTRY_VERIFY(!dialog);
        QCOMPARE(removed, 0);
        m_actions->handleDeleteFile([&removed] { ++removed; });
        QTRY_VERIFY(m_actions->deleteDialog());
        QTest::mouseClick(m_actions->deleteDialog()->yesButton(), Qt::LeftButton);
        QCOMPARE(removed, 1);
    }

    void menusNearTheScreenEdgesStayOnScreen_data()
    {
        QTest::addColumn<bool>("folderMenu");
        QTest::newRow("item menu") << false;
        QTest::newRow("folder menu") << true;
    }

    void menusNearTheScreenEdgesStayOnScreen()
    {
        QFETCH(bool, folderMenu);
        const QRect screen = QGuiApplication::primaryScreen()->availableGeometry();
        const YdlFile file = addFinished(QStringLiteral("Edge"), QStringLiteral("edge.mp4"));
        QMenu *menu = nullptr;
        if (folderMenu)
            menu = new FolderMenuDialog(*store().getFolderById(RootFolderId::collections), {}, m_window.get());
        else
            menu = m_actions->handleShowMore(file, screen.bottomRight() - QPoint(2, 2), {});
        if (folderMenu)
            menu->popup(screen.bottomRight() - QPoint(2, 2));
        QVERIFY(QTest::qWaitForWindowExposed(menu));
        QVERIFY2(screen.contains(menu->geometry()), qPrintable(QStringLiteral("%1,%2 %3x%4")
                                                                   .arg(menu->x())
                                                                   .arg(menu->y())
                                                                   .arg(menu->width())
                                                                   .arg(menu->height())));
        menu->close();
    }

    void deletingAFolderRemovesItsRecordsEverywhereAndOnlyTheirFiles()
    {
        const YdlFile first = addFinished(QStringLiteral("One"), QStringLiteral("One.mp4"));
        const YdlFile second = addFinished(QStringLiteral("Two"), QStringLiteral("Two.mp3"));
        // Another record's file whose name ends like the first one's id.
        const YdlFile other = addFinished(QStringLiteral("Other"), QStringLiteral("Other_%1.mp4").arg(first.id));
        const YdlFolder trips = addFolder(QStringLiteral("Trips"), RootFolderId::collections);
        const YdlFolder inner = addFolder(QStringLiteral("Inner"), trips.id);
        YdlFile copy = first;
        store().addFile(copy, {trips.id});
        copy = second;
        store().addFile(copy, {trips.id});
        // A file of the user's named like the first one's id, and a media file left behind
        // under the second one's id (no record points to it).
        const QString baseDir = m_registry->get<FileService>()->baseDir();
        const QString usersFile = baseDir + QStringLiteral("/notes_%1.txt").arg(first.id);
        writeFile(usersFile);
        const QString leftover = baseDir + QStringLiteral("/Two_%1.mp3").arg(second.id);
        writeFile(leftover);
        // A download of the folder still running: it is stopped before its record goes.
        m_tools->useGate();
        DownloadFlow flow(*m_registry);
        YdlFile running = flow.intialVideoDetail(QStringLiteral("https://media.example/watch?v=running"));
        flow.onAddListDownloadItem(running, trips.id);
        auto downloads = m_registry->get<DownloadManager>();
        downloads->start(running, flow.config());
        QTRY_VERIFY(m_tools->isWaiting(running.id));

        // "No" changes nothing.
        QPointer<FolderMenuDialog> menu = new FolderMenuDialog(
            trips, [this](const YdlFolder &folder) {
                FolderRemoval removal(store(), *m_registry->get<DownloadManager>(), *m_registry->get<FileService>());
                auto removing = removal.deleteFolder(folder.id);
                QCoro::waitFor(removing);
            },
            m_window.get());
        QSignalSpy answered(menu.data(), &FolderMenuDialog::answered);
        QCOMPARE(labelsOf(menu), QStringList{QStringLiteral("Delete")});
        menu->deleteAction()->trigger();
        QPointer<ContentDialog> dialog = menu->deleteDialog();
        QVERIFY(dialog);
        QCOMPARE(dialog->title(), QStringLiteral("Delete Folder"));
        QVERIFY(dialog->accessibleDescription() == FolderMenuDialog::deleteMessage());
        QTest::mouseClick(dialog->findChild<CustomTextButton *>(QStringLiteral("DeleteFolderNo")), Qt::LeftButton);
        QTRY_COMPARE(answered.size(), 1);
        QCOMPARE(answered.first().first().toString(), QStringLiteral("No"));
        QTRY_VERIFY(!menu);
        QVERIFY(store().getFolderById(trips.id));
        QCOMPARE(store().getAllFileInParentFolder(trips.id).size(), 3);

        menu = new FolderMenuDialog(
            trips, [this](const YdlFolder &folder) {
                FolderRemoval removal(store(), *m_registry->get<DownloadManager>(), *m_registry->get<FileService>());
                auto removing = removal.deleteFolder(folder.id);
                QCoro::waitFor(removing);
            },
            m_window.get());
        QSignalSpy answeredYes(menu.data(), &FolderMenuDialog::answered);
        menu->deleteAction()->trigger();
        QTest::mouseClick(menu->deleteDialog()->findChild<CustomTextButton *>(QStringLiteral("DeleteFolderYes")),
                          Qt::LeftButton);
        QTRY_COMPARE(answeredYes.size(), 1);
        QCOMPARE(answeredYes.first().first().toString(), QStringLiteral("Yes"));

        // The folder and its records are gone from the whole library; its sub-folder stays.
        QVERIFY(!store().getFolderById(trips.id));
        QVERIFY(store().getFolderById(inner.id));
        for (qint64 id : {first.id, second.id, running.id})
            QVERIFY(!store().getFile(id));
        const QList<YdlFile> left = store().getAllFileInParentFolder(RootFolderId::all);
        QCOMPARE(left.size(), 1);
        QCOMPARE(left.first().id, other.id);
        QVERIFY(!downloads->isRunning(running.id));
        QVERIFY(!QFile::exists(first.path));
        QVERIFY(!QFile::exists(second.path));
        QVERIFY(!QFile::exists(leftover));
        QVERIFY(QFile::exists(other.path));
        QVERIFY(QFile::exists(usersFile));
    }
};

LUMORA_WIDGET_TEST_MAIN(ItemMenuTest)
#include "ItemMenuTest.moc"
