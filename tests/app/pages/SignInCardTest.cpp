// SPDX-License-Identifier: GPL-3.0-or-later
#include "WidgetTestMain.h"

#include "CookieFixtures.h"
#include "LocalMediaServer.h"
#include "MediaFixtures.h"
#include "base/Localization.h"
#include "base/Router.h"
#include "cookies/CookieSettings.h"
#include "cookies/CookieSignIn.h"
#include "data/StorageService.h"
#include "pages/SettingsPage.h"
#include "pages/SettingsView.h"
#include "pages/SignInCard.h"
#include "registry/ServiceRegistry.h"
#include "update/ToolSettings.h"
#include "window/AppServices.h"
#include "window/LumoraApp.h"
#include "window/MyHomePage.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QMainWindow>
#include <QPushButton>
#include <QScrollArea>
#include <QSignalSpy>

// The Setting page's sign-in card, driven as a person does: a profile found on this machine,
// a cookies.txt picked, Forget, and Check against a local site that wants a session.
namespace {
// The cookie value written into the good cookies.txt files; checkAgainstALocalSite also makes the
// local server require it for the members page, so only a file carrying it passes the check there.
const QByteArray kSecret = "card-secret-91";
// How long another program's change may take to be seen; it is seen at once unless the machine
// is very busy.
constexpr int kSeenMs = 240000;

// Returns what writeTestFile gives back for name in the "exports" test folder, and that path is
// what the card is handed to import.
QString writeFile(const QString &name, const QByteArray &content)
{
    return writeTestFile(QStringLiteral("exports"), name, content);
}
} // namespace

// Each case gets a fresh registry, window and app through init and loses them in cleanup, so no
// setting, browser profile or imported file carries over from one case to the next.
class SignInCardTest : public QObject
{
    Q_OBJECT

    std::unique_ptr<ServiceRegistry> m_registry;
    std::unique_ptr<QMainWindow> m_window;
    // Created lazily by openSettings rather than in init, so a case can put browser profiles on
    // disk before the app and its settings page exist.
    std::unique_ptr<LumoraApp> m_app;

    // Both return references into the registry filled by AppServices::start in init.
    StorageService &storage() { return *m_registry->get<StorageService>(); }
    CookieSignIn &signIn() { return *m_registry->get<CookieSignIn>(); }

    // Builds the app on first use from the registry and the window, routes to the settings path
    // and returns the shown page's view, or null when the current page is not a SettingsPage;
    // calling it again after routing elsewhere reopens the page.
    SettingsView *openSettings()
    {
        if (!m_app) {
            m_app = std::make_unique<LumoraApp>(*m_registry, m_window.get());
            // Inside the check, so the window is set up once per case however often the page is
            // reopened.
            setUpMainWindow(m_window.get());
        }
        m_app->router().replace(QStringLiteral("/ydl/settings"));
        auto *page = qobject_cast<SettingsPage *>(m_app->home().currentPage());
        return page ? page->view() : nullptr;
    }

private Q_SLOTS:
    void init()
    {
        // No browser profile from an earlier case.
        QDir(QDir::homePath() + QStringLiteral("/.mozilla")).removeRecursively();
        // Flatpak Firefox profiles sit under this folder, as the newer.default path in
        // aProfileFoundIsChosen shows.
        QDir(QDir::homePath() + QStringLiteral("/.var")).removeRecursively();
        // Called before the services start, so they open their files in the fresh paths.
        useFreshAppPaths();
        m_registry = std::make_unique<ServiceRegistry>();
        AppServices::start(*m_registry);
        m_window = std::make_unique<QMainWindow>();
    }

    void cleanup()
    {
        // The app is built on the registry and the window, so it goes first, and the registry,
        // which the other two borrow from, goes last.
        m_app.reset();
        m_window.reset();
        m_registry.reset();
    }

