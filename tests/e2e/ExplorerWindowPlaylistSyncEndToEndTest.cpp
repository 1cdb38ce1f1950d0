// SPDX-License-Identifier: GPL-3.0-or-later
#include "GrowingPlaylist.h"
#include "LocalMediaServer.h"
#include "MediaFixtures.h"
#include "WidgetTestMain.h"
#include "WindowSession.h"
#include "base/Localization.h"
#include "base/Router.h"
#include "data/LibraryStore.h"
#include "explorer/DownloadBar.h"
#include "explorer/ExplorerPage.h"
#include "explorer/ListVideoInPlaylist.h"
#include "explorer/NewEntriesCheck.h"
#include "explorer/PlaylistEntryModel.h"
#include "model/DownloadStatus.h"
#include "services/DownloadFlow.h"
#include "widgets/CustomTextButton.h"
#include "widgets/FolderListModel.h"
#include "widgets/FolderMenuDialog.h"
#include "widgets/InfoBar.h"
#include "window/LumoraApp.h"

#include <QCheckBox>
#include <QDir>
#include <QFileInfo>
#include <QListView>
#include <QSignalSpy>

// "Check for new entries" of a playlist's folder as a user has it, with the real yt-dlp and
// ffmpeg against a feed on loopback that grows between two checks: the first check offers
// every entry, two are downloaded; after the feed grew the second offers only the new ones,
// and the one the library holds elsewhere joins the folder without a download. A feed that
// cannot be listed says so and changes nothing; records another program adds show in the folder.
namespace {
constexpr int kDownloadTimeoutMs = 120000;
}

class ExplorerWindowPlaylistSyncEndToEndTest : public QObject
{
    Q_OBJECT

    WindowSession m_session;
    std::unique_ptr<LocalMediaServer> m_server;
    std::unique_ptr<GrowingPlaylist> m_playlist;
    QString m_clip;

    ExplorerPage *page() const { return m_session.explorer(); }
    LibraryStore &store() const { return m_session.store(); }

    bool allFinished(const QList<qint64> &ids) const
    {
        for (qint64 id : ids) {
            const auto record = store().getFile(id);
            if (!record || record->status != valueOf(DownloadStatus::successful))
                return false;
        }
        return true;
    }

    // Opens the Playlist folder and, on the folder's row, its menu's "Check for new entries",
    // clicked as a user would.
    void checkForNewEntries(qint64 folderId)
    {
        m_session.app().router().push(QStringLiteral("/ydl/list/%1").arg(RootFolderId::playlist));
        QTRY_VERIFY(page() && page()->folderId() == RootFolderId::playlist);
        QTRY_COMPARE(page()->model()->rowCount(), 1);
        QCOMPARE(page()->model()->folderAt(0)->id, folderId);
        FolderMenuDialog *menu = page()->showFolderMenu(0, page()->mapToGlobal(QPoint(100, 100)));
        QVERIFY(menu && menu->newEntriesAction());
        QCOMPARE(menu->newEntriesAction()->text(), l10n().checkForNewEntries());
        QTRY_VERIFY(menu->isVisible());
        QTest::mouseClick(menu, Qt::LeftButton, {}, menu->actionGeometry(menu->newEntriesAction()).center());
    }

    ListVideoInPlaylist *waitForDialog()
    {
        NewEntriesCheck *check = page()->newEntriesCheck();
        if (!QTest::qWaitFor([&] { return check->dialog() && check->dialog()->isVisible(); }, 60000))
            return nullptr;
        return check->dialog();
    }

    QStringList offeredLinks(ListVideoInPlaylist *dialog) const
    {
        QStringList links;
        for (const VideoInfo &entry : dialog->model()->entries())
            links.append(entry.url.value_or(QString()));
        return links;
    }

private Q_SLOTS:
    void initTestCase()
    {
        if (ytDlpProgram().isEmpty() || ffmpegProgram().isEmpty())
            QSKIP("yt-dlp or ffmpeg is not installed");
        m_clip = makeTestFolder(QStringLiteral("clips")) + QStringLiteral("/clip.mp4");
        QString error;
        QVERIFY2(makeVideoClip(m_clip, 1, &error), qPrintable(error));
    }

