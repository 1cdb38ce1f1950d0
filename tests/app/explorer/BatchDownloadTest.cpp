// SPDX-License-Identifier: GPL-3.0-or-later
#include "DownloadStates.h"
#include "FakeTools.h"
#include "WidgetTestMain.h"
#include "base/AppLocalizations.h"
#include "base/Localization.h"
#include "data/LibraryStore.h"
#include "explorer/ButtonConvertVideo.h"
#include "explorer/DownloadBar.h"
#include "explorer/LinkInputField.h"
#include "explorer/PasteButton.h"
#include "model/DownloadStatus.h"
#include "registry/ServiceRegistry.h"
#include "services/DownloadFlow.h"
#include "startup/AppPaths.h"
#include "widgets/AlreadyInLibraryDialog.h"
#include "widgets/BatchDownloadDialog.h"
#include "widgets/CustomTextButton.h"
#include "widgets/InfoBar.h"
#include "window/AppServices.h"
#include "window/ScreenParts.h"

#include <QClipboard>
#include <QDir>
#include <QFileInfo>
#include <QFile>
#include <QLineEdit>
#include <QListView>
#include <QSignalSpy>
#include <QVBoxLayout>

// Many links at once and no duplicates by accident, in the download bar on a page of its own
// with a private library and stand-in tools: pasting several links offers them as a batch;
// a link whose media the library holds asks "Open / Download again / Cancel".
class BatchDownloadTest : public QObject
{
    Q_OBJECT

    std::unique_ptr<ServiceRegistry> m_registry;
    // The page owns the bar, and cleanup drops it before the registry whose services the bar was
    // built from.
    std::unique_ptr<QWidget> m_page;
    // This pointer is not owned here: m_page deletes the bar with itself.
    DownloadBar *m_bar = nullptr;
    // These executables sit in the resource directory, answer with the metadata given to useMeta,
    // and record their calls for the checks below.
    std::unique_ptr<FakeTools> m_tools;
    // The bar's file opener records paths here, so the Open answer can be checked without
    // launching anything.
    QStringList m_opened;

    LibraryStore &store() { return *m_registry->get<LibraryStore>(); }
    QLineEdit *edit() { return m_bar->linkInputField()->lineEdit(); }

    // The URLs come back in the store's order, which several tests compare against the pasted
    // order.
    QStringList storedUrls()
    {
        QStringList urls;
        for (const YdlFile &file : store().getAllFiles())
            urls.append(file.url);
        return urls;
    }

    // A finished record of `url` whose file is on disk (unless `withFile` is false).
    YdlFile storeFinished(const QString &url, const QByteArray &meta = {}, bool withFile = true)
    {
        // The record starts as fetching and is stored this way first, so that it is given an id.
        YdlFile file(QStringLiteral("mp4"), QString(), 0, valueOf(DownloadStatus::fetching), QString(),
                     QStringLiteral("1-1-2025"), url, QStringLiteral("720"));
        store().addFile(file, {RootFolderId::all, RootFolderId::download, RootFolderId::video});
        // The file name uses the id that addFile assigned, so each kept record gets its own file.
        const QString path = AppPaths::documentsDirectory() + QStringLiteral("/Kept %1.mp4").arg(file.id);
        // Passing withFile false leaves a successful record whose file is missing, as the
        // gone-file test needs.
        if (withFile) {
            QFile media(path);
            media.open(QIODevice::WriteOnly);
            media.write("media");
        }
        // Metadata lets the library match the same media under a different link.
        if (!meta.isEmpty())
            file.setMetaData(QString::fromUtf8(meta));
        file.copyWith({.path = path, .status = valueOf(DownloadStatus::successful), .title = QStringLiteral("Kept")});
        store().updateFile(file);
        return file;
    }

    void pressConvert()
    {
        // The helper waits up to 5 s for the convert button to leave its busy state before
        // clicking it.
        QTRY_VERIFY_WITH_TIMEOUT(!m_bar->convertButton()->isBusy(), 5000);
        QTest::mouseClick(m_bar->convertButton(), Qt::LeftButton);
    }

private Q_SLOTS:
    // English is installed once for all tests, so dialog titles and button names compare as
    // English text.
    void initTestCase() { installLocalizations(lookupAppLocalizations({QStringLiteral("en"), {}})); }

