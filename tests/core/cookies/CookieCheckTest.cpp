// SPDX-License-Identifier: GPL-3.0-or-later
#include "TestEnvironment.h"
#include "cookies/CookieCheck.h"

Q_DECLARE_METATYPE(CookieCheck::Outcome)

// What "Check" says, read from yt-dlp's own words (yt_dlp/cookies.py, extractor/common.py,
// extractor/youtube/_base.py) and the errors of what it builds on.
class CookieCheckTest : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    // Each row pairs whether yt-dlp exited well and one line of its output with the browser choice
    // passed in, and gives the outcome and browser display name expected back. An empty
    // fromBrowser stands for a cookie file rather than a browser.
    void classify_data()
    {
        using Outcome = CookieCheck::Outcome;
        QTest::addColumn<bool>("exitedWell");
        QTest::addColumn<QString>("line");
        QTest::addColumn<QString>("fromBrowser");
        QTest::addColumn<Outcome>("outcome");
        // The expected display name depends on the part of fromBrowser before any colon, so
        // "chromium:/home/me/.config/chromium/Default" and "chromium:Gone" both expect "Chromium".
        QTest::addColumn<QString>("browser");

        // A good exit with an ordinary progress line is works; no browser was named, so no display
        // name is expected.
        QTest::newRow("went through") << true << QStringLiteral("[generic] Extracting URL: http://127.0.0.1/p") << QString()
                                      << Outcome::works << QString();
        // The expected name is the display form of the argument, not the argument itself: "chrome"
        // must come back as "Google Chrome".
        QTest::newRow("chrome database copy refused")
            << false << QStringLiteral("ERROR: Could not copy Chrome cookie database. See  https://github.com/yt-dlp/yt-dlp/issues/7271  for more info")
            << QStringLiteral("chrome") << Outcome::browserLocked << QStringLiteral("Google Chrome");
        QTest::newRow("sqlite locked") << false << QStringLiteral("ERROR: database is locked")
                                       << QStringLiteral("chromium:/home/me/.config/chromium/Default") << Outcome::browserLocked
                                       << QStringLiteral("Chromium");
        // Every failure to read the keyring or its helper programs is expected as keyringLocked,
        // whatever the browser.
        QTest::newRow("gnome keyring") << false << QStringLiteral("ERROR: failed to read from keyring")
                                       << QStringLiteral("brave") << Outcome::keyringLocked << QStringLiteral("Brave");
        QTest::newRow("collection locked") << false << QStringLiteral("ERROR: Collection is locked!")
                                           << QStringLiteral("chrome") << Outcome::keyringLocked << QStringLiteral("Google Chrome");
        QTest::newRow("no secretstorage")
            << false << QStringLiteral("ERROR: secretstorage not available as the `secretstorage` module is not installed.")
            << QStringLiteral("chromium") << Outcome::keyringLocked << QStringLiteral("Chromium");
        QTest::newRow("kwallet-query missing")
            << false << QStringLiteral("ERROR: kwallet-query command not found. KWallet and kwallet-query must be installed to read from KWallet.")
            << QStringLiteral("edge") << Outcome::keyringLocked << QStringLiteral("Microsoft Edge");
        QTest::newRow("kwallet-query failed")
            << false << QStringLiteral("ERROR: kwallet-query failed with return code 1. Please consult the kwallet-query man page for details")
            << QStringLiteral("vivaldi") << Outcome::keyringLocked << QStringLiteral("Vivaldi");
        // These decryption warnings count as a keyring problem here only because the run failed;
        // the row "key missing, query went on" has the same line with a good exit and expects
        // works.
        QTest::newRow("v11 key missing")
            << false << QStringLiteral("WARNING: cannot decrypt v11 cookies: no key found") << QStringLiteral("chrome")
            << Outcome::keyringLocked << QStringLiteral("Google Chrome");
        QTest::newRow("wrong key")
            << false << QStringLiteral("WARNING: failed to decrypt cookie (AES-CBC) because UTF-8 decoding failed. Possibly the key is wrong?")
            << QStringLiteral("opera") << Outcome::keyringLocked << QStringLiteral("Opera");
        // A profile path that does not exist is notFound, and so is a browser name yt-dlp rejects.
        QTest::newRow("no firefox database")
            << false << QStringLiteral("ERROR: could not find firefox cookies database in '/home/me/.mozilla/firefox/gone'")
            << QStringLiteral("firefox:/home/me/.mozilla/firefox/gone") << Outcome::notFound << QStringLiteral("Firefox");
        QTest::newRow("no chromium database")
            << false << QStringLiteral("ERROR: could not find chromium cookies database in \"/home/me/.config/chromium/Gone\"")
            << QStringLiteral("chromium:Gone") << Outcome::notFound << QStringLiteral("Chromium");
        // A name the mapping does not know is expected back unchanged, so "lynx" stays "lynx".
        QTest::newRow("unsupported browser")
            << false << QStringLiteral("yt-dlp: error: unsupported browser specified for cookies: \"lynx\". Supported browsers are: brave, chrome")
            << QStringLiteral("lynx") << Outcome::notFound << QStringLiteral("lynx");
        // Both cookie-file rows have no browser: a file in the wrong format is unreadableFile and
        // no display name comes back.
        QTest::newRow("not netscape")
            << false << QStringLiteral("ERROR: '/lib/cookies.txt' does not look like a Netscape format cookies file") << QString()
            << Outcome::unreadableFile << QString();
        QTest::newRow("json file")
            << false << QStringLiteral("ERROR: Cookies file must be Netscape formatted, not JSON. See  https://github.com/yt-dlp/yt-dlp/wiki/FAQ#how-do-i-pass-cookies-to-yt-dlp")
            << QString() << Outcome::unreadableFile << QString();
        // Rotated cookies, a demand for login, members-only media, the bot check and an HTTP 403
        // page all expect signedOut.
        QTest::newRow("cookies rotated")
            << false << QStringLiteral("WARNING: [youtube] The provided YouTube account cookies are no longer valid. They have likely been rotated in the browser as a security measure.")
            << QStringLiteral("firefox") << Outcome::signedOut << QStringLiteral("Firefox");
        QTest::newRow("login required")
            << false << QStringLiteral("ERROR: [youtube:history] Login details are needed to download this content. Use --cookies-from-browser or --cookies for the authentication.")
            << QStringLiteral("firefox") << Outcome::signedOut << QStringLiteral("Firefox");
        QTest::newRow("registered users")
            << false << QStringLiteral("ERROR: [vimeo] 123: This video is only available for registered users. Use --cookies, --cookies-from-browser")
            << QString() << Outcome::signedOut << QString();
        QTest::newRow("bot check")
            << false << QStringLiteral("ERROR: [youtube] abc: Sign in to confirm you’re not a bot. Use --cookies-from-browser or --cookies for the authentication.")
            << QString() << Outcome::signedOut << QString();
        // An HTTP 403 is read as missing sign-in, whereas a refused connection in the last row is
        // not.
        QTest::newRow("forbidden page")
            << false << QStringLiteral("ERROR: [generic] Unable to download webpage: HTTP Error 403: Forbidden (caused by <HTTPError 403: Forbidden>)")
            << QString() << Outcome::signedOut << QString();
        // The page was read: a warning on the way does not make the cookies unreadable.
        QTest::newRow("skipped line, query went on")
            << true << QStringLiteral("WARNING: skipping cookie file entry due to invalid length 1: '$Version: 1\\n'")
            << QString() << Outcome::works << QString();
        // The same warning as "v11 key missing", but with a good exit the page was read, so the
        // outcome is works.
        QTest::newRow("key missing, query went on")
            << true << QStringLiteral("WARNING: cannot decrypt v11 cookies: no key found") << QStringLiteral("chrome")
            << Outcome::works << QStringLiteral("Google Chrome");
        // The line matches none of the patterns above, so it falls through to failed; classify
        // then checks that it is kept word for word as the detail.
        QTest::newRow("network") << false << QStringLiteral("ERROR: [generic] Unable to download webpage: <urlopen error [Errno 111] Connection refused>")
                                 << QString() << Outcome::failed << QString();
    }

    void classify()
    {
        QFETCH(bool, exitedWell);
        QFETCH(QString, line);
        QFETCH(QString, fromBrowser);
        QFETCH(CookieCheck::Outcome, outcome);
        QFETCH(QString, browser);
        // A debug line comes first, so the deciding line must be found among several lines rather
        // than taken as the only one.
        const QStringList lines{QStringLiteral("[debug] Command-line config: [...]"), line};
        const CookieCheck::Result result = CookieCheck::classify(exitedWell, lines, fromBrowser);
        QCOMPARE(result.outcome, outcome);
        // With no browser named the result must carry an empty name, even where the row's column
        // holds one.
        QCOMPARE(result.browser, fromBrowser.isEmpty() ? QString() : browser);
        // Every outcome, failed included, must give the user some message.
        QVERIFY(!result.message().isEmpty());
        // For a locked browser the message must name it in display form, for example "close Google
        // Chrome", not "close chrome".
        if (outcome == CookieCheck::Outcome::browserLocked)
            QVERIFY(result.message().contains(QStringLiteral("close ") + browser));
        // Only for failed is the raw output line handed on as detail, so the user still sees
        // yt-dlp's own words.
        if (outcome == CookieCheck::Outcome::failed)
            QCOMPARE(result.detail, line);
    }

    void theDefaultLinkIsYouTubesHistory()
    {
        QCOMPARE(CookieCheck::defaultLink({QStringLiteral("www.youtube.com"), QStringLiteral("example.org")}),
                 QString::fromLatin1(CookieCheck::youtubeHistory));
        QVERIFY(CookieCheck::defaultLink({QStringLiteral("127.0.0.1")}).isEmpty());
        QVERIFY(CookieCheck::defaultLink({}).isEmpty());
    }

    void nothingRunsWithoutCookiesOrAFittingLink()
    {
        // The yt-dlp path is one that does not exist, so every outcome checked here must be
        // decided before any process would be started.
        ToolPaths tools{.ytDlp = QStringLiteral("/nonexistent/yt-dlp")};
        tools.cookies.sites = {QStringLiteral("127.0.0.1")};
        // Sites are set but neither a cookie file nor a browser is, so the result is notSet.
        auto none = CookieCheck::run(tools, QStringLiteral("http://127.0.0.1/x"));
        // QCoro::waitFor runs an event loop until the task finishes and returns its result.
        QCOMPARE(QCoro::waitFor(none).outcome, CookieCheck::Outcome::notSet);

        // With a cookie file set, an empty link cannot be checked, and the detail names the
        // configured site so the user knows which link to give.
        tools.cookies.file = QStringLiteral("/library/cookies.txt");
        auto noLink = CookieCheck::run(tools, {});
        const CookieCheck::Result needed = QCoro::waitFor(noLink);
        QCOMPARE(needed.outcome, CookieCheck::Outcome::linkNeeded);
        QCOMPARE(needed.detail, QStringLiteral("127.0.0.1"));

        // A link whose host is not among the sites gives otherSite, with that host as the detail.
        auto other = CookieCheck::run(tools, QStringLiteral("https://www.youtube.com/watch?v=x"));
        const CookieCheck::Result elsewhere = QCoro::waitFor(other);
        QCOMPARE(elsewhere.outcome, CookieCheck::Outcome::otherSite);
        QCOMPARE(elsewhere.detail, QStringLiteral("www.youtube.com"));
    }
};

LUMORA_TEST_MAIN(CookieCheckTest)
#include "CookieCheckTest.moc"