    void init()
    {
        m_server = std::make_unique<LocalMediaServer>();
        QVERIFY(m_server->start());
        m_server->addFile(QStringLiteral("/clip.mp4"), m_clip, QByteArrayLiteral("video/mp4"));
        m_playlist = std::make_unique<GrowingPlaylist>(*m_server, QStringLiteral("Growing"), QStringLiteral("/clip.mp4"));
        m_playlist->growTo(3);
        QVERIFY(m_session.open());
        QVERIFY(page());
    }

    void cleanup()
    {
        m_session.close();
        m_playlist.reset();
        m_server.reset();
    }

    void onlyNewEntriesAreOfferedAndDownloadedIntoTheFolder()
    {
        // A playlist's folder that remembers its feed, holding nothing yet.
        YdlFolder folder(QStringLiteral("assets/svg/ic_folder.svg"), QStringLiteral("Growing"),
                         qint64(YdlFolderType::defaultFolder));
        folder.parentFolderId = RootFolderId::playlist;
        folder.playlistUrl = m_playlist->link();
        store().addFolder(folder);

        // First check: every entry is new, all ticked; the third is unticked with the keyboard.
        QSignalSpy loading(page()->newEntriesCheck(), &NewEntriesCheck::loadingChanged);
        checkForNewEntries(folder.id);
        ListVideoInPlaylist *dialog = waitForDialog();
        QVERIFY(dialog);
        QCOMPARE(loading.size(), 2);
        QVERIFY(!page()->isLoading());
        QCOMPARE(offeredLinks(dialog),
                 (QStringList{m_playlist->entryLink(1), m_playlist->entryLink(2), m_playlist->entryLink(3)}));
        QVERIFY(dialog->model()->allSelected());
        QVERIFY(dialog->selectAllBox()->isChecked());
        QCOMPARE(dialog->view()->accessibleName(), l10n().playlist());
        QListView *view = dialog->view();
        view->setFocus();
        view->setCurrentIndex(dialog->model()->index(2));
        QTest::keyClick(view, Qt::Key_Space);
        QVERIFY(!dialog->model()->isSelected(2));
        QVERIFY(!dialog->selectAllBox()->isChecked());
        QTest::mouseClick(dialog->downloadButton(), Qt::LeftButton);

        QTRY_COMPARE(store().getFolderById(folder.id)->files().size(), 2);
        const QList<qint64> firstTwo = store().getFolderById(folder.id)->files();
        QTRY_VERIFY_WITH_TIMEOUT(allFinished(firstTwo), kDownloadTimeoutMs);
        QStringList held;
        for (const YdlFile &record : store().getAllFileInParentFolder(folder.id))
            held.append(record.url);
        held.sort();
        QCOMPARE(held, (QStringList{m_playlist->entryLink(1), m_playlist->entryLink(2)}));

        // The feed grows by two; the fifth entry is downloaded on its own first (not into the folder).
        m_playlist->growTo(5);
        qint64 elsewhere = 0;
        {
            auto downloading = page()->downloadBar()->flow().onDownloadVideo(m_playlist->entryLink(5), &elsewhere);
            QTRY_VERIFY_WITH_TIMEOUT(downloading.isReady(), kDownloadTimeoutMs);
        }
        QVERIFY(allFinished({elsewhere}));
        const int fifthPageAsked = m_playlist->pageRequests(5);

        // Second check: only the new ones, in the playlist's order.
        checkForNewEntries(folder.id);
        dialog = waitForDialog();
        QVERIFY(dialog);
        QCOMPARE(offeredLinks(dialog),
                 (QStringList{m_playlist->entryLink(3), m_playlist->entryLink(4), m_playlist->entryLink(5)}));
        // Unticked, then ticked again in the other order: the downloads keep the playlist's.
        view = dialog->view();
        for (int row : {1, 0, 1, 0})
            QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, view->visualRect(dialog->model()->index(row)).center());
        QCOMPARE(dialog->model()->selectedRows(), (QList<int>{2, 1, 0}));
        QSignalSpy queued(&page()->downloadBar()->flow(), &DownloadFlow::downloadQueued);
        QTest::mouseClick(dialog->downloadButton(), Qt::LeftButton);
        QCOMPARE(queued.size(), 2);
        QCOMPARE(store().getFile(queued.at(0).first().toLongLong())->url, m_playlist->entryLink(3));
        QCOMPARE(store().getFile(queued.at(1).first().toLongLong())->url, m_playlist->entryLink(4));
        // The fifth joined the folder at once, as the record it was.
        QVERIFY(store().getFolderById(folder.id)->files().contains(elsewhere));
        QTRY_VERIFY_WITH_TIMEOUT(allFinished(store().getFolderById(folder.id)->files()), kDownloadTimeoutMs);
        QCOMPARE(store().getFolderById(folder.id)->files().size(), 5);
        QCOMPARE(m_playlist->pageRequests(5), fifthPageAsked);
        QCOMPARE(store().getAllFiles().size(), 5);

