// SPDX-License-Identifier: GPL-3.0-or-later
#include "CookieFixtures.h"
#include "LocalMediaServer.h"
#include "MediaFixtures.h"
#include "WidgetTestMain.h"
#include "base/Localization.h"
#include "cookies/CookieSettings.h"
#include "cookies/CookieSignIn.h"
#include "data/LibraryStore.h"
#include "data/StorageService.h"
#include "explorer/ButtonConvertVideo.h"
#include "explorer/DownloadBar.h"
#include "explorer/ExplorerPage.h"
#include "explorer/LinkInputField.h"
#include "model/DownloadStatus.h"
#include "pages/SettingsPage.h"
#include "pages/SettingsView.h"
#include "pages/SignInCard.h"
#include "registry/ServiceRegistry.h"
#include "services/DownloadManager.h"
#include "widgets/FailureTexts.h"
#include "widgets/FolderListDelegate.h"
#include "widgets/FolderListModel.h"
#include "widgets/FolderListView.h"
#include "widgets/YdlFileItem.h"
#include "window/AppServices.h"
#include "window/LumoraApp.h"
#include "window/MyHomePage.h"
#include "window/NavigationPane.h"

#include <QFileDialog>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QMainWindow>
#include <QPushButton>
#include <QToolTip>

// The road a person takes when a site wants them signed in, in the window with the real yt-dlp
// against a local site whose media answers 401 without the session cookie: the failed row
// says so and offers "Sign in with a browser"; that opens the Sign-in card of the Setting
// page; a cookies.txt imported there signs in; the row's Retry then runs the download to Done.
namespace {
constexpr int kDownloadTimeoutMs = 120000;
const QByteArray kCookieName = "session";
const QByteArray kSecret = "window-session-5d2c";
} // namespace

class SignInWindowEndToEndTest : public QObject
{
    Q_OBJECT

    std::unique_ptr<ServiceRegistry> m_registry;
    std::unique_ptr<QMainWindow> m_window;
    std::unique_ptr<LumoraApp> m_app;
    std::unique_ptr<LocalMediaServer> m_server;
    QString m_clip;

    ExplorerPage *explorer() const { return qobject_cast<ExplorerPage *>(m_app->home().currentPage()); }
    SettingsView *settings() const
    {
        auto *page = qobject_cast<SettingsPage *>(m_app->home().currentPage());
        return page ? page->view() : nullptr;
    }
    QModelIndex rowOf(qint64 id) const { return explorer()->model()->index(explorer()->model()->rowOfFile(id)); }
    qint64 statusOf(qint64 id) const { return rowOf(id).data(FolderListRole::status).toLongLong(); }

    void clickRow(qint64 id, FolderListRowPart part)
    {
        FolderListView *list = explorer()->listView();
        const QModelIndex index = rowOf(id);
        list->scrollTo(index);
        const QRect box = list->partRect(index, part);
        QVERIFY2(!box.isEmpty(), "the row offers no such button now");
        QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, box.center());
    }

