// SPDX-License-Identifier: GPL-3.0-or-later
#include "CookieFixtures.h"
#include "LocalMediaServer.h"
#include "LumoraProcess.h"
#include "MediaFixtures.h"
#include "TestEnvironment.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <QProcess>

#include <nlohmann/json.hpp>
#include <sys/stat.h>

// `lumora cookies` as a user types it: the real program in a home of its own, with the real
// yt-dlp checking against a site of this test process that wants a session.
namespace {
// Time allowed for runs that start the real yt-dlp against the local site.
constexpr int kRunTimeoutMs = 120000;
// Cookie value the local site requires. The tests check that it never lands in the settings or in
// the program's output.
const QByteArray kSecret = "cli-secret-5150";

// An empty array when the file cannot be read.
QByteArray readFile(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Makes the parent folders first. It stops the whole test run on a failed or short write, and
// returns the path so it can be used inline.
QString writeFile(const QString &path, const QByteArray &content)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(content) != content.size())
        qFatal("cannot write %s", qPrintable(path));
    return path;
}
} // namespace

class CookiesCliTest : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void initTestCase()
    {
        QVERIFY2(QFileInfo(m_lumora.program()).isExecutable(), qPrintable(m_lumora.program()));
        unsetProxyVariables();
    }

    void init()
    {
        QVERIFY(m_lumora.makeHome());
        // The local site stands in for YouTube.
        const QString settings = settingsFile();
        nlohmann::json values = nlohmann::json::parse(readFile(settings).toStdString(), nullptr, false);
        if (!values.is_object())
            values = nlohmann::json::object();
        values["cookieSites"] = {"127.0.0.1"};
        writeFile(settings, QByteArray::fromStdString(values.dump()));
    }

    void cleanup() { m_lumora.killAll(); }

    // An import keeps a copy named cookies.txt in the library folder, readable only by its owner
    // (0600). The settings hold the copy's path, never the cookie value.
    void importCheckAndForget()
    {
        const QString exported = writeFile(m_lumora.home() + QStringLiteral("/Downloads/cookies.txt"),
                                           CookieFixtures::cookiesTxt(QStringLiteral("127.0.0.1"), "session", kSecret));
        const LumoraOutcome imported = m_lumora.run({QStringLiteral("cookies"), QStringLiteral("import"), exported});
        QVERIFY2(imported.exitedWith(0), qPrintable(imported.describe()));
        const QString copy = libraryFolder() + QStringLiteral("/cookies.txt");
        QVERIFY2(imported.out.contains(copy.toUtf8()), imported.out.constData());
        struct stat status{};
        QCOMPARE(::stat(QFile::encodeName(copy).constData(), &status), 0);
        QCOMPARE(status.st_mode & 0777, 0600u);
        QVERIFY(readFile(settingsFile()).contains(copy.toUtf8()));
        QVERIFY(!readFile(settingsFile()).contains(kSecret));

        // "cookies" with no action shows what is chosen and for which sites.
        const LumoraOutcome shown = m_lumora.run({QStringLiteral("cookies")});
        QVERIFY2(shown.exitedWith(0) && shown.out.contains("imported cookies.txt"), qPrintable(shown.describe()));
        QVERIFY(shown.out.contains("127.0.0.1"));

        // The checks against the site need yt-dlp and are left out when it is not found.
        if (!ytDlpProgram().isEmpty()) {
            LocalMediaServer server;
            QVERIFY(server.start());
            server.addBytes(QStringLiteral("/media/clip.mp4"), QByteArray(4096, 'x'), QByteArrayLiteral("video/mp4"));
            server.addVideoPage(QStringLiteral("/watch/members"),
                                VideoPage{.title = QStringLiteral("Members"), .durationSeconds = 2, .contentPath = QStringLiteral("/media/clip.mp4")});
            server.requireCookie(QStringLiteral("/watch/members"), "session", kSecret);
            const QString link = server.url(QStringLiteral("/watch/members")).toString();
            const LumoraOutcome works = m_lumora.run({QStringLiteral("cookies"), QStringLiteral("check"), link}, kRunTimeoutMs);
            QVERIFY2(works.exitedWith(0) && works.out.contains("The cookies work"), qPrintable(works.describe()));

            // Importing a second file replaces the chosen cookies. The stale value makes the site
            // answer 403, so the check exits with 1.
            writeFile(m_lumora.home() + QStringLiteral("/Downloads/stale.txt"),
                      CookieFixtures::cookiesTxt(QStringLiteral("127.0.0.1"), "session", "stale"));
            QVERIFY(m_lumora.run({QStringLiteral("cookies"), QStringLiteral("import"), m_lumora.home() + QStringLiteral("/Downloads/stale.txt")})
                        .exitedWith(0));
            const LumoraOutcome stale = m_lumora.run({QStringLiteral("cookies"), QStringLiteral("check"), link}, kRunTimeoutMs);
            QVERIFY2(stale.exitedWith(1) && stale.err.contains("do not sign in"), qPrintable(stale.describe()));
            QVERIFY(stale.err.contains("HTTP Error 403"));
            QVERIFY(!stale.err.contains(kSecret) && !stale.out.contains(kSecret));
        }

        // "forget" deletes the copy. A check afterwards has nothing to use and exits with 1.
        const LumoraOutcome forgotten = m_lumora.run({QStringLiteral("cookies"), QStringLiteral("forget")});
        QVERIFY2(forgotten.exitedWith(0), qPrintable(forgotten.describe()));
        QVERIFY(!QFileInfo::exists(copy));
        const LumoraOutcome nothing = m_lumora.run({QStringLiteral("cookies"), QStringLiteral("check")});
        QVERIFY2(nothing.exitedWith(1) && nothing.err.contains("No cookies are chosen"), qPrintable(nothing.describe()));
    }

    void whatYtDlpWouldSkipOrNotReadIsLeftOut()
    {
        // A byte order mark (Windows editors) hides the first line from yt-dlp, and it warns
        // about indented comments and "$" lines, printing them.
        const QByteArray exported = "\xEF\xBB\xBF# Netscape HTTP Cookie File\n  # exported by hand\n$Version: 1\n" +
                                    CookieFixtures::cookiesTxt(QStringLiteral("127.0.0.1"), "session", kSecret);
        const QString file = writeFile(m_lumora.home() + QStringLiteral("/bom.txt"), exported);
        const LumoraOutcome imported = m_lumora.run({QStringLiteral("cookies"), QStringLiteral("import"), file});
        QVERIFY2(imported.exitedWith(0), qPrintable(imported.describe()));
        const QByteArray copy = readFile(libraryFolder() + QStringLiteral("/cookies.txt"));
        // The copy starts with the header line, without the byte order mark. The indented comment
        // and the "$" line are dropped and the cookie is kept.
        QVERIFY(copy.startsWith("# Netscape HTTP Cookie File\n"));
        QVERIFY(!copy.contains("exported by hand") && !copy.contains("$Version"));
        QVERIFY(copy.contains(kSecret));
        if (ytDlpProgram().isEmpty())
            return;
        LocalMediaServer server;
        QVERIFY(server.start());
        server.addBytes(QStringLiteral("/media/clip.mp4"), QByteArray(4096, 'x'), QByteArrayLiteral("video/mp4"));
        server.addVideoPage(QStringLiteral("/watch/members"),
                            VideoPage{.title = QStringLiteral("Members"), .durationSeconds = 2, .contentPath = QStringLiteral("/media/clip.mp4")});
        server.requireCookie(QStringLiteral("/watch/members"), "session", kSecret);
        const LumoraOutcome works = m_lumora.run(
            {QStringLiteral("cookies"), QStringLiteral("check"), server.url(QStringLiteral("/watch/members")).toString()}, kRunTimeoutMs);
        QVERIFY2(works.exitedWith(0) && works.out.contains("The cookies work"), qPrintable(works.describe()));
    }

    void anImportWhoseOutputIsGoneIsKept()
    {
        const QString file = writeFile(m_lumora.home() + QStringLiteral("/cookies.txt"),
                                       CookieFixtures::cookiesTxt(QStringLiteral("127.0.0.1"), "session", kSecret));
        // The program runs with its standard output closed, so printing the result fails after the
        // import is done.
        const LumoraOutcome imported = m_lumora.runWithOutputClosed({QStringLiteral("cookies"), QStringLiteral("import"), file});
        // Ended by itself, saying why, and the import is on disk.
        QVERIFY2(imported.exitedWith(1) && imported.err.contains("cannot write the output"), qPrintable(imported.describe()));
        const QString copy = libraryFolder() + QStringLiteral("/cookies.txt");
        QVERIFY(readFile(copy).contains(kSecret));
        QVERIFY(readFile(settingsFile()).contains(copy.toUtf8()));
        const LumoraOutcome shown = m_lumora.run({QStringLiteral("cookies")});
        QVERIFY2(shown.out.contains("imported cookies.txt"), qPrintable(shown.describe()));
    }

    void aProfileIsShownAsACommandToPaste()
    {
        // A profile folder with an apostrophe, a space and brackets, so the printed command must
        // quote it correctly for a shell.
        const QString profile = m_lumora.home() + QStringLiteral("/.mozilla/firefox/john's [x].default");
        QVERIFY(CookieFixtures::makeFirefoxProfile(profile, QStringLiteral("127.0.0.1"), "session", kSecret));
        const LumoraOutcome shown = m_lumora.run({QStringLiteral("cookies")});
        QVERIFY2(shown.exitedWith(0), qPrintable(shown.describe()));
        QString command;
        // The last output line that mentions the profile and starts with "lumora " is taken as the
        // command.
        for (const QString &line : shown.outLines()) {
            if (line.contains(QLatin1String("john")) && line.trimmed().startsWith(QLatin1String("lumora ")))
                command = line.trimmed();
        }
        QVERIFY2(!command.isEmpty(), shown.out.constData());
        // What the shell makes of it is the profile's folder.
        QProcess shell;
        shell.setProcessEnvironment(QProcessEnvironment::systemEnvironment());
        // mid(7) drops "lumora ", and section keeps everything after the next two words, that is
        // the argument just as it was quoted. printf prints it as the shell unquotes it.
        shell.start(QStringLiteral("/bin/sh"), {QStringLiteral("-c"), QStringLiteral("printf %s ") + command.mid(7).section(QLatin1Char(' '), 2)});
        QVERIFY(shell.waitForFinished(30000));
        QCOMPARE(QString::fromUtf8(shell.readAllStandardOutput()), QStringLiteral("firefox:") + profile);
    }

    void sitesAreAddedAndRemoved()
    {
        const LumoraOutcome added = m_lumora.run({QStringLiteral("cookies"), QStringLiteral("sites"), QStringLiteral("add"),
                                                  QStringLiteral("https://Media.Example.org/watch?v=1")});
        QVERIFY2(added.exitedWith(0) && added.out.contains("127.0.0.1, media.example.org"), qPrintable(added.describe()));
        const LumoraOutcome removed = m_lumora.run({QStringLiteral("cookies"), QStringLiteral("sites"), QStringLiteral("remove"),
                                                    QStringLiteral("127.0.0.1")});
        QVERIFY2(removed.exitedWith(0), qPrintable(removed.describe()));
        const nlohmann::json settings = nlohmann::json::parse(readFile(settingsFile()).toStdString(), nullptr, false);
        QVERIFY(settings.is_object());
        QCOMPARE(settings.value("cookieSites", nlohmann::json()), nlohmann::json({"media.example.org"}));
    }

    // BAD, JSON, FIFO and firefox:PROFILE:: are placeholders that the test swaps for real files.
    // Status 2 marks wrong use of the command, and 1 marks input that is refused.
    void badInputChangesNothing_data()
    {
        QTest::addColumn<QStringList>("arguments");
        QTest::addColumn<int>("status");
        QTest::addColumn<QByteArray>("said");
        QTest::newRow("malformed file") << QStringList{QStringLiteral("import"), QStringLiteral("BAD")} << 1
                                        << QByteArray("line 2 is not a cookie");
        QTest::newRow("json export") << QStringList{QStringLiteral("import"), QStringLiteral("JSON")} << 1
                                     << QByteArray("holds JSON");
        QTest::newRow("missing file") << QStringList{QStringLiteral("import"), QStringLiteral("/nonexistent/cookies.txt")} << 1
                                      << QByteArray("cannot read");
        QTest::newRow("unknown browser") << QStringList{QStringLiteral("from-browser"), QStringLiteral("netscape")} << 1
                                         << QByteArray("not a browser Lumora can read");
        QTest::newRow("profile not there") << QStringList{QStringLiteral("from-browser"), QStringLiteral("firefox:nobody")} << 1
                                           << QByteArray("no Firefox profile");
        QTest::newRow("no profile at all") << QStringList{QStringLiteral("from-browser"), QStringLiteral("chromium")} << 1
                                           << QByteArray("no Chromium profile");
        QTest::newRow("unknown action") << QStringList{QStringLiteral("eat")} << 2 << QByteArray("unknown action");
        QTest::newRow("import without a file") << QStringList{QStringLiteral("import")} << 2 << QByteArray("takes one argument");
        // Opening a named pipe would wait for a writer for good.
        QTest::newRow("named pipe") << QStringList{QStringLiteral("import"), QStringLiteral("FIFO")} << 1
                                    << QByteArray("not a regular file");
        QTest::newRow("folder") << QStringList{QStringLiteral("import"), QStringLiteral("/")} << 1 << QByteArray("is a folder");
        QTest::newRow("check two links") << QStringList{QStringLiteral("check"), QStringLiteral("https://a.example/"), QStringLiteral("b")}
                                         << 2 << QByteArray("at most one argument");
        QTest::newRow("check not a link") << QStringList{QStringLiteral("check"), QStringLiteral("notalink")} << 2
                                          << QByteArray("'notalink' is not a web link");
        QTest::newRow("site not a host") << QStringList{QStringLiteral("sites"), QStringLiteral("add"), QStringLiteral("a b/c")} << 1
                                         << QByteArray("is not a host name");
        QTest::newRow("profile folder yt-dlp cannot name")
            << QStringList{QStringLiteral("from-browser"), QStringLiteral("firefox:PROFILE::")} << 1 << QByteArray("holds \"::\"");
    }

    // A good import is done first, so there is a copy and settings to compare against after each
    // bad run.
    void badInputChangesNothing()
    {
        QFETCH(QStringList, arguments);
        QFETCH(int, status);
        QFETCH(QByteArray, said);
        const QString kept = writeFile(m_lumora.home() + QStringLiteral("/good.txt"),
                                       CookieFixtures::cookiesTxt(QStringLiteral("127.0.0.1"), "session", kSecret));
        QVERIFY(m_lumora.run({QStringLiteral("cookies"), QStringLiteral("import"), kept}).exitedWith(0));
        const QByteArray settingsBefore = readFile(settingsFile());
        const QByteArray copyBefore = readFile(libraryFolder() + QStringLiteral("/cookies.txt"));
        for (QString &argument : arguments) {
            if (argument == QLatin1String("BAD"))
                argument = writeFile(m_lumora.home() + QStringLiteral("/bad.txt"), "# Netscape HTTP Cookie File\nx\ty\n");
            else if (argument == QLatin1String("JSON"))
                argument = writeFile(m_lumora.home() + QStringLiteral("/bad.json"), "[{\"name\": \"a\"}]");
            else if (argument == QLatin1String("FIFO"))
                argument = makeFifo(m_lumora.home() + QStringLiteral("/cookies.fifo"));
            else if (argument == QLatin1String("firefox:PROFILE::"))
                argument = QStringLiteral("firefox:") + profileWithColons();
        }

        const LumoraOutcome outcome = m_lumora.run(QStringList{QStringLiteral("cookies")} + arguments);

        QVERIFY2(outcome.exitedWith(status) && outcome.err.contains(said), qPrintable(outcome.describe()));
        QCOMPARE(readFile(settingsFile()), settingsBefore);
        QCOMPARE(readFile(libraryFolder() + QStringLiteral("/cookies.txt")), copyBefore);
    }

