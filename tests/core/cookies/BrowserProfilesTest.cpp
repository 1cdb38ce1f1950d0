// SPDX-License-Identifier: GPL-3.0-or-later
#include "TestEnvironment.h"
#include "cookies/BrowserProfiles.h"
#include "cookies/CookieSettings.h"
#include "cookies/CookieSignIn.h"
#include "data/StorageService.h"

#include <QDateTime>
#include <QDir>
#include <QFile>

// Profiles are found where yt-dlp looks (and in the Flatpak and Snap folders), by a folder
// that holds a cookie database; a profile that is not there is refused and changes nothing.
namespace {
// Writes a one-byte file and sets its modification time, creating any missing parent folders
// first; the find tests order profiles by these times, and any write failure aborts the whole run
// through qFatal.
void touch(const QString &path, const QDateTime &when = QDateTime::currentDateTime())
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        qFatal("cannot write %s", qPrintable(path));
    file.write("x");
    file.flush(); // before the time is set, or closing sets it again
    file.setFileTime(when, QFileDevice::FileModificationTime);
}

// Writes the exact bytes given, again creating parent folders; a short write counts as a failure.
// The tests use it for the files that give profiles their names, such as profiles.ini and Local
// State.
void write(const QString &path, const QByteArray &content)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(content) != content.size())
        qFatal("cannot write %s", qPrintable(path));
}

// Keeps the order of the list, so comparing the labels also checks the order that find returned.
QStringList labels(const QList<BrowserProfile> &profiles)
{
    QStringList list;
    for (const BrowserProfile &profile : profiles)
        list.append(profile.label());
    return list;
}
} // namespace