    void init()
    {
        // Each test gets fresh paths and therefore its own empty library.
        useFreshAppPaths();
        m_registry = std::make_unique<ServiceRegistry>();
        AppServices::start(*m_registry);
        m_tools = std::make_unique<FakeTools>(AppPaths::resourceDirectory() + QStringLiteral("/executable"));
        // This is the default metadata; a test may replace it with its own.
        m_tools->useMeta("{\"title\": \"Clip\", \"duration\": 10}");
        // The clipboard is cleared so that links left by an earlier test cannot raise a batch
        // dialog.
        QGuiApplication::clipboard()->clear();
        m_page = std::make_unique<QWidget>();
        m_page->resize(1000, 600);
        auto *column = new QVBoxLayout(m_page.get());
        m_bar = new DownloadBar(ScreenParts::downloadBar(*m_registry), m_page.get());
        // The opener records the path and reports success.
        m_bar->setFileOpener([this](const QString &path) {
            m_opened.append(path);
            return true;
        });
        column->addWidget(m_bar);
        column->addStretch(1);
        m_page->show();
        // The test waits until the page is exposed, so synthesized clicks and keys reach the
        // widgets.
        QVERIFY(QTest::qWaitForWindowExposed(m_page.get()));
        m_opened.clear();
        // The documents folder must exist before storeFinished and the other tests write media
        // files into it.
        QVERIFY(QDir().mkpath(AppPaths::documentsDirectory()));
    }

    void cleanup()
    {
        // Teardown waits up to 30 s until no download is running, so nothing still writes to the
        // store while the page and registry are destroyed.
        QTRY_VERIFY_WITH_TIMEOUT(noDownloadRunning(store()), 30000);
        m_page.reset();
        m_bar = nullptr;
        m_registry.reset();
    }

    void severalPastedLinksAreOfferedAndQueuedInOrder_data()
    {
        QTest::addColumn<bool>("withKeyboard");
        QTest::newRow("paste control") << false;
        QTest::newRow("Ctrl+V in the link field") << true;
    }
    void severalPastedLinksAreOfferedAndQueuedInOrder()
    {
        QFETCH(bool, withKeyboard);
        const QStringList links{QStringLiteral("https://media.example/c"), QStringLiteral("https://media.example/a"),
                                QStringLiteral("https://media.example/b")};
        // The pasted text mixes CRLF, a blank line, a javascript link and a trailing period after
        // b; the checks below expect three links c, a and b, with the period dropped and the
        // script link skipped.
        QGuiApplication::clipboard()->setText(links.at(0) + QStringLiteral("\r\njavascript:alert(1) ") + links.at(1) +
                                              QStringLiteral("\n\n") + links.at(2) + QStringLiteral(".\n"));
        // Text already typed in the field must survive the paste.
        edit()->setText(QStringLiteral("https://media.example/typed"));
        if (withKeyboard) {
            edit()->setFocus();
            QTest::keySequence(edit(), QKeySequence::Paste);
        } else {
            QTest::mouseClick(m_bar->linkInputField()->pasteButton(), Qt::LeftButton);
        }
        BatchDownloadDialog *dialog = m_bar->batchDialog();
        QVERIFY(dialog);
        QTRY_VERIFY(dialog->isVisible());
        // The field is left as it was; nothing is glued together.
        QCOMPARE(edit()->text(), QStringLiteral("https://media.example/typed"));
        QCOMPARE(dialog->title(), QStringLiteral("Download 3 links"));
        QCOMPARE(dialog->downloadButton()->text(), QStringLiteral("Download 3 links"));
        QCOMPARE(dialog->downloadButton()->accessibleName(), QStringLiteral("Download 3 links"));
        QCOMPARE(dialog->linkList()->model()->rowCount(), 3);
        QVERIFY(dialog->skippedList());
        // The skipped entry is listed without the space that followed it in the clipboard.
        QCOMPARE(dialog->skippedList()->model()->index(0, 0).data().toString(), QStringLiteral("javascript:alert(1)"));
        // Nothing is stored until the download button is pressed.
        QVERIFY(storedUrls().isEmpty());

        QSignalSpy queued(m_bar, &DownloadBar::downloadQueued);
        QTest::mouseClick(dialog->downloadButton(), Qt::LeftButton);
        // The whole batch raises one signal, not one per link.
        QCOMPARE(queued.size(), 1);
        // One record each, stored in the order given, with the current options; never the
        // skipped one.
        QCOMPARE(storedUrls(), links);
        for (const YdlFile &file : store().getAllFiles())
            QCOMPARE(file.format, QStringLiteral("mp4"));
        // The test waits up to 30 s until all three records have finished successfully.
        QTRY_VERIFY_WITH_TIMEOUT(
            [this] {
                for (const YdlFile &file : store().getAllFiles())
                    if (file.status != valueOf(DownloadStatus::successful))
                        return false;
                return true;
            }(),
            30000);
        // The skipped link never reaches the downloader's command line.
        QVERIFY(!m_tools->ytDlpCalls().contains(QLatin1String("javascript")));
    }

