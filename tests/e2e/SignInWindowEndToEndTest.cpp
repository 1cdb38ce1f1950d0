// SPDX-License-Identifier: GPL-3.0-or-later
#include "CookieFixtures.h"
#include "LocalMediaServer.h"
#include "MediaFixtures.h"
#include "WidgetTestMain.h"
#include "WindowSession.h"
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
#include "widgets/FailureTexts.h"
#include "widgets/FolderListDelegate.h"
#include "widgets/FolderListModel.h"
#include "widgets/FolderListView.h"
#include "widgets/YdlFileItem.h"
#include "window/LumoraApp.h"
#include "window/MyHomePage.h"
#include "window/NavigationPane.h"

#include <QFileDialog>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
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

    WindowSession m_session;
    std::unique_ptr<LocalMediaServer> m_server;
    QString m_clip;

    ExplorerPage *explorer() const { return m_session.explorer(); }
    SettingsView *settings() const
    {
        auto *page = qobject_cast<SettingsPage *>(m_session.app().home().currentPage());
        return page ? page->view() : nullptr;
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
        m_server = std::make_unique<LocalMediaServer>();
        QVERIFY(m_server->start());
        QVERIFY(m_session.open([](ServiceRegistry &services) {
            // The local site stands in for YouTube.
            CookieSettings(*services.get<StorageService>()).setSites({QStringLiteral("127.0.0.1")});
        }));
        QVERIFY(explorer());
    }

    void cleanup()
    {
        m_session.close();
        m_server.reset();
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
        QTRY_VERIFY_WITH_TIMEOUT(m_session.statusOf(id) == valueOf(DownloadStatus::failed),
                                 kDownloadTimeoutMs);

        // The row: the sign-in sentence, whole at the window's width, and its action.
        const QString error = m_session.rowOf(id).data(FolderListRole::error).toString();
        QVERIFY2(error.contains(QLatin1String("HTTP Error 401")), qPrintable(error));
        FolderListView *list = explorer()->listView();
        const QModelIndex row = m_session.rowOf(id);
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
        m_session.clickRow(id, FolderListRowPart::failureAction);
        QTRY_VERIFY(settings());
        SettingsView *view = settings();
        QTRY_COMPARE(m_session.window().focusWidget(), view->signInCard()->importCookiesButton());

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
        QCOMPARE(CookieSettings(*m_session.registry().get<StorageService>()).file(),
                 m_session.registry().get<CookieSignIn>()->importedPath());

        // Back to the downloads: the row now offers Retry, which runs it to Done.
        QTest::mouseClick(m_session.app().home().pane()->downloadButton(), Qt::LeftButton);
        QTRY_VERIFY(explorer());
        QTRY_COMPARE(m_session.rowOf(id).data(FolderListRole::failureAction).toInt(),
                     int(FailureAction::retry));
        m_session.clickRow(id, FolderListRowPart::failureAction);
        QTRY_VERIFY_WITH_TIMEOUT(m_session.statusOf(id) == valueOf(DownloadStatus::successful),
                                 kDownloadTimeoutMs);
        const QString path = m_session.rowOf(id).data(FolderListRole::path).toString();
        QVERIFY2(QFileInfo(path).isFile() && QFileInfo(path).size() > 0, qPrintable(path));
        QVERIFY(m_session.rowOf(id).data(FolderListRole::fileExists).toBool());
        QCOMPARE(m_session.rowOf(id).data(FolderListRole::title).toString(),
                 QStringLiteral("Members meeting"));
    }
};

LUMORA_WIDGET_TEST_MAIN(SignInWindowEndToEndTest)
#include "SignInWindowEndToEndTest.moc"