    // With no profile on disk the box holds a single placeholder entry, and every control that
    // needs a profile or a stored choice is disabled.
    void noProfileFoundSaysSo()
    {
        SettingsView *view = openSettings();
        QVERIFY(view);
        QCOMPARE(view->signInCard()->profileBox()->count(), 1);
        QCOMPARE(view->signInCard()->profileBox()->currentText(), l10n().noBrowserProfileFound());
        QVERIFY(!view->signInCard()->profileBox()->isEnabled());
        QVERIFY(!view->signInCard()->useProfileButton()->isEnabled());
        QCOMPARE(view->signInCard()->signInStatusLabel()->text(), l10n().cookiesNotUsed());
        QVERIFY(!view->signInCard()->forgetCookiesButton()->isEnabled());
        QVERIFY(!view->signInCard()->checkCookiesButton()->isEnabled());
    }

    void aProfileFoundIsChosen()
    {
        const QString older = QDir::homePath() + QStringLiteral("/.mozilla/firefox/older.default");
        const QString newer = QDir::homePath() + QStringLiteral("/.var/app/org.mozilla.firefox/.mozilla/firefox/newer.default");
        QVERIFY(CookieFixtures::makeFirefoxProfile(older, QStringLiteral("127.0.0.1"), "a", "b"));
        QFile database(older + QStringLiteral("/cookies.sqlite"));
        QVERIFY(database.open(QIODevice::ReadWrite));
        // Dating the older database a day back makes the Flatpak profile item 0, so index 1 is
        // older.default.
        QVERIFY(database.setFileTime(QDateTime::currentDateTime().addDays(-1), QFileDevice::FileModificationTime));
        database.close();
        QVERIFY(CookieFixtures::makeFirefoxProfile(newer, QStringLiteral("127.0.0.1"), "a", "b"));
        SettingsView *view = openSettings();
        QCOMPARE(view->signInCard()->profileBox()->count(), 2);
        QCOMPARE(view->signInCard()->profileBox()->itemText(0), QStringLiteral("Firefox: newer.default (Flatpak)"));
        QCOMPARE(view->signInCard()->profileBox()->accessibleName(), l10n().browserProfile());

        // Picking the second entry and pressing Use stores "firefox:" followed by that profile's
        // folder.
        view->signInCard()->profileBox()->setCurrentIndex(1);
        QTest::mouseClick(view->signInCard()->useProfileButton(), Qt::LeftButton);

        QCOMPARE(CookieSettings(storage()).fromBrowser(), QStringLiteral("firefox:") + older);
        QCOMPARE(view->signInCard()->signInStatusLabel()->text(), l10n().cookiesOfProfile().arg(QStringLiteral("Firefox: older.default")));
        QCOMPARE(view->signInCard()->signInStatusLabel()->accessibleName(), view->signInCard()->signInStatusLabel()->text());
        QVERIFY(view->signInCard()->forgetCookiesButton()->isEnabled());

        // The page opened again shows the profile in use.
        m_app->router().replace(QStringLiteral("/ydl/download"));
        // After leaving for the download page, the reopened card must select the stored profile
        // rather than fall back to index 0.
        view = openSettings();
        QCOMPARE(view->signInCard()->profileBox()->currentIndex(), 1);
    }

    void aProfileGoneMeanwhileChangesNothing()
    {
        const QString profile = QDir::homePath() + QStringLiteral("/.mozilla/firefox/brief.default");
        QVERIFY(CookieFixtures::makeFirefoxProfile(profile, QStringLiteral("127.0.0.1"), "a", "b"));
        SettingsView *view = openSettings();
        // The profile goes after the page listed it, so Use acts on a stale entry: the card
        // reports it, stores nothing and disables the box as when nothing is found.
        QVERIFY(QDir(profile).removeRecursively());
        QTest::mouseClick(view->signInCard()->useProfileButton(), Qt::LeftButton);
        QCOMPARE(view->signInCard()->signInStatusLabel()->text(), l10n().profileNotThere());
        QVERIFY(CookieSettings(storage()).fromBrowser().isEmpty());
        QVERIFY(!view->signInCard()->profileBox()->isEnabled());
    }