    void batchLeavesOutWhatTheLibraryHolds()
    {
        const YdlFile kept = storeFinished(QStringLiteral("https://media.example/kept"));
        // The second link differs from the kept one by scheme, a www prefix and a trailing slash,
        // yet it still counts as the same media.
        const DownloadFlow::BatchResult result = m_bar->flow().queueBatch(
            {QStringLiteral("https://media.example/new"), QStringLiteral("http://www.media.example/kept/")});
        // present lists ids of records already held, and queued lists ids of new records.
        QCOMPARE(result.present, QList<qint64>{kept.id});
        QCOMPARE(result.queued.size(), 1);
        QCOMPARE(store().getFile(result.queued.first())->url, QStringLiteral("https://media.example/new"));
    }

    // One download per media however its link is written; a playlist is named and not
    // downloaded as one media; a copy that is not what is asked for (audio for a video) does
    // not count.
    void aBatchQueuesEachMediaOnceAndNoPlaylist()
    {
        YdlFile audioCopy = storeFinished(QStringLiteral("https://media.example/song"));
        audioCopy.format = QStringLiteral("m4a");
        // The kept copy is audio only, so it does not count when a video is asked for.
        audioCopy.setDownloadOptions(SettingDownloadMapper().set({.aFormat = AudioFormat::m4a, .dlAudio = true, .dlVideo = false}));
        store().updateFile(audioCopy);
        const QString page = QStringLiteral("https://media.example/a.html");
        const QString playlist = QStringLiteral("https://media.example/feed/pl-list-3.xml");
        // Six lines are pasted: four spellings of one page, a playlist, and the song's link.
        QGuiApplication::clipboard()->setText(QStringList{page, page + QStringLiteral("/"),
                                                          page + QStringLiteral("?utm_source=x"),
                                                          QStringLiteral("http://www.media.example/a.html#t=3"), playlist,
                                                          audioCopy.url}
                                                  .join(QLatin1Char('\n')));
        QTest::mouseClick(m_bar->linkInputField()->pasteButton(), Qt::LeftButton);
        BatchDownloadDialog *dialog = m_bar->batchDialog();
        QVERIFY(dialog);
        QTRY_VERIFY(dialog->isVisible());
        QTest::mouseClick(dialog->downloadButton(), Qt::LeftButton);

        // The existing audio record comes first, then the page once for its four spellings, then a
        // new video record for the song; the playlist gets no record.
        QCOMPARE(storedUrls(), (QStringList{audioCopy.url, page, audioCopy.url}));
        InfoBar *told = InfoBar::current(m_bar);
        QVERIFY(told);
        QCOMPARE(told->severity(), InfoBar::Severity::warning);
        // The warning's title carries the count of skipped playlists, here 1, and its content
        // names the playlist.
        QCOMPARE(told->title(), l10n().playlistsInBatchSkipped().arg(1));
        QCOMPARE(told->content(), playlist);
    }