private:
    // Makes a named pipe for the owner only. It stops the run when it cannot.
    static QString makeFifo(const QString &path)
    {
        if (::mkfifo(QFile::encodeName(path).constData(), 0600) != 0)
            qFatal("cannot make %s", qPrintable(path));
        return path;
    }

    // Makes a Firefox profile whose folder name holds "::", and returns its path.
    QString profileWithColons() const
    {
        const QString profile = m_lumora.home() + QStringLiteral("/.mozilla/firefox/a::b.default");
        if (!CookieFixtures::makeFirefoxProfile(profile, QStringLiteral("127.0.0.1"), "session", kSecret))
            qFatal("cannot make %s", qPrintable(profile));
        return profile;
    }

    // The settings file and the library folder both sit under the program's data home, in
    // "Lumora".
    QString settingsFile() const { return m_lumora.dataHome() + QStringLiteral("/Lumora/lumora_settings.json"); }
    QString libraryFolder() const { return m_lumora.dataHome() + QStringLiteral("/Lumora/lumora_library"); }

    // Runner with a one-minute timeout. Runs that start yt-dlp pass kRunTimeoutMs instead.
    LumoraRunner m_lumora{lumoraProgram(), 60000};
};

LUMORA_TEST_MAIN(CookiesCliTest)
#include "CookiesCliTest.moc"