    void importAndForget()
    {
        SettingsView *view = openSettings();
        QTest::mouseClick(view->signInCard()->importCookiesButton(), Qt::LeftButton);
        QFileDialog *dialog = view->signInCard()->cookiesDialog();
        QVERIFY(dialog);
        QVERIFY(dialog->isVisible());
        // A malformed file: the card says which line, nothing changes.
        Q_EMIT dialog->fileSelected(writeFile(QStringLiteral("bad.txt"), "# Netscape HTTP Cookie File\nexample.org\tFALSE\t/\n"));
        // The file comes through the dialog's fileSelected signal, as a pick would, and the dialog
        // is closed before the label is read.
        dialog->close();
        QCOMPARE(view->signInCard()->signInStatusLabel()->text(), l10n().badCookieLine().arg(2));
        QVERIFY(!signIn().choice().isSet());
        // A refused file leaves no copy at importedPath.
        QVERIFY(!QFile::exists(signIn().importedPath()));

        // JSON text is refused as not a cookies file, and a path in an empty folder as unreadable.
        view->signInCard()->importCookiesFile(writeFile(QStringLiteral("json.txt"), "[{\"name\": \"SID\"}]"));
        QCOMPARE(view->signInCard()->signInStatusLabel()->text(), l10n().notACookiesFile());
        view->signInCard()->importCookiesFile(makeTestFolder(QStringLiteral("none")) + QStringLiteral("/missing.txt"));
        QCOMPARE(view->signInCard()->signInStatusLabel()->text(), l10n().fileCannotBeRead());

        view->signInCard()->importCookiesFile(writeFile(QStringLiteral("good.txt"), CookieFixtures::cookiesTxt(QStringLiteral("127.0.0.1"), "s", kSecret)));
        QCOMPARE(view->signInCard()->signInStatusLabel()->text(), l10n().cookiesOfImportedFile());
        // The stored file is the card's own copy at importedPath, not good.txt in the exports
        // folder.
        QCOMPARE(CookieSettings(storage()).file(), signIn().importedPath());
        QVERIFY(view->signInCard()->checkCookiesButton()->isEnabled());

        // Forget deletes that copy and clears the choice, which also disables Check again.
        QTest::mouseClick(view->signInCard()->forgetCookiesButton(), Qt::LeftButton);
        QVERIFY(!QFile::exists(signIn().importedPath()));
        QVERIFY(!signIn().choice().isSet());
        QCOMPARE(view->signInCard()->signInStatusLabel()->text(), l10n().cookiesNotUsed());
    }

    void followsWhatAnotherProgramChanges()
    {
        SettingsView *view = openSettings();
        SignInCard *card = view->signInCard();
        QVERIFY(!card->checkCookiesButton()->isEnabled());
        // `lumora` beside the window: its own settings on the same files.
        StorageService other(QFileInfo(storage().filePath()).absolutePath());
        other.init();
        // Its CookieSignIn keeps imports in the same folder as the app's, so both work on one
        // imported file.
        CookieSignIn lumora(other, QFileInfo(signIn().importedPath()).absolutePath());

        lumora.importFile(writeFile(QStringLiteral("good.txt"), CookieFixtures::cookiesTxt(QStringLiteral("127.0.0.1"), "s", kSecret)));
        // The card can learn of this import only through the shared files, so the wait uses
        // kSeenMs instead of the default timeout.
        QTRY_COMPARE_WITH_TIMEOUT(card->signInStatusLabel()->text(), l10n().cookiesOfImportedFile(), kSeenMs);
        QVERIFY(card->checkCookiesButton()->isEnabled());
        QVERIFY(card->forgetCookiesButton()->isEnabled());

        CookieSettings(other).setSites({QStringLiteral("example.org")});
        // flush writes the sites change out for the window's storage to read.
        other.flush();
        QTRY_COMPARE_WITH_TIMEOUT(card->sitesField()->text(), QStringLiteral("example.org"), kSeenMs);

        lumora.forget();
        QTRY_COMPARE_WITH_TIMEOUT(card->signInStatusLabel()->text(), l10n().cookiesNotUsed(), kSeenMs);
        QVERIFY(!card->checkCookiesButton()->isEnabled());
        QVERIFY(!card->forgetCookiesButton()->isEnabled());

        ToolSettings(other).setYtdlpChannel(YtDlpChannel::nightly);
        other.flush();
        QTRY_VERIFY_WITH_TIMEOUT(view->ytdlpNightlyBox()->isChecked(), kSeenMs);
        // Shown, not acted on: the window starts no channel change of its own.
        QCOMPARE(ToolSettings(storage()).ytdlpChannel(), YtDlpChannel::nightly);
    }

