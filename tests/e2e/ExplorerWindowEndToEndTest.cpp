// SPDX-License-Identifier: GPL-3.0-or-later
#include "LocalMediaServer.h"
#include "MediaFixtures.h"
#include "WidgetTestMain.h"
#include "WindowSession.h"
#include "data/LibraryStore.h"
#include "explorer/ButtonConvertVideo.h"
#include "explorer/DownloadBar.h"
#include "explorer/ExplorerPage.h"
#include "explorer/LinkInputField.h"
#include "explorer/ListVideoInPlaylist.h"
#include "explorer/PlaylistEntryModel.h"
#include "model/DownloadStatus.h"
#include "widgets/CustomTextButton.h"
#include "widgets/DownloadStatusButton.h"
#include "widgets/FolderListModel.h"
#include "widgets/InfoBar.h"
#include "widgets/ThumbnailCache.h"

#include <QBuffer>
#include <QFileInfo>
#include <QImage>
#include <QLineEdit>
#include <QListView>
#include <QSignalSpy>

// The window as a user has it, with the real yt-dlp and ffmpeg against a local site: a link
// typed into the download bar becomes a row that runs to Done; a slow download is paused and
// resumed from its row; a playlist of 80 is offered 50 at a time and three chosen entries
// download into a new folder in the order chosen.
namespace {
// Two minutes for a download to reach Done.
constexpr int kDownloadTimeoutMs = 120000;

// Encodes a 320×180 solid-colour PNG in memory. It is served as each page's thumbnail, so the
// thumbnail cache has a real image to load.
QByteArray pngPicture()
{
    QImage image(320, 180, QImage::Format_RGB32);
    image.fill(QColor(20, 120, 200));
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return bytes;
}
} // namespace

class ExplorerWindowEndToEndTest : public QObject
{
    Q_OBJECT

    WindowSession m_session;
    // A new server per case, so served paths and throttles don't carry over.
    std::unique_ptr<LocalMediaServer> m_server;
    QString m_shortClip;
    qint64 m_shortClipBytes = 0;

    ExplorerPage *page() const { return m_session.explorer(); }

    // Like the download test's page helper, but also serves a thumbnail at /thumbs/<slug>.png and
    // names it on the page.
    QString servePage(const QString &slug, const QString &title, int seconds)
    {
        const QString media = QStringLiteral("/media/") + slug + QStringLiteral(".mp4");
        m_server->addFile(media, m_shortClip, QByteArrayLiteral("video/mp4"));
        m_server->addBytes(QStringLiteral("/thumbs/") + slug + QStringLiteral(".png"), pngPicture(), "image/png");
        VideoPage videoPage;
        videoPage.title = title;
        videoPage.durationSeconds = seconds;
        videoPage.contentPath = media;
        videoPage.thumbnailPath = QStringLiteral("/thumbs/") + slug + QStringLiteral(".png");
        m_server->addVideoPage(QStringLiteral("/watch/") + slug, videoPage);
        return m_server->url(QStringLiteral("/watch/") + slug).toString();
    }

    // Types the link into the bar and presses Download, as a user would.
    void download(const QString &link)
    {
        QLineEdit *field = page()->downloadBar()->linkInputField()->lineEdit();
        field->setFocus();
        QTest::keyClicks(field, link);
        // Waits until the button leaves its busy state before clicking, so the click isn't lost
        // while the typed link is still being handled.
        QTRY_VERIFY(!page()->downloadBar()->convertButton()->isBusy());
        QTest::mouseClick(page()->downloadBar()->convertButton(), Qt::LeftButton);
    }


private Q_SLOTS:
    void initTestCase()
    {
        if (ytDlpProgram().isEmpty() || ffmpegProgram().isEmpty())
            QSKIP("yt-dlp or ffmpeg is not installed");
        // A single 3-second clip serves every page in this file.
        m_shortClip = makeTestFolder(QStringLiteral("clips")) + QStringLiteral("/short.mp4");
        QString error;
        QVERIFY2(makeVideoClip(m_shortClip, 3, &error), qPrintable(error));
        m_shortClipBytes = QFileInfo(m_shortClip).size();
    }

    // A fresh server and window per case. The window is expected to open on the Download folder.
    void init()
    {
        m_server = std::make_unique<LocalMediaServer>();
        QVERIFY(m_server->start());
        QVERIFY(m_session.open());
        QVERIFY(page());
        QVERIFY(page()->isDownloadFolder());
    }

    void cleanup()
    {
        // The window is closed before the server goes away.
        m_session.close();
        m_server.reset();
    }