        // Nothing new now.
        checkForNewEntries(folder.id);
        QTRY_VERIFY_WITH_TIMEOUT(InfoBar::current(page()) &&
                                     InfoBar::current(page())->title() == l10n().noNewEntries(),
                                 60000);

        // Another program adds the sixth entry to the folder: the folder's page shows it.
        m_session.app().router().push(QStringLiteral("/ydl/list/%1").arg(folder.id));
        QTRY_VERIFY(page() && page()->folderId() == folder.id);
        QTRY_COMPARE(page()->model()->rowCount(), 5);
        {
            auto other = LibraryStore::open(QFileInfo(store().databasePath()).absolutePath());
            YdlFile record = page()->downloadBar()->flow().newRecordFor(m_playlist->entryLink(6));
            other->addFile(record, {folder.id, RootFolderId::all});
        }
        QTRY_COMPARE_WITH_TIMEOUT(page()->model()->rowCount(), 6, 10000);
    }

    void aFeedThatCannotBeListedChangesNothing()
    {
        YdlFolder folder(QStringLiteral("assets/svg/ic_folder.svg"), QStringLiteral("Gone"),
                         qint64(YdlFolderType::defaultFolder));
        folder.parentFolderId = RootFolderId::playlist;
        folder.playlistUrl = m_server->url(QStringLiteral("/gone.rss")).toString();
        store().addFolder(folder);
        m_server->addStatus(QStringLiteral("/gone.rss"), 404);
        checkForNewEntries(folder.id);
        QTRY_VERIFY_WITH_TIMEOUT(InfoBar::current(page()) &&
                                     InfoBar::current(page())->content() == l10n().playlistCheckFailed(),
                                 60000);
        QVERIFY(!page()->isLoading());
        QVERIFY(!page()->newEntriesCheck()->dialog());
        QVERIFY(store().getAllFiles().isEmpty());
        QVERIFY(store().getFolderById(folder.id)->files().isEmpty());
    }

    void aFolderWithoutLinkOffersNoCheck()
    {
        YdlFolder folder(QStringLiteral("assets/svg/ic_folder.svg"), QStringLiteral("Old"),
                         qint64(YdlFolderType::defaultFolder));
        folder.parentFolderId = RootFolderId::playlist;
        store().addFolder(folder);
        m_session.app().router().push(QStringLiteral("/ydl/list/%1").arg(RootFolderId::playlist));
        QTRY_VERIFY(page() && page()->folderId() == RootFolderId::playlist);
        QTRY_COMPARE(page()->model()->rowCount(), 1);
        FolderMenuDialog *menu = page()->showFolderMenu(0, page()->mapToGlobal(QPoint(100, 100)));
        QVERIFY(menu);
        QVERIFY(!menu->newEntriesAction());
        QCOMPARE(menu->actions().size(), 1);
        menu->close();
    }
};

LUMORA_WIDGET_TEST_MAIN(ExplorerWindowPlaylistSyncEndToEndTest)
#include "ExplorerWindowPlaylistSyncEndToEndTest.moc"