    void sitesAreTypedIn()
    {
        SettingsView *view = openSettings();
        QLineEdit *field = view->signInCard()->sitesField();
        QCOMPARE(field->accessibleName(), l10n().sitesForCookies());
        // The default sites are shown joined by a comma and a space.
        QCOMPARE(field->text(), CookieSettings::defaultSites().join(QStringLiteral(", ")));

        // A wrong name changes nothing and says which.
        field->setFocus();
        field->selectAll();
        // selectAll first, so the typed text replaces the whole field.
        QTest::keyClicks(field, QStringLiteral("example.org, bad/path"));
        QTest::keyClick(field, Qt::Key_Return);
        // The label names the entry that is not a site, and the stored list stays at the defaults.
        QCOMPARE(view->signInCard()->signInStatusLabel()->text(), l10n().notASiteName().arg(QStringLiteral("bad/path")));
        QCOMPARE(CookieSettings(storage()).sites(), CookieSettings::defaultSites());

        field->selectAll();
        // Mixed case, a full link, a space instead of a comma and a duplicate: stored lowercased,
        // reduced to the host, in first-seen order with the repeat dropped, so the field is
        // rewritten to "example.org, vimeo.com".
        QTest::keyClicks(field, QStringLiteral("Example.org https://vimeo.com/123, example.org"));
        QTest::keyClick(field, Qt::Key_Return);
        QCOMPARE(CookieSettings(storage()).sites(), (QStringList{QStringLiteral("example.org"), QStringLiteral("vimeo.com")}));
        QCOMPARE(field->text(), QStringLiteral("example.org, vimeo.com"));
        // The hint label, found by its object name, mentions the newly added site.
        QVERIFY(view->signInCard()->findChild<QLabel *>(QStringLiteral("SignInHint"))->text().contains(QLatin1String("vimeo.com")));
    }

