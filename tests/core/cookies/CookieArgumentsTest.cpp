// SPDX-License-Identifier: GPL-3.0-or-later
#include "TestEnvironment.h"
#include "cookies/CookieSettings.h"
#include "data/StorageService.h"
#include "model/CookieChoice.h"
#include "shell/CommandLine.h"
#include "shell/DownloadCommands.h"
#include "shell/PlaylistFetcher.h"

#include <QFileInfo>

// Cookies reach yt-dlp only for the links of the sites they are for, and only as a file's
// path or a browser's name, in every command that fetches: metadata, media and playlists.
namespace {
// Only compared as text; the file is never created.
const QString kFile = QStringLiteral("/library/lumora_library/cookies.txt");

CookieChoice fileChoice(const QStringList &sites)
{
    // Sets the file as the only source: fromBrowser is empty.
    return CookieChoice{.fromBrowser = {}, .file = kFile, .sites = sites};
}

DownloadJob jobFor(const QString &url, const CookieChoice &cookies)
{
    // The id, work folder and tool paths are fixed values that the commands only pass along; the
    // cookies travel inside the tool paths.
    DownloadJob job;
    job.id = 3;
    job.url = url;
    job.workFolder = QStringLiteral("/media/.lumora-work-3-ab");
    job.tools = ToolPaths{.ytDlp = QStringLiteral("/opt/yt-dlp"), .ffmpeg = QStringLiteral("/opt/ffmpeg"), .cookies = cookies};
    return job;
}

QStringList words(const QString &arguments)
{
    // A program name is put in front so split sees a whole command line, then that first word is
    // dropped again.
    return CommandLine::split(QStringLiteral("tool") + arguments).mid(1);
}

bool hasCookies(const QStringList &words)
{
    // Either flag counts, so the check covers both the file source and the browser source.
    return words.contains(QStringLiteral("--cookies")) || words.contains(QStringLiteral("--cookies-from-browser"));
}
} // namespace