    void typedLinkRunsToDone()
    {
        const QString link = servePage(QStringLiteral("harbour"), QStringLiteral("Harbour at dawn"), 3);
        download(link);
        // The row is there at once, preparing.
        QTRY_COMPARE(page()->model()->rowCount(), 1);
        // The only row is the new download; its id identifies the record for the status polls
        // below.
        const qint64 id = page()->model()->index(0).data(FolderListRole::id).toLongLong();
        // The field is cleared once the download has been queued.
        QCOMPARE(page()->downloadBar()->linkInputField()->lineEdit()->text(), QString());
        QTRY_VERIFY_WITH_TIMEOUT(m_session.statusOf(id) == valueOf(DownloadStatus::successful),
                                 kDownloadTimeoutMs);
        const QModelIndex row = m_session.rowOf(id);
        QCOMPARE(row.data(FolderListRole::title).toString(), QStringLiteral("Harbour at dawn"));
        QCOMPARE(row.data(FolderListRole::duration).toLongLong(), 3);
        QCOMPARE(row.data(FolderListRole::shownStatus).toLongLong(), valueOf(DownloadStatus::successful));
        QVERIFY(row.data(FolderListRole::fileExists).toBool());
        // The row's accessible text names its state, "Done" once successful.
        QVERIFY(row.data(Qt::AccessibleTextRole).toString().contains(QStringLiteral("Done")));
        QVERIFY(QFileInfo(row.data(FolderListRole::path).toString()).size() > 0);
        // The success is said, and the picture arrives for the painted row.
        QVERIFY(InfoBar::current(page()));
        QCOMPARE(InfoBar::current(page())->title(), QStringLiteral("Download successful"));
        auto thumbnails = m_session.registry().get<ThumbnailCache>();
        // The row carries a thumbnail URL taken from the page. The cache must load that URL to
        // ready within 20 s.
        const QString picture = row.data(FolderListRole::thumbnailUrl).toString();
        QVERIFY(!picture.isEmpty());
        QTRY_COMPARE_WITH_TIMEOUT(thumbnails->state(picture), ThumbnailCache::State::ready, 20000);
    }

    void slowDownloadPausesAndResumesFromItsRow()
    {
        const QString link = servePage(QStringLiteral("river"), QStringLiteral("Slow river"), 3);
        // About twenty seconds for the clip: the pause lands in the middle.
        m_server->setThrottle(QStringLiteral("/media/river.mp4"), m_shortClipBytes / 20);
        download(link);
        QTRY_COMPARE(page()->model()->rowCount(), 1);
        const qint64 id = page()->model()->index(0).data(FolderListRole::id).toLongLong();
        // Up to 60 s to leave preparing and start fetching media.
        QTRY_VERIFY_WITH_TIMEOUT(m_session.statusOf(id) == valueOf(DownloadStatus::downloading), 60000);
        // Clicks the pause part of the download's row in the list.
        m_session.clickRow(id, FolderListRowPart::pause);
        QTRY_VERIFY_WITH_TIMEOUT(m_session.statusOf(id) == valueOf(DownloadStatus::paused), 20000);
        // It stays paused: the tool was stopped, not left running.
        QTest::qWait(1500);
        QCOMPARE(m_session.statusOf(id), valueOf(DownloadStatus::paused));
        QVERIFY(m_session.rowOf(id).data(FolderListRole::percent).toDouble() < 100);
        // A non-empty resume area shows the row now offers Resume.
        QVERIFY(!page()->listView()->partRect(m_session.rowOf(id), FolderListRowPart::resume).isEmpty());

        // Throttle removed so the resumed run completes quickly.
        m_server->setThrottle(QStringLiteral("/media/river.mp4"), 0);
        m_session.clickRow(id, FolderListRowPart::resume);
        QTRY_VERIFY_WITH_TIMEOUT(m_session.statusOf(id) == valueOf(DownloadStatus::successful),
                                 kDownloadTimeoutMs);
        QCOMPARE(m_session.rowOf(id).data(FolderListRole::title).toString(), QStringLiteral("Slow river"));
        QCOMPARE(m_session.rowOf(id).data(FolderListRole::duration).toLongLong(), 3);
    }