    void checkAgainstALocalSite()
    {
        // Without a yt-dlp program the check cannot run, so the case is skipped.
        if (ytDlpProgram().isEmpty())
            QSKIP("yt-dlp is not installed");
        LocalMediaServer server;
        QVERIFY(server.start());
        server.addBytes(QStringLiteral("/media/clip.mp4"), QByteArray(4096, 'x'), QByteArrayLiteral("video/mp4"));
        server.addVideoPage(QStringLiteral("/watch/members"),
                            VideoPage{.title = QStringLiteral("Members"), .durationSeconds = 2, .contentPath = QStringLiteral("/media/clip.mp4")});
        // The members page serves the video only to a request carrying cookie "session" with
        // kSecret.
        server.requireCookie(QStringLiteral("/watch/members"), "session", kSecret);
        CookieSettings(storage()).setSites({QStringLiteral("127.0.0.1")});
        const QString link = server.url(QStringLiteral("/watch/members")).toString();

        SettingsView *view = openSettings();
        QSignalSpy checked(view->signInCard(), &SignInCard::cookiesChecked);
        // Without a link and no known one for the site: the card asks for one.
        view->signInCard()->importCookiesFile(writeFile(QStringLiteral("good.txt"), CookieFixtures::cookiesTxt(QStringLiteral("127.0.0.1"), "session", kSecret)));
        QTest::mouseClick(view->signInCard()->checkCookiesButton(), Qt::LeftButton);
        QTRY_COMPARE(checked.count(), 1);
        QCOMPARE(view->signInCard()->signInStatusLabel()->text(), l10n().giveLinkToCheck().arg(QStringLiteral("127.0.0.1")));

        view->signInCard()->checkLinkField()->setText(link);
        // Return in the link field starts the check; the button stays disabled while it runs,
        // which may take up to 60 s here.
        QTest::keyClick(view->signInCard()->checkLinkField(), Qt::Key_Return);
        QCOMPARE(view->signInCard()->signInStatusLabel()->text(), l10n().checkingCookies());
        QVERIFY(!view->signInCard()->checkCookiesButton()->isEnabled());
        QTRY_COMPARE_WITH_TIMEOUT(checked.count(), 2, 60000);
        QCOMPARE(view->signInCard()->signInStatusLabel()->text(), l10n().cookiesWork());
        QVERIFY(view->signInCard()->checkCookiesButton()->isEnabled());

        // Right cookie name, wrong value: the check reuses the link already in the field and
        // reports signed out.
        view->signInCard()->importCookiesFile(writeFile(QStringLiteral("stale.txt"), CookieFixtures::cookiesTxt(QStringLiteral("127.0.0.1"), "session", "stale")));
        QTest::mouseClick(view->signInCard()->checkCookiesButton(), Qt::LeftButton);
        QTRY_COMPARE_WITH_TIMEOUT(checked.count(), 3, 60000);
        QCOMPARE(view->signInCard()->signInStatusLabel()->text(), l10n().cookiesSignedOut());
    }

    void showSignInCardBringsItIntoViewWithTheFocus()
    {
        // A small window, so the card need not be in view before showSignInCard scrolls it there.
        m_window->resize(900, 500);
        SettingsView *view = openSettings();
        m_window->show();
        QVERIFY(QTest::qWaitForWindowExposed(m_window.get()));
        view->showSignInCard();
        // No profile is found here: the focus goes to the import button.
        QTRY_COMPARE(m_window->focusWidget(), view->signInCard()->importCookiesButton());
        QScrollArea *scroll = nullptr;
        // Walks up from the view to the nearest enclosing QScrollArea.
        for (QWidget *ancestor = view->parentWidget(); ancestor && !scroll; ancestor = ancestor->parentWidget())
            scroll = qobject_cast<QScrollArea *>(ancestor);
        QVERIFY(scroll);
        // The card's rectangle in viewport coordinates must overlap the visible viewport.
        const QRect card(view->signInCard()->mapTo(scroll->viewport(), QPoint(0, 0)), view->signInCard()->size());
        QVERIFY(scroll->viewport()->rect().intersects(card));
        // Every control of the card is reached with the keyboard and has a name.
        for (QWidget *control : std::initializer_list<QWidget *>{view->signInCard()->profileBox(), view->signInCard()->useProfileButton(), view->signInCard()->importCookiesButton(),
                                                                 view->signInCard()->forgetCookiesButton(), view->signInCard()->checkLinkField(), view->signInCard()->checkCookiesButton()}) {
            QVERIFY(!control->accessibleName().isEmpty());
            // focusPolicy is a flag set; StrongFocus and WheelFocus include TabFocus too.
            QVERIFY(control->focusPolicy() & Qt::TabFocus);
        }
    }
};

LUMORA_WIDGET_TEST_MAIN(SignInCardTest)
#include "SignInCardTest.moc"