    void aLinkTheLibraryHoldsAsks_data()
    {
        QTest::addColumn<int>("answer");
        QTest::newRow("open") << int(AlreadyInLibraryDialog::Answer::open);
        QTest::newRow("download again") << int(AlreadyInLibraryDialog::Answer::downloadAgain);
        QTest::newRow("cancel") << int(AlreadyInLibraryDialog::Answer::cancel);
    }
    void aLinkTheLibraryHoldsAsks()
    {
        QFETCH(int, answer);
        const QString link = QStringLiteral("https://media.example/watch?v=1");
        // Written through another connection to the library, as `lumora` would, a moment ago.
        auto other = LibraryStore::open(QFileInfo(store().databasePath()).absolutePath());
        YdlFile kept(QStringLiteral("mp4"), QString(), 0, 0, QString(), QStringLiteral("1-1-2025"), link,
                     QStringLiteral("720"));
        other->addFile(kept, {RootFolderId::all});
        const QString path = AppPaths::documentsDirectory() + QStringLiteral("/Elsewhere.mp4");
        QFile media(path);
        QVERIFY(media.open(QIODevice::WriteOnly));
        media.write("media");
        media.close();
        kept.copyWith({.path = path, .status = valueOf(DownloadStatus::successful), .title = QStringLiteral("Elsewhere")});
        other->updateFile(kept);

        // A tracking parameter is appended to the link, and it must still match the kept record.
        edit()->setText(link + QStringLiteral("&utm_source=feed"));
        pressConvert();
        AlreadyInLibraryDialog *dialog = m_bar->alreadyInLibraryDialog();
        QVERIFY(dialog);
        QTRY_VERIFY(dialog->isVisible());
        QCOMPARE(dialog->title(), QStringLiteral("Already in your library"));
        QCOMPARE(dialog->openButton()->accessibleName(), QStringLiteral("Open"));
        QCOMPARE(dialog->downloadAgainButton()->accessibleName(), QStringLiteral("Download again"));
        QCOMPARE(dialog->cancelButton()->accessibleName(), QStringLiteral("Cancel"));
        // Before any answer is given, only the kept record exists.
        QCOMPARE(storedUrls().size(), 1);

        QSignalSpy answered(dialog, &AlreadyInLibraryDialog::answered);
        CustomTextButton *button = answer == int(AlreadyInLibraryDialog::Answer::open) ? dialog->openButton()
                                   : answer == int(AlreadyInLibraryDialog::Answer::downloadAgain)
                                       ? dialog->downloadAgainButton()
                                       : dialog->cancelButton();
        QTest::mouseClick(button, Qt::LeftButton);
        QCOMPARE(answered.size(), 1);
        // The dialog closes after the answer.
        QTRY_VERIFY(!m_bar->alreadyInLibraryDialog());
        // Only Open hands the kept file's path to the opener.
        QCOMPARE(m_opened, answer == int(AlreadyInLibraryDialog::Answer::open) ? QStringList{path} : QStringList{});
        // Only Download again adds a second record.
        QCOMPARE(storedUrls().size(), answer == int(AlreadyInLibraryDialog::Answer::downloadAgain) ? 2 : 1);
    }

    void escapeIsCancel()
    {
        // The dialog is built on its own from a title and a file path, without the bar.
        AlreadyInLibraryDialog dialog(QStringLiteral("Kept"), QStringLiteral("/d/Kept.mp4"));
        QSignalSpy answered(&dialog, &AlreadyInLibraryDialog::answered);
        dialog.open();
        // Escape counts as an answer and must come through as cancel, exactly once.
        QTest::keyClick(&dialog, Qt::Key_Escape);
        QCOMPARE(answered.size(), 1);
        QCOMPARE(answered.first().first().value<AlreadyInLibraryDialog::Answer>(), AlreadyInLibraryDialog::Answer::cancel);
    }

    void aRecordWhoseFileIsGoneIsDownloadedWithoutAsking()
    {
        const QString link = QStringLiteral("https://media.example/gone");
        // This record is marked successful, but its file is never written.
        storeFinished(link, {}, false);
        edit()->setText(link);
        pressConvert();
        QVERIFY(!m_bar->alreadyInLibraryDialog());
        // The missing file means the link is downloaded at once, which adds a second record.
        QCOMPARE(storedUrls().size(), 2);
    }

    void theSameMediaUnderAnotherLinkAsksOnceItsMetadataIsKnown()
    {
        // The extractor key and id identify the media independently of the link's text.
        const QByteArray meta = "{\"title\": \"Clip\", \"duration\": 10, \"extractor_key\": \"Youtube\", \"id\": \"abc\"}";
        const YdlFile kept = storeFinished(QStringLiteral("https://www.youtube.com/watch?v=abc"), meta);
        m_tools->useMeta(meta);
        // This short link's text differs from the kept URL; only the metadata ties them together.
        edit()->setText(QStringLiteral("https://youtu.be/abc"));
        pressConvert();
        // The new record goes as soon as yt-dlp named the media; nothing is downloaded.
        QTRY_VERIFY_WITH_TIMEOUT(m_bar->alreadyInLibraryDialog() && m_bar->alreadyInLibraryDialog()->isVisible(), 30000);
        // Once the duplicate is recognised, the new record is removed, leaving only the kept one.
        QTRY_COMPARE(storedUrls(), QStringList{kept.url});
        // The single call is the metadata fetch; no download was started.
        QVERIFY(m_tools->ytDlpCallCount() == 1);
        QTest::mouseClick(m_bar->alreadyInLibraryDialog()->downloadAgainButton(), Qt::LeftButton);
        // Download again adds a second record, which is then expected to finish successfully
        // within 30 s.
        QTRY_COMPARE_WITH_TIMEOUT(store().getAllFiles().size(), 2, 5000);
        QTRY_COMPARE_WITH_TIMEOUT(store().getAllFiles().last().status, valueOf(DownloadStatus::successful), 30000);
    }
};

LUMORA_WIDGET_TEST_MAIN(BatchDownloadTest)
#include "BatchDownloadTest.moc"