    // yt-dlp reads an RSS feed on loopback as a playlist: the channel's title is the
    // playlist's, each item's link an entry; "list" in the link takes the playlist road.
    void playlistOfEightyThreeChosen()
    {
        // Builds 80 full pages, each with media and a thumbnail, and a feed whose items link to
        // them.
        auto store = m_session.registry().get<LibraryStore>();
        QList<FeedItem> items;
        for (int i = 1; i <= 80; ++i) {
            const QString slug = QStringLiteral("clip%1").arg(i);
            items.append({QStringLiteral("Clip %1").arg(i), servePage(slug, QStringLiteral("Clip %1").arg(i), 3)});
        }
        m_server->addPlaylistFeed(QStringLiteral("/playlist.rss"), QStringLiteral("Road trip"), items);
        // Both spies are made before the link is entered so no emission is missed.
        QSignalSpy loading(page()->downloadBar(), &DownloadBar::loadingChanged);
        QSignalSpy queued(page()->downloadBar(), &DownloadBar::downloadQueued);
        download(m_server->url(QStringLiteral("/playlist.rss")).toString());
        QTRY_VERIFY_WITH_TIMEOUT(page()->downloadBar()->playlistDialog() &&
                                     page()->downloadBar()->playlistDialog()->isVisible(),
                                 60000);
        // The overlay came and went; nothing is stored yet.
        QCOMPARE(loading.size(), 2);
        // The two loadingChanged signals are the overlay turning on and off. No file records exist
        // until entries are chosen.
        QVERIFY(!page()->isLoading());
        QVERIFY(store->getAllFiles().isEmpty());

        ListVideoInPlaylist *dialog = page()->downloadBar()->playlistDialog();
        // The first batch holds 50 entries, Clip 1 to Clip 50. "Load more" brings the other 30 and
        // then hides itself.
        QCOMPARE(dialog->model()->rowCount(), 50);
        QCOMPARE(dialog->model()->entries().first().title, QStringLiteral("Clip 1"));
        QCOMPARE(dialog->model()->entries().last().title, QStringLiteral("Clip 50"));
        QVERIFY(dialog->loadMoreButton()->isVisible());
        QSignalSpy loaded(dialog, &ListVideoInPlaylist::moreLoaded);
        QTest::mouseClick(dialog->loadMoreButton(), Qt::LeftButton);
        QTRY_COMPARE_WITH_TIMEOUT(loaded.size(), 1, 60000);
        QCOMPARE(dialog->model()->rowCount(), 80);
        QCOMPARE(dialog->model()->entries().last().title, QStringLiteral("Clip 80"));
        QVERIFY(!dialog->loadMoreButton()->isVisible());

        // Chosen: 62, then 3, then 17.
        QListView *view = dialog->view();
        // Rows are zero-based: 61, 2 and 16 are Clip 62, Clip 3 and Clip 17. Scrolling first keeps
        // each row's rect inside the viewport for the click.
        for (int row : {61, 2, 16}) {
            const QModelIndex index = dialog->model()->index(row);
            view->scrollTo(index);
            QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, view->visualRect(index).center());
        }
        QTest::mouseClick(dialog->downloadButton(), Qt::LeftButton);

        // Three records in a new folder under Playlist, queued in the order chosen; the first
        // chosen is the newest, at the top of the Download folder.
        const QList<YdlFolder> playlists = store->foldersWithParent(RootFolderId::playlist);
        QCOMPARE(playlists.size(), 1);
        QCOMPARE(playlists.first().name, QStringLiteral("Road trip"));
        // The folder's file ids, used below to wait for all three downloads.
        const QList<qint64> inFolder = playlists.first().files();
        QCOMPARE(inFolder.size(), 3);
        QCOMPARE(queued.size(), 3);
        QStringList queuedLinks;
        // The first argument of each downloadQueued signal is a record id. Its link must match the
        // chosen items in click order.
        for (const QList<QVariant> &signal : std::as_const(queued))
            queuedLinks.append(store->getFile(signal.first().toLongLong())->url);
        QCOMPARE(queuedLinks, (QStringList{items[61].link, items[2].link, items[16].link}));
        // Ids fall in queue order, so the first one chosen has the highest id.
        QVERIFY(queued.at(0).first().toLongLong() > queued.at(1).first().toLongLong());
        QVERIFY(queued.at(1).first().toLongLong() > queued.at(2).first().toLongLong());
        QTRY_VERIFY(page()->isDownloadFolder());
        QTRY_COMPARE(page()->model()->rowCount(), 3);
        // Row 0 of the Download folder is the first record queued.
        QCOMPARE(page()->model()->index(0).data(FolderListRole::id).toLongLong(), queued.at(0).first().toLongLong());

        QTRY_VERIFY_WITH_TIMEOUT(
            [&] {
                for (qint64 id : inFolder) {
                    const auto record = store->getFile(id);
                    if (!record || record->status != valueOf(DownloadStatus::successful))
                        return false;
                }
                return true;
            }(),
            kDownloadTimeoutMs);
        // The first queued record took its title from the page it points to, Clip 62.
        QCOMPARE(store->getFile(queued.at(0).first().toLongLong())->title, QStringLiteral("Clip 62"));
    }
};

LUMORA_WIDGET_TEST_MAIN(ExplorerWindowEndToEndTest)
#include "ExplorerWindowEndToEndTest.moc"