class CookieArgumentsTest : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void onlyTheNamedSites_data()
    {
        QTest::addColumn<QStringList>("sites");
        QTest::addColumn<QString>("link");
        QTest::addColumn<bool>("covered");
        const QStringList youtube = CookieSettings::defaultSites();
        QTest::newRow("youtube watch") << youtube << QStringLiteral("https://www.youtube.com/watch?v=abc") << true;
        QTest::newRow("youtube music") << youtube << QStringLiteral("https://music.youtube.com/watch?v=abc") << true;
        QTest::newRow("short link") << youtube << QStringLiteral("https://youtu.be/abc") << true;
        QTest::newRow("upper-case host") << youtube << QStringLiteral("https://WWW.YouTube.com/watch?v=abc") << true;
        // A site also covers hosts below it.
        QTest::newRow("below a site") << QStringList{QStringLiteral("example.org")} << QStringLiteral("https://media.example.org/v") << true;
        QTest::newRow("another site") << youtube << QStringLiteral("https://www.facebook.com/watch?v=1") << false;
        // Matching is on whole host labels, so a host that only ends with the same letters does
        // not match.
        QTest::newRow("a name that only ends alike") << youtube << QStringLiteral("https://notyoutube.com/watch?v=1") << false;
        // Only the link's host counts; a site name in the path, the query or the user-name part
        // does not.
        QTest::newRow("site in the path") << youtube << QStringLiteral("https://evil.example/www.youtube.com/watch") << false;
        QTest::newRow("site in the query") << youtube << QStringLiteral("https://evil.example/?u=youtube.com") << false;
        QTest::newRow("site as user name") << youtube << QStringLiteral("https://youtube.com@evil.example/watch") << false;
        // A scheme other than a web one gives no cookies, even for a listed host.
        QTest::newRow("not a web link") << youtube << QStringLiteral("ftp://www.youtube.com/x") << false;
        // An IP address is a valid site, and the port does not affect the match.
        QTest::newRow("local test site") << QStringList{QStringLiteral("127.0.0.1")} << QStringLiteral("http://127.0.0.1:8080/page") << true;
        // With an empty site list, no link is covered.
        QTest::newRow("no sites") << QStringList() << QStringLiteral("https://www.youtube.com/watch?v=abc") << false;
    }

    void onlyTheNamedSites()
    {
        QFETCH(QStringList, sites);
        QFETCH(QString, link);
        QFETCH(bool, covered);
        const CookieChoice cookies = fileChoice(sites);
        QCOMPARE(cookies.coversLink(link), covered);
        const QStringList expected = covered ? QStringList{QStringLiteral("--cookies"), kFile} : QStringList();
        // When covered, the arguments are exactly the flag and the file's path; otherwise they are
        // empty.
        QCOMPARE(cookies.argumentsFor(link), expected);

        // Every yt-dlp command of a download, and the playlist query.
        const DownloadJob job = jobFor(link, cookies);
        for (const QStringList &command : {words(DownloadCommands::info(job)), words(DownloadCommands::download(job))}) {
            QCOMPARE(hasCookies(command), covered);
            if (covered)
                QCOMPARE(command.at(command.indexOf(QStringLiteral("--cookies")) + 1), kFile);
        }
        // buildCommandPlaylist returns a whole command line with the program in it, so it is split
        // directly.
        QCOMPARE(hasCookies(CommandLine::split(
                     PlaylistFetcher::buildCommandPlaylist(QStringLiteral("/opt/yt-dlp"), link, QStringLiteral("/tmp/p.json"), 1, {}, cookies))),
                 covered);
        // The cutting step is ffmpeg's: never any cookies.
        QVERIFY(!hasCookies(words(DownloadCommands::formatAndCut(job, TimeWindow{}, 10))));
    }

    void aBrowserIsGivenByItsName_data()
    {
        // What the user chose, and the exact argument that yt-dlp must receive for it.
        QTest::addColumn<QString>("chosen");
        QTest::addColumn<QString>("given");
        QTest::newRow("firefox folder") << QStringLiteral("firefox:/home/me/.mozilla/firefox/a b.default")
                                        << QStringLiteral("firefox:/home/me/.mozilla/firefox/a b.default");
        // yt-dlp finds a Firefox folder by a pattern: its brackets, stars and question marks
        // stand for themselves only in brackets.
        QTest::newRow("firefox folder with pattern signs")
            << QStringLiteral("firefox:/home/me/.mozilla/firefox/x.[work] *new?")
            << QStringLiteral("firefox:/home/me/.mozilla/firefox/x.[[]work] [*]new[?]");
        // A Firefox profile name is escaped in the same way as a folder.
        QTest::newRow("firefox by profile name") << QStringLiteral("firefox:[work]") << QStringLiteral("firefox:[[]work]");
        // Chromium values are passed as they are, brackets included.
        QTest::newRow("chromium folder") << QStringLiteral("chromium:/home/me/.config/chromium/[a]")
                                         << QStringLiteral("chromium:/home/me/.config/chromium/[a]");
        // A browser name alone is passed unchanged.
        QTest::newRow("browser alone") << QStringLiteral("brave") << QStringLiteral("brave");
    }

    void aBrowserIsGivenByItsName()
    {
        QFETCH(QString, chosen);
        QFETCH(QString, given);
        // The link is youtu.be and the sites are the defaults, so the link is covered and the
        // browser argument must appear.
        const CookieChoice cookies{.fromBrowser = chosen, .file = {}, .sites = CookieSettings::defaultSites()};
        const QStringList info = words(DownloadCommands::info(jobFor(QStringLiteral("https://youtu.be/x"), cookies)));
        const qsizetype at = info.indexOf(QStringLiteral("--cookies-from-browser"));
        QVERIFY(at >= 0);
        QCOMPARE(info.at(at + 1), given);
        // A browser choice never adds a cookie file as well.
        QVERIFY(!info.contains(QStringLiteral("--cookies")));
    }

    void noneChosenGivesNothing()
    {
        // Sites alone do not make a choice: with no file and no browser, isSet is false and no
        // flag is produced.
        const CookieChoice none{.fromBrowser = {}, .file = {}, .sites = CookieSettings::defaultSites()};
        QVERIFY(!none.isSet());
        QVERIFY(none.argumentsFor(QStringLiteral("https://www.youtube.com/watch?v=abc")).isEmpty());
        QVERIFY(!hasCookies(words(DownloadCommands::info(jobFor(QStringLiteral("https://youtu.be/x"), none)))));
    }

    void theSettingsMakeTheChoice()
    {
        StorageService storage(makeTestFolder(QStringLiteral("settings")));
        storage.init();
        CookieSettings settings(storage);
        QCOMPARE(settings.sites(), CookieSettings::defaultSites());
        settings.setFromBrowser(QStringLiteral("chromium"));
        QCOMPARE(settings.choice().fromBrowser, QStringLiteral("chromium"));
        // One source at a time.
        settings.setFile(kFile);
        // Setting a file clears the browser, so the whole choice equals a file-only choice with
        // the default sites.
        QCOMPARE(settings.choice(), fileChoice(CookieSettings::defaultSites()));
        settings.setSites({QStringLiteral(" Example.ORG "), QStringLiteral("127.0.0.1")});
        // Sites are trimmed and lower-cased when stored.
        QCOMPARE(settings.sites(), (QStringList{QStringLiteral("example.org"), QStringLiteral("127.0.0.1")}));
        // Written out so that a second storage reading the same folder can see the values.
        storage.flush();

        // Stored under the names the other parts of the program read.
        StorageService reread(QFileInfo(storage.filePath()).absolutePath());
        reread.init();
        QCOMPARE(reread.text(CookieSettingsKey::cookiesFile, {}), kFile);
        // A missing key would return the default "unset", so the browser key must be stored with
        // an empty value.
        QCOMPARE(reread.text(CookieSettingsKey::cookiesFromBrowser, QStringLiteral("unset")), QString());
        // The cleaned sites survive the reload.
        QCOMPARE(CookieSettings(reread).sites(), (QStringList{QStringLiteral("example.org"), QStringLiteral("127.0.0.1")}));
    }
};

LUMORA_TEST_MAIN(CookieArgumentsTest)
#include "CookieArgumentsTest.moc"