class BrowserProfilesTest : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    // Qt Test runs this before every test function, so each test gets its own home folder, with
    // the config folder inside it.
    void init()
    {
        m_home = makeTestFolder(QStringLiteral("home"));
        m_config = m_home + QStringLiteral("/.config");
    }

    void findsEachBrowserInItsFolders()
    {
        // Each cookie database gets a different age, from 5 to 90 seconds old. Chromium's Profile
        // 1 is the newest and Opera the oldest, so the expected list below follows these offsets.
        const QDateTime now = QDateTime::currentDateTime();
        // Firefox: its own folder with profiles.ini, the Flatpak and the Snap one.
        write(m_home + QStringLiteral("/.mozilla/firefox/profiles.ini"),
              "[Profile0]\nName=default-release\nIsRelative=1\nPath=abcd.default-release\n");
        touch(m_home + QStringLiteral("/.mozilla/firefox/abcd.default-release/cookies.sqlite"), now.addSecs(-10));
        // A profile folder with no cookies.sqlite, which must not appear in the expected list.
        QDir().mkpath(m_home + QStringLiteral("/.mozilla/firefox/no-cookies.profile"));
        touch(m_home + QStringLiteral("/.var/app/org.mozilla.firefox/.mozilla/firefox/x1.default/cookies.sqlite"), now.addSecs(-20));
        touch(m_home + QStringLiteral("/snap/firefox/common/.mozilla/firefox/s1.default/cookies.sqlite"), now.addSecs(-30));
        // Chromium with its profile names, Chrome in Flatpak, Brave, Edge, Vivaldi, Opera.
        write(m_config + QStringLiteral("/chromium/Local State"),
              R"({"profile": {"info_cache": {"Profile 1": {"name": "Work"}}}})");
        touch(m_config + QStringLiteral("/chromium/Default/Cookies"), now.addSecs(-40));
        // In this profile the cookie database is in a Network subfolder, and it must still be
        // found.
        touch(m_config + QStringLiteral("/chromium/Profile 1/Network/Cookies"), now.addSecs(-5));
        touch(m_home + QStringLiteral("/.var/app/com.google.Chrome/config/google-chrome/Default/Cookies"), now.addSecs(-50));
        touch(m_config + QStringLiteral("/BraveSoftware/Brave-Browser/Default/Cookies"), now.addSecs(-60));
        touch(m_config + QStringLiteral("/microsoft-edge/Default/Cookies"), now.addSecs(-70));
        touch(m_home + QStringLiteral("/snap/chromium/common/chromium/Default/Cookies"), now.addSecs(-75));
        touch(m_config + QStringLiteral("/vivaldi/Default/Cookies"), now.addSecs(-80));
        // Opera keeps Cookies directly in its config folder, so the folder's own name, opera,
        // becomes the label.
        touch(m_config + QStringLiteral("/opera/Cookies"), now.addSecs(-90));

        const QList<BrowserProfile> profiles = BrowserProfiles::find(m_home, m_config);

        // Most recently used first.
        QCOMPARE(labels(profiles),
                 (QStringList{QStringLiteral("Chromium: Work"), QStringLiteral("Firefox: default-release"),
                              QStringLiteral("Firefox: x1.default (Flatpak)"), QStringLiteral("Firefox: s1.default (Snap)"),
                              QStringLiteral("Chromium: Default"), QStringLiteral("Google Chrome: Default (Flatpak)"),
                              QStringLiteral("Brave: Default"), QStringLiteral("Microsoft Edge: Default"),
                              QStringLiteral("Chromium: Default (Snap)"), QStringLiteral("Vivaldi: Default"),
                              QStringLiteral("Opera: opera")}));
        // yt-dlp is given the profile's folder, which it reads wherever it is.
        QCOMPARE(profiles.at(0).specification(), QStringLiteral("chromium:") + m_config + QStringLiteral("/chromium/Profile 1"));
        // The sixth profile (index 5) is the Flatpak Chrome one, at 50 seconds old. Its label says
        // Google Chrome, but the specification uses the name chrome.
        QCOMPARE(profiles.at(5).specification(),
                 QStringLiteral("chrome:") + m_home + QStringLiteral("/.var/app/com.google.Chrome/config/google-chrome/Default"));
    }

    void anEmptyHomeHasNoProfiles()
    {
        // The test writes no files, so neither browser folders nor cookie databases exist.
        QVERIFY(BrowserProfiles::find(m_home, m_config).isEmpty());
    }

    void resolvesWhatAPersonTypes_data()
    {
        QTest::addColumn<QString>("specification");
        // Each row gives what is typed and the folder it must resolve to. Row by row, new.default
        // is the newest, old.default is named "Old one" in profiles.ini, and portable/profile lies
        // outside every browser folder.
        QTest::addColumn<QString>("folder"); // relative to home; empty: none
        // new.default is touched now and old.default 100 seconds earlier, so a bare browser name
        // picks new.default.
        QTest::newRow("browser only: the one used last") << QStringLiteral("firefox") << QStringLiteral(".mozilla/firefox/new.default");
        QTest::newRow("upper case, spaces") << QStringLiteral(" Firefox ") << QStringLiteral(".mozilla/firefox/new.default");
        QTest::newRow("folder name") << QStringLiteral("firefox:old.default") << QStringLiteral(".mozilla/firefox/old.default");
        QTest::newRow("profile name") << QStringLiteral("firefox:Old one") << QStringLiteral(".mozilla/firefox/old.default");
        QTest::newRow("path") << QStringLiteral("firefox:HOME/.mozilla/firefox/old.default") << QStringLiteral(".mozilla/firefox/old.default");
        // A typed path is accepted even outside the folders that find searches, as long as it
        // holds a cookie database.
        QTest::newRow("path elsewhere") << QStringLiteral("firefox:HOME/portable/profile") << QStringLiteral("portable/profile");
        QTest::newRow("unknown profile") << QStringLiteral("firefox:nobody") << QString();
        // portable holds only the profile subfolder, not a cookie database itself, so it is
        // refused.
        QTest::newRow("path without cookies") << QStringLiteral("firefox:HOME/portable") << QString();
        // Only Firefox files are written, so chrome is known but has no profile here.
        QTest::newRow("browser without profiles") << QStringLiteral("chrome") << QString();
        QTest::newRow("unknown browser") << QStringLiteral("netscape") << QString();
        QTest::newRow("safari is not on this system") << QStringLiteral("safari") << QString();
    }

    void resolvesWhatAPersonTypes()
    {
        QFETCH(QString, specification);
        QFETCH(QString, folder);
        const QDateTime now = QDateTime::currentDateTime();
        write(m_home + QStringLiteral("/.mozilla/firefox/profiles.ini"), "[Profile1]\nName=Old one\nPath=old.default\n");
        touch(m_home + QStringLiteral("/.mozilla/firefox/old.default/cookies.sqlite"), now.addSecs(-100));
        touch(m_home + QStringLiteral("/.mozilla/firefox/new.default/cookies.sqlite"), now);
        touch(m_home + QStringLiteral("/portable/profile/cookies.sqlite"), now);
        // The home folder is only known at run time, so the rows use HOME as a placeholder.
        specification.replace(QStringLiteral("HOME"), m_home);

        const std::optional<BrowserProfile> profile =
            BrowserProfiles::resolve(specification, BrowserProfiles::find(m_home, m_config));

        if (folder.isEmpty()) {
            QVERIFY(!profile);
            return;
        }
        QVERIFY(profile);
        // The result is an absolute path: home, a slash, then the row's folder.
        QCOMPARE(profile->path, m_home + QLatin1Char('/') + folder);
        QCOMPARE(profile->browser, QStringLiteral("firefox"));
    }

    // A stored choice is set first. Then three bad choices are tried: an unknown Firefox profile,
    // an unknown browser, and chromium, which has no profile written. Each must throw, and the
    // stored choice must stay.
    void aProfileThatIsNotThereChangesNothing()
    {
        // The user's own folders: HOME points into the test's root.
        StorageService storage(makeTestFolder(QStringLiteral("settings")));
        storage.init();
        CookieSettings(storage).setFromBrowser(QStringLiteral("firefox:/somewhere/kept"));
        CookieSignIn signIn(storage, makeTestFolder(QStringLiteral("library")));
        for (const QString &wanted : {QStringLiteral("firefox:nobody"), QStringLiteral("lynx"), QStringLiteral("chromium")}) {
            try {
                signIn.useBrowser(wanted);
                // Reached only if useBrowser returned instead of throwing.
                QFAIL(qPrintable(wanted + QStringLiteral(" was accepted")));
            } catch (const SignInError &error) {
                // Either kind is accepted, since the three inputs fail for different reasons.
                QVERIFY(error.kind() == SignInError::Kind::profileNotFound || error.kind() == SignInError::Kind::unknownBrowser);
            }
        }
        // A fresh CookieSettings reads the value back from the same storage.
        QCOMPARE(CookieSettings(storage).fromBrowser(), QStringLiteral("firefox:/somewhere/kept"));
    }

private:
    // Set anew by init before each test.
    QString m_home;
    QString m_config;
};

LUMORA_TEST_MAIN(BrowserProfilesTest)
#include "BrowserProfilesTest.moc"