private Q_SLOTS:
    void initTestCase()
    {
        if (ytDlpProgram().isEmpty() || ffmpegProgram().isEmpty())
            QSKIP("yt-dlp or ffmpeg is not installed");
        m_clip = makeTestFolder(QStringLiteral("clips")) + QStringLiteral("/clip.mp4");
        QString error;
        QVERIFY2(makeVideoClip(m_clip, 2, &error), qPrintable(error));
    }

    void init()
    {
        useFreshAppPaths();
        m_registry = std::make_unique<ServiceRegistry>();
        AppServices::start(*m_registry);
        // The local site stands in for YouTube.
        CookieSettings(*m_registry->get<StorageService>()).setSites({QStringLiteral("127.0.0.1")});
        m_server = std::make_unique<LocalMediaServer>();
        QVERIFY(m_server->start());
        m_window = std::make_unique<QMainWindow>();
        m_app = std::make_unique<LumoraApp>(*m_registry, m_window.get());
        setUpMainWindow(m_window.get());
        QVERIFY(QTest::qWaitForWindowExposed(m_window.get()));
        QVERIFY(explorer());
    }

    void cleanup()
    {
        if (m_registry) {
            auto stopping = m_registry->get<DownloadManager>()->shutdown();
            QTRY_VERIFY_WITH_TIMEOUT(stopping.isReady(), 30000);
        }
        m_app.reset();
        m_window.reset();
        m_server.reset();
        m_registry.reset();
    }

    void signInFailureToDone()
    {
        const QString media = QStringLiteral("/media/members.mp4");
        m_server->addFile(media, m_clip, QByteArrayLiteral("video/mp4"));
        m_server->requireCookie(media, kCookieName, kSecret, 401);
        m_server->addVideoPage(QStringLiteral("/watch/members"),
                               VideoPage{.title = QStringLiteral("Members meeting"), .durationSeconds = 2,
                                         .contentPath = media});

        // The link typed into the bar and Download pressed.
        QLineEdit *field = explorer()->downloadBar()->linkInputField()->lineEdit();
        field->setFocus();
        QTest::keyClicks(field, m_server->url(QStringLiteral("/watch/members")).toString());
        QTRY_VERIFY(!explorer()->downloadBar()->convertButton()->isBusy());
        QTest::mouseClick(explorer()->downloadBar()->convertButton(), Qt::LeftButton);
        QTRY_COMPARE(explorer()->model()->rowCount(), 1);
        const qint64 id = explorer()->model()->index(0).data(FolderListRole::id).toLongLong();
        QTRY_VERIFY_WITH_TIMEOUT(statusOf(id) == valueOf(DownloadStatus::failed), kDownloadTimeoutMs);

        // The row: the sign-in sentence, whole at the window's width, and its action.
        QVERIFY2(rowOf(id).data(FolderListRole::error).toString().contains(QLatin1String("HTTP Error 401")),
                 qPrintable(rowOf(id).data(FolderListRole::error).toString()));
        FolderListView *list = explorer()->listView();
        const QModelIndex row = rowOf(id);
        QVERIFY(row.data(Qt::AccessibleTextRole).toString().contains(l10n().failureSignInNeeded()));
        const auto layout = YdlFileItem::layout(
            list->visualRect(row), FolderListStyle::from(list->palette(), list->font(), FolderListStyle::Form::full, 1.0),
            FileRowData::from(row));
        QCOMPARE(layout.failureLines.join(QLatin1Char(' ')), l10n().failureSignInNeeded());
        const QRect action = list->partRect(row, FolderListRowPart::failureAction);
        QVERIFY(!action.isEmpty());
        QHelpEvent tip(QEvent::ToolTip, action.center(), list->viewport()->mapToGlobal(action.center()));
        QApplication::sendEvent(list->viewport(), &tip);
        QTRY_COMPARE(QToolTip::text(), l10n().actionSignIn());

        // "Sign in with a browser" opens the Setting page at its Sign-in card.
        clickRow(id, FolderListRowPart::failureAction);
        QTRY_VERIFY(settings());
        SettingsView *view = settings();
        QTRY_COMPARE(m_window->focusWidget(), view->signInCard()->importCookiesButton());

        // A cookies.txt picked in the card's file dialog.
        const QString exported = writeTestFile(QStringLiteral("exports"), QStringLiteral("cookies.txt"),
                                               CookieFixtures::cookiesTxt(QStringLiteral("127.0.0.1"), kCookieName, kSecret));
        QTest::mouseClick(view->signInCard()->importCookiesButton(), Qt::LeftButton);
        QFileDialog *dialog = view->signInCard()->cookiesDialog();
        QVERIFY(dialog);
        QTRY_VERIFY(dialog->isVisible());
        // In the folder it was exported to, its name typed and Enter pressed.
        dialog->setDirectory(QFileInfo(exported).absolutePath());
        auto *fileName = dialog->findChild<QLineEdit *>(QStringLiteral("fileNameEdit"));
        QVERIFY(fileName);
        QTest::keyClicks(fileName, QFileInfo(exported).fileName());
        QTest::keyClick(fileName, Qt::Key_Return);
        QTRY_COMPARE(view->signInCard()->signInStatusLabel()->text(), l10n().cookiesOfImportedFile());
        QCOMPARE(CookieSettings(*m_registry->get<StorageService>()).file(),
                 m_registry->get<CookieSignIn>()->importedPath());

        // Back to the downloads: the row now offers Retry, which runs it to Done.
        QTest::mouseClick(m_app->home().pane()->downloadButton(), Qt::LeftButton);
        QTRY_VERIFY(explorer());
        QTRY_COMPARE(rowOf(id).data(FolderListRole::failureAction).toInt(), int(FailureAction::retry));
        clickRow(id, FolderListRowPart::failureAction);
        QTRY_VERIFY_WITH_TIMEOUT(statusOf(id) == valueOf(DownloadStatus::successful), kDownloadTimeoutMs);
        const QString path = rowOf(id).data(FolderListRole::path).toString();
        QVERIFY2(QFileInfo(path).isFile() && QFileInfo(path).size() > 0, qPrintable(path));
        QVERIFY(rowOf(id).data(FolderListRole::fileExists).toBool());
        QCOMPARE(rowOf(id).data(FolderListRole::title).toString(), QStringLiteral("Members meeting"));
    }
};

LUMORA_WIDGET_TEST_MAIN(SignInWindowEndToEndTest)
#include "SignInWindowEndToEndTest.moc"
