// SPDX-License-Identifier: GPL-3.0-or-later
#include "LocalMediaServer.h"
#include "LumoraProcess.h"
#include "MediaFixtures.h"
#include "TestEnvironment.h"
#include "data/LibraryStore.h"

#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QRegularExpression>
#include <QTcpServer>

#include <QDir>
#include <QFile>
#include <csignal>
#include <memory>
#include <nlohmann/json.hpp>

// The `lumora` program as a user runs it: a child process with its own home, talking to a
// local HTTP server that lives in this test process (so the test never blocks its event loop
// while a child needs the server).
namespace {
constexpr int kRunTimeoutMs = 90000;

// Wraps probeDurationSeconds; an empty result means the length could not be read. The tests accept
// any length within one second of the 3-second clip, so 2.0 to 4.0.
std::optional<double> durationOf(const QString &path)
{
    return probeDurationSeconds(path);
}
} // namespace

// Each test gets a fresh home for the child and a fresh server, through init and cleanup. The clip
// is built once in initTestCase and served by every page that servePage registers. Downloads are
// checked through the child's output, the files on disk, and `lumora list --json`.
class LumoraCliTest : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    // Runs once before all tests. When the media tools are missing, m_clip stays empty and
    // m_clipBytes stays 0; each test that serves the clip starts with REQUIRE_TOOLS.
    void initTestCase()
    {
        QVERIFY2(QFileInfo(m_lumora.program()).isExecutable(), qPrintable(m_lumora.program()));
        // Nothing of these tests may leave the machine.
        unsetProxyVariables();
        if (mediaToolsInstalled()) {
            m_clip = makeTestFolder(QStringLiteral("clip")) + QStringLiteral("/clip.mp4");
            QString error;
            QVERIFY2(makeVideoClip(m_clip, 3, &error), qPrintable(error));
            m_clipBytes = QFileInfo(m_clip).size();
            // The throttled tests set their rates as fractions of this size, so the clip must have
            // real bulk.
            QVERIFY(m_clipBytes > 20000);
        }
    }

    // Runs before each test, so records, settings and request logs from one test never reach the
    // next.
    void init()
    {
        QVERIFY(m_lumora.makeHome());
        m_server = std::make_unique<LocalMediaServer>();
        QVERIFY(m_server->start());
    }

    // Children are killed before the server is destroyed, so no child is left fetching from routes
    // that are gone.
    void cleanup()
    {
        m_lumora.killAll();
        m_server.reset();
    }

    // Each row holds the arguments and the words that stderr must contain, compared
    // case-insensitively.
    void badArgumentsExitWithStatusTwo_data()
    {
        QTest::addColumn<QStringList>("arguments");
        QTest::addColumn<QStringList>("mentions");
        // This link is never fetched. Every row must be refused before any network work, which the
        // test checks through an empty request log.
        const QString link = QStringLiteral("http://127.0.0.1:9/watch/x");
        QTest::newRow("no command") << QStringList{} << QStringList{QStringLiteral("command")};
        QTest::newRow("unknown command")
            << QStringList{QStringLiteral("fly")} << QStringList{QStringLiteral("fly")};
        QTest::newRow("download without a link")
            << QStringList{QStringLiteral("download")} << QStringList{QStringLiteral("link")};
        QTest::newRow("download of an ftp link")
            << QStringList{QStringLiteral("download"), QStringLiteral("ftp://x")}
            << QStringList{QStringLiteral("ftp://x")};
        QTest::newRow("unknown video format")
            << QStringList{QStringLiteral("download"), link, QStringLiteral("--video"), QStringLiteral("mov")}
            << QStringList{QStringLiteral("mov")};
        QTest::newRow("video and audio") << QStringList{QStringLiteral("download"), link,
                                                        QStringLiteral("--video"),  QStringLiteral("mp4"),
                                                        QStringLiteral("--audio"),  QStringLiteral("mp3")}
                                         << QStringList{QStringLiteral("--video"), QStringLiteral("--audio")};
        QTest::newRow("unknown size")
            << QStringList{QStringLiteral("download"), link, QStringLiteral("--size"), QStringLiteral("999")}
            << QStringList{QStringLiteral("999")};
        QTest::newRow("start time not hh:mm:ss")
            << QStringList{QStringLiteral("download"), link, QStringLiteral("--from"), QStringLiteral("1:2")}
            << QStringList{QStringLiteral("--from")};
        // Twenty digits exceed the 19 digits of the largest signed 64-bit number (about 9.2e18).
        // The parser must refuse it with status 2 rather than wrap it into some other time.
        QTest::newRow("a 20-digit hour")
            << QStringList{QStringLiteral("download"), link, QStringLiteral("--to"),
                           QStringLiteral("99999999999999999999:00:00")}
            << QStringList{QStringLiteral("--to")};
        QTest::newRow("minutes past 59")
            << QStringList{QStringLiteral("download"), link, QStringLiteral("--to"), QStringLiteral("00:75:00")}
            << QStringList{QStringLiteral("--to")};
        // 00:02:00 is 120 seconds, after the end of 60 seconds. The message must name both
        // options.
        QTest::newRow("start after end")
            << QStringList{QStringLiteral("download"), link, QStringLiteral("--from"), QStringLiteral("00:02:00"),
                           QStringLiteral("--to"), QStringLiteral("00:01:00")}
            << QStringList{QStringLiteral("--from"), QStringLiteral("--to")};
        QTest::newRow("unknown SponsorBlock mode")
            << QStringList{QStringLiteral("download"), link, QStringLiteral("--sponsorblock"), QStringLiteral("skip")}
            << QStringList{QStringLiteral("--sponsorblock")};
        // Besides the option, the message must name selfpromo, which the given list does not hold.
        QTest::newRow("unknown SponsorBlock category")
            << QStringList{QStringLiteral("download"), link, QStringLiteral("--sponsorblock-categories"),
                           QStringLiteral("sponsor,ads")}
            << QStringList{QStringLiteral("--sponsorblock-categories"), QStringLiteral("selfpromo")};
        QTest::newRow("folder not a number")
            << QStringList{QStringLiteral("list"), QStringLiteral("--folder"), QStringLiteral("abc")}
            << QStringList{QStringLiteral("--folder")};
        QTest::newRow("resume without an id")
            << QStringList{QStringLiteral("resume")} << QStringList{QStringLiteral("id")};
    }

    // For each row: exit status 2, a non-empty stderr naming every mention, nothing on stdout, and
    // no request reaching the server.
    void badArgumentsExitWithStatusTwo()
    {
        QFETCH(QStringList, arguments);
        QFETCH(QStringList, mentions);
        const LumoraOutcome outcome = m_lumora.run(arguments, 30000);
        QVERIFY2(outcome.exitedWith(2), qPrintable(outcome.describe()));
        const QString error = QString::fromUtf8(outcome.err);
        QVERIFY2(!error.trimmed().isEmpty(), qPrintable(outcome.describe()));
        for (const QString &mention : mentions)
            QVERIFY2(error.contains(mention, Qt::CaseInsensitive), qPrintable(outcome.describe()));
        QVERIFY2(outcome.out.isEmpty(), qPrintable(outcome.describe()));
        QVERIFY(m_server->requestLog().isEmpty());
    }

    // Help goes to stdout with status 0, and every download option must appear in it.
    void downloadHelpListsItsOptions()
    {
        const LumoraOutcome outcome =
            m_lumora.run({QStringLiteral("download"), QStringLiteral("--help")}, 30000);
        QVERIFY2(outcome.exitedWith(0), qPrintable(outcome.describe()));
        const QString help = QString::fromUtf8(outcome.out);
        for (const QString &option : {QStringLiteral("--video"), QStringLiteral("--audio"),
                                      QStringLiteral("--from"), QStringLiteral("--to"),
                                      QStringLiteral("--sponsorblock"), QStringLiteral("--sponsorblock-categories")})
            QVERIFY2(help.contains(option), qPrintable(help));
    }

    // Full mp3 download. The file is named from the page title plus the format, the progress line
    // is tied to the record id, and the record matches the file.
    void audioDownloadPrintsItsPathAndIsListed()
    {
        REQUIRE_TOOLS();
        const QString url = servePage(QStringLiteral("song"), QStringLiteral("Morning song"));
        const LumoraOutcome outcome =
            m_lumora.run({QStringLiteral("download"), url, QStringLiteral("--audio"), QStringLiteral("mp3")});
        QVERIFY2(outcome.exitedWith(0), qPrintable(outcome.describe()));

        // Not a terminal: plain lines, no cursor movement, the final path last.
        QVERIFY2(!outcome.out.contains('\x1b'), qPrintable(outcome.describe()));
        // At least two lines are required: a progress line first and the final path last.
        const QStringList lines = outcome.outLines();
        QVERIFY2(lines.size() >= 2, qPrintable(outcome.describe()));
        // A progress line starts with the record id in brackets, e.g. "[1] ".
        static const QRegularExpression progressLine(QStringLiteral("^\\[\\d+\\] "));
        QVERIFY2(progressLine.match(lines.first()).hasMatch(), qPrintable(outcome.describe()));
        const QString path = lines.last();
        QCOMPARE(QFileInfo(path).fileName(), QStringLiteral("Morning song.mp3"));
        // The file must lie under the child's own home, which init makes new for each test.
        QVERIFY2(path.startsWith(m_lumora.home() + QLatin1Char('/')), qPrintable(path));
        QVERIFY(QFileInfo(path).isFile());
        const std::optional<double> seconds = durationOf(path);
        QVERIFY2(seconds && qAbs(*seconds - 3.0) <= 1.0, "ffprobe cannot read the mp3 or its length is off");

        const QJsonArray records = listRecords();
        QCOMPARE(records.size(), 1);
        const QJsonObject record = records.first().toObject();
        QCOMPARE(record.value(QStringLiteral("status")).toString(), QStringLiteral("successful"));
        QCOMPARE(record.value(QStringLiteral("path")).toString(), path);
        QCOMPARE(record.value(QStringLiteral("format")).toString(), QStringLiteral("mp3"));
        // Compared exactly: a finished record must say 100, not 99.9.
        QCOMPARE(record.value(QStringLiteral("percentDownloaded")).toDouble(), 100.0);
        QCOMPARE(record.value(QStringLiteral("title")).toString(), QStringLiteral("Morning song"));
        QCOMPARE(record.value(QStringLiteral("url")).toString(), url);
        // A record with id 7 requires the first line to start with "[7] ".
        QVERIFY(lines.first().startsWith(
            QStringLiteral("[%1] ").arg(record.value(QStringLiteral("id")).toInteger())));
    }

    // A 404 must give status 1, the plain sentence on stderr, and no record. Only with -v does the
    // raw message appear.
    void unresolvableLinkExitsWithOne()
    {
        REQUIRE_TOOLS();
        m_server->addStatus(QStringLiteral("/watch/gone"), 404);
        const LumoraOutcome outcome = m_lumora.run(
            {QStringLiteral("download"), m_server->url(QStringLiteral("/watch/gone")).toString()});
        QVERIFY2(outcome.exitedWith(1), qPrintable(outcome.describe()));
        const QString error = QString::fromUtf8(outcome.err);
        // yt-dlp's "HTTP Error 404: Not Found", said as what it means.
        QVERIFY2(error.contains(QStringLiteral("this video has been removed or is not available")),
                 qPrintable(outcome.describe()));
        // Proves that the child really fetched the link, so the error comes from a real response
        // and not from argument checks.
        QVERIFY(m_server->requestLog().contains(QStringLiteral("GET /watch/gone")));
        // The link could not be resolved: no record is kept.
        QCOMPARE(listRecords().size(), 0);

        // With -v the reason comes from yt-dlp too, which names the HTTP status.
        const LumoraOutcome verbose = m_lumora.run(
            {QStringLiteral("-v"), QStringLiteral("download"), m_server->url(QStringLiteral("/watch/gone")).toString()});
        QVERIFY2(verbose.exitedWith(1), qPrintable(verbose.describe()));
        QVERIFY2(QString::fromUtf8(verbose.err).contains(QStringLiteral("HTTP Error 404")), qPrintable(verbose.describe()));
    }

    // Real yt-dlp against a server that limits the rate: the sentence and the command that fixes it.
    void rateLimitedLinkSaysWhatToDo()
    {
        // 429 is the status the server returns. The record stays, the message gives a resume
        // command, and the raw yt-dlp text is hidden without -v.
        REQUIRE_TOOLS();
        m_server->addStatus(QStringLiteral("/watch/busy"), 429);
        const LumoraOutcome outcome = m_lumora.run(
            {QStringLiteral("download"), m_server->url(QStringLiteral("/watch/busy")).toString()});
        QVERIFY2(outcome.exitedWith(1), qPrintable(outcome.describe()));
        const QString error = QString::fromUtf8(outcome.err);
        QVERIFY2(error.contains(QStringLiteral("the site is limiting downloads for now")), qPrintable(outcome.describe()));
        // The link is good: its record stays, failed, for a later resume.
        QCOMPARE(listRecords().size(), 1);
        // Only the text around the id is checked here. The exact id is checked in
        // newLinkThatCannotConnectIsKept.
        QVERIFY2(error.contains(QStringLiteral("to fix it: lumora resume ")) &&
                     error.contains(QStringLiteral(" in an hour or so")),
                 qPrintable(outcome.describe()));
        QVERIFY2(!error.contains(QStringLiteral("HTTP Error 429")), qPrintable(outcome.describe()));
    }

    // Real yt-dlp against pages whose links hold the words of other kinds: the HTTP status
    // decides, never the link.
    void wordsOfTheLinkDoNotDecide_data()
    {
        // Each row holds a path, the status served there, the sentence expected after "failed: ",
        // and whether a record stays and a fix is offered.
        QTest::addColumn<QString>("path");
        QTest::addColumn<int>("status");
        QTest::addColumn<QString>("sentence");
        QTest::addColumn<bool>("kept");
        const QString removed = QStringLiteral("this video has been removed or is not available");
        // These paths hold the words of other failure kinds, so a message chosen from the link
        // text would differ from the one the status requires.
        QTest::newRow("404 under age-restricted-videos") << QStringLiteral("/gone/age-restricted-videos.html") << 404
                                                        << removed << false;
        QTest::newRow("404 at rate-limited-tips") << QStringLiteral("/rate-limited-tips.html") << 404 << removed << false;
        QTest::newRow("429 at private-video") << QStringLiteral("/members-only/private-video.html") << 429
                                              << QStringLiteral("the site is limiting downloads for now") << true;
    }
    // For kept rows there must be exactly one record and a "to fix it" line. For 404 rows there
    // must be neither.
    void wordsOfTheLinkDoNotDecide()
    {
        REQUIRE_TOOLS();
        QFETCH(QString, path);
        QFETCH(int, status);
        QFETCH(QString, sentence);
        QFETCH(bool, kept);
        m_server->addStatus(path, status);
        const LumoraOutcome outcome = m_lumora.run({QStringLiteral("download"), m_server->url(path).toString()});
        QVERIFY2(outcome.exitedWith(1), qPrintable(outcome.describe()));
        const QString error = QString::fromUtf8(outcome.err);
        QVERIFY2(error.contains(QStringLiteral("failed: ") + sentence), qPrintable(outcome.describe()));
        QCOMPARE(listRecords().size(), kept ? 1 : 0);
        // A removed page is never tried again: nothing to fix.
        QCOMPARE(error.contains(QStringLiteral("to fix it")), kept);
    }

    // A new link that cannot reach its site is a good link: its record stays, failed, and
    // `lumora resume` tries it again.
    void newLinkThatCannotConnectIsKept()
    {
        REQUIRE_TOOLS();
        // Listening gets a free loopback port and closing it leaves that port refusing
        // connections, so the child fails to connect without any outside network.
        QTcpServer closed;
        QVERIFY(closed.listen(QHostAddress::LocalHost));
        const quint16 port = closed.serverPort();
        closed.close();
        const QString link = QStringLiteral("http://127.0.0.1:%1/watch/offline").arg(port);
        const LumoraOutcome outcome = m_lumora.run({QStringLiteral("download"), link});
        QVERIFY2(outcome.exitedWith(1), qPrintable(outcome.describe()));
        const QString error = QString::fromUtf8(outcome.err);
        QVERIFY2(error.contains(QStringLiteral("failed: the connection to the site failed")), qPrintable(outcome.describe()));
        const QJsonArray records = listRecords();
        QCOMPARE(records.size(), 1);
        const QJsonObject record = records.first().toObject();
        QCOMPARE(record.value(QStringLiteral("url")).toString(), link);
        // The resume command must carry the exact id of the kept record.
        QVERIFY2(error.contains(QStringLiteral("to fix it: lumora resume %1").arg(record.value(QStringLiteral("id")).toInteger())),
                 qPrintable(outcome.describe()));
    }

    // Cookies are set, but only for YouTube's hosts: a site that wants a sign-in is not offered
    // a resume that cannot help, but the cookie site to add.
    void signInOnASiteOutsideTheCookieSites()
    {
        REQUIRE_TOOLS();
        // The cookie file holds a single cookie line for .youtube.com. It is imported through
        // `lumora cookies import`, which must succeed before the download.
        const QString cookies = m_lumora.home() + QStringLiteral("/cookies.txt");
        QFile file(cookies);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write("# Netscape HTTP Cookie File\n.youtube.com\tTRUE\t/\tTRUE\t2000000000\tSID\tabc\n");
        file.close();
        QVERIFY(m_lumora.run({QStringLiteral("cookies"), QStringLiteral("import"), cookies}).exitedWith(0));
        m_server->addStatus(QStringLiteral("/members/video.html"), 401);
        const LumoraOutcome outcome =
            m_lumora.run({QStringLiteral("download"), m_server->url(QStringLiteral("/members/video.html")).toString()});
        QVERIFY2(outcome.exitedWith(1), qPrintable(outcome.describe()));
        const QString error = QString::fromUtf8(outcome.err);
        QVERIFY2(error.contains(QStringLiteral("failed: the site wants you to sign in")), qPrintable(outcome.describe()));
        QVERIFY2(error.contains(QStringLiteral("127.0.0.1 is not one of them")), qPrintable(outcome.describe()));
        QVERIFY2(error.contains(QStringLiteral("to fix it: lumora cookies sites add 127.0.0.1, then lumora resume ")),
                 qPrintable(outcome.describe()));
    }

    // A link yt-dlp cannot read as media leaves no record: the command that tries it again
    // holds the link itself, quoted for the shell.
    void linkThatIsNoMediaIsGivenBackToPaste()
    {
        REQUIRE_TOOLS();
        // An HTML page with no media, served as text/html, so yt-dlp reports an unsupported URL.
        m_server->addBytes(QStringLiteral("/notes.html"), "<html><head><title>Notes</title></head><body>No media here"
                                                          "</body></html>",
                           "text/html");
        // The query holds "&" and an apostrophe so that the shell quoting in the fix line is
        // exercised.
        const QString link = m_server->url(QStringLiteral("/notes.html")).toString() + QStringLiteral("?a=1&b=it's");
        const LumoraOutcome outcome = m_lumora.run({QStringLiteral("download"), link});
        QVERIFY2(outcome.exitedWith(1), qPrintable(outcome.describe()));
        const QString error = QString::fromUtf8(outcome.err);
        QVERIFY2(error.contains(QStringLiteral("failed: Unsupported URL: ")), qPrintable(outcome.describe()));
        // Inside single quotes each apostrophe becomes '\'' , so "b=it's" must appear as
        // "'...?a=1&b=it'\''s'".
        QVERIFY2(error.contains(QStringLiteral("to fix it: lumora download '") + QString(link).replace(
                                    QStringLiteral("'"), QStringLiteral("'\\''")) + QLatin1Char('\'')),
                 qPrintable(outcome.describe()));
        // The word LINK must not appear: the fix holds the real link and not a generic word.
        QVERIFY2(!error.contains(QStringLiteral("LINK")), qPrintable(outcome.describe()));
        QCOMPARE(listRecords().size(), 0);
    }

    // Three pages in one call, as mp4. The last three stdout lines must be the three files, in the
    // order of the arguments.
    void severalLinksInOneCallAllSucceed()
    {
        REQUIRE_TOOLS();
        QStringList arguments{QStringLiteral("download"), QStringLiteral("--video"), QStringLiteral("mp4")};
        QStringList expectedNames;
        for (int i = 1; i <= 3; ++i) {
            const QString title = QStringLiteral("Clip number %1").arg(i);
            arguments.append(servePage(QStringLiteral("clip-%1").arg(i), title));
            expectedNames.append(title + QStringLiteral(".mp4"));
        }
        const LumoraOutcome outcome = m_lumora.run(arguments);
        QVERIFY2(outcome.exitedWith(0), qPrintable(outcome.describe()));

        const QStringList lines = outcome.outLines();
        QVERIFY2(lines.size() >= 3, qPrintable(outcome.describe()));
        QStringList names;
        // mid takes exactly the last three lines; any earlier lines are progress.
        for (const QString &path : lines.mid(lines.size() - 3)) {
            QVERIFY2(QFileInfo(path).isFile(), qPrintable(path));
            const std::optional<double> seconds = durationOf(path);
            QVERIFY2(seconds && qAbs(*seconds - 3.0) <= 1.0, qPrintable(path));
            names.append(QFileInfo(path).fileName());
        }
        // An ordered comparison, so the paths must come out in argument order.
        QCOMPARE(names, expectedNames);

        const QJsonArray records = listRecords();
        QCOMPARE(records.size(), 3);
        for (const QJsonValue &value : records)
            QCOMPARE(value.toObject().value(QStringLiteral("status")).toString(),
                     QStringLiteral("successful"));
    }

    // Removing one download deletes its file and its record, leaves the other download whole, and
    // a second removal of the same id exits with 1.
    void removeDeletesTheRecordAndItsFile()
    {
        REQUIRE_TOOLS();
        const QString first = servePage(QStringLiteral("keep"), QStringLiteral("Kept clip"));
        const QString second = servePage(QStringLiteral("drop"), QStringLiteral("Dropped clip"));
        const LumoraOutcome downloaded = m_lumora.run(
            {QStringLiteral("download"), QStringLiteral("--video"), QStringLiteral("mp4"), first, second});
        QVERIFY2(downloaded.exitedWith(0), qPrintable(downloaded.describe()));

        QJsonArray records = listRecords();
        QCOMPARE(records.size(), 2);
        QJsonObject kept, dropped;
        // Each record is sorted by its url: the one for the first link goes to kept, any other
        // goes to dropped.
        for (const QJsonValue &value : records)
            (value.toObject().value(QStringLiteral("url")).toString() == first ? kept : dropped) =
                value.toObject();
        const qint64 droppedId = dropped.value(QStringLiteral("id")).toInteger();
        const QString droppedPath = dropped.value(QStringLiteral("path")).toString();
        const QString keptPath = kept.value(QStringLiteral("path")).toString();
        QVERIFY(droppedId > 0);
        QVERIFY(QFileInfo(droppedPath).isFile());
        QVERIFY(QFileInfo(keptPath).isFile());

        const LumoraOutcome removed =
            m_lumora.run({QStringLiteral("remove"), QString::number(droppedId)}, 30000);
        QVERIFY2(removed.exitedWith(0), qPrintable(removed.describe()));
        QVERIFY2(!QFileInfo::exists(droppedPath), qPrintable(droppedPath));
        QVERIFY(QFileInfo(keptPath).isFile());
        records = listRecords();
        QCOMPARE(records.size(), 1);
        QCOMPARE(records.first().toObject().value(QStringLiteral("path")).toString(), keptPath);

        // It is gone for good: a second removal finds nothing.
        const LumoraOutcome again =
            m_lumora.run({QStringLiteral("remove"), QString::number(droppedId)}, 30000);
        QVERIFY2(again.exitedWith(1), qPrintable(again.describe()));
    }

    // A throttled download is killed mid-transfer. The next lumora run, the list call, must show
    // it paused with no path, and resume must then finish it.
    void killedDownloadIsPausedAtNextStartAndResumes()
    {
        REQUIRE_TOOLS();
        const QString media = QStringLiteral("/media/slow.mp4");
        const QString url = servePage(QStringLiteral("slow"), QStringLiteral("Slow clip"));
        // About twenty seconds for the whole clip at this rate.
        m_server->setThrottle(media, m_clipBytes / 20);

        QProcess &child = m_lumora.start(
            {QStringLiteral("download"), QStringLiteral("--video"), QStringLiteral("mp4"), url});
        QByteArray output;
        // readAllStandardOutput drains the buffer, so output gathers every chunk. A " downloading
        // " split across two reads would otherwise be missed.
        const auto reachedDownloading = [&] {
            output += child.readAllStandardOutput();
            return output.contains(" downloading ");
        };
        // Waits first for the server to see the media request, then for the child to report
        // downloading, so the kill lands during the transfer.
        QTRY_VERIFY_WITH_TIMEOUT(m_server->requestLog().contains(QStringLiteral("GET ") + media), 30000);
        QTRY_VERIFY2_WITH_TIMEOUT(reachedDownloading(), output.constData(), 30000);
        QCOMPARE(child.state(), QProcess::Running);

        // As abrupt as a power cut: the program and its tools die at once.
        killProcessTree(child);
        // killProcessTree returns only once the child is no longer running.
        QCOMPARE(child.state(), QProcess::NotRunning);

        QJsonArray records = listRecords();
        QCOMPARE(records.size(), 1);
        QJsonObject record = records.first().toObject();
        const qint64 id = record.value(QStringLiteral("id")).toInteger();
        QVERIFY(id > 0);
        QCOMPARE(record.value(QStringLiteral("status")).toString(), QStringLiteral("paused"));
        // The path stays empty because the file was never finished.
        QVERIFY(record.value(QStringLiteral("path")).toString().isEmpty());

        // A throttle of 0 lifts the limit, so the resume finishes quickly.
        m_server->setThrottle(media, 0);
        const LumoraOutcome resumed = m_lumora.run({QStringLiteral("resume"), QString::number(id)});
        QVERIFY2(resumed.exitedWith(0), qPrintable(resumed.describe()));
        const QStringList lines = resumed.outLines();
        QVERIFY2(!lines.isEmpty(), qPrintable(resumed.describe()));
        const QString path = lines.last();
        QCOMPARE(QFileInfo(path).fileName(), QStringLiteral("Slow clip.mp4"));
        QVERIFY(QFileInfo(path).isFile());
        const std::optional<double> seconds = durationOf(path);
        QVERIFY2(seconds && qAbs(*seconds - 3.0) <= 1.0, qPrintable(path));
        // The download's own work folder is gone; the finished file is all that is left.
        QCOMPARE(QDir(QFileInfo(path).absolutePath()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
                 QStringList{QFileInfo(path).fileName()});

        records = listRecords();
        QCOMPARE(records.size(), 1);
        record = records.first().toObject();
        QCOMPARE(record.value(QStringLiteral("status")).toString(), QStringLiteral("successful"));
        QCOMPARE(record.value(QStringLiteral("path")).toString(), path);
    }


    // A refused time must not leave anything behind. The next plain download of the same page
    // succeeds and, with no format option, ends in .mp4.
    void badTimeLeavesLaterDownloadsAlone()
    {
        REQUIRE_TOOLS();
        const QString url = servePage(QStringLiteral("after"), QStringLiteral("After a bad time"));
        const LumoraOutcome refused = m_lumora.run(
            {QStringLiteral("download"), url, QStringLiteral("--to"), QStringLiteral("99999999999999999999:00:00")},
            30000);
        QVERIFY2(refused.exitedWith(2), qPrintable(refused.describe()));
        // Refusal happens before any request, so the later download is the first to reach the
        // server.
        QVERIFY(m_server->requestLog().isEmpty());
        const LumoraOutcome fine = m_lumora.run({QStringLiteral("download"), url});
        QVERIFY2(fine.exitedWith(0), qPrintable(fine.describe()));
        // constLast assumes stdout is not empty; a failed run is already caught by the status
        // check above.
        QCOMPARE(QFileInfo(fine.outLines().constLast()).fileName(), QStringLiteral("After a bad time.mp4"));
    }

    // A download folder that cannot be made blocks only downloads. The folders command still
    // reports, and remove still works on the existing record.
    void unusableDownloadFolderStopsOnlyDownloads()
    {
        REQUIRE_TOOLS();
        const QString url = servePage(QStringLiteral("first"), QStringLiteral("First"));
        const LumoraOutcome first = m_lumora.run({QStringLiteral("download"), url});
        QVERIFY2(first.exitedWith(0), qPrintable(first.describe()));
        // The first download is the only record in this fresh home, so the first entry holds its
        // id.
        const qint64 id = listRecords().first().toObject().value(QStringLiteral("id")).toInteger();

        // The chosen download folder cannot be made: a file stands where it should be.
        const QString blocker = m_lumora.home() + QStringLiteral("/blocker");
        QFile file(blocker);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.close();
        // Written straight into the settings file while no child runs. The key is spelled as the
        // program reads it.
        setSetting("pathDonwload", blocker + QStringLiteral("/Videos"));

        const LumoraOutcome folders = m_lumora.run({QStringLiteral("folders")}, 30000);
        QVERIFY2(folders.exitedWith(0), qPrintable(folders.describe()));
        // folders exits 0 even while naming the folder as unusable.
        QVERIFY2(folders.out.contains("cannot be used"), qPrintable(folders.describe()));
        QCOMPARE(listRecords().size(), 1);

        const LumoraOutcome download = m_lumora.run({QStringLiteral("download"), url}, 30000);
        // The refused download exits 1, names the Videos folder, and adds no record.
        QVERIFY2(download.exitedWith(1), qPrintable(download.describe()));
        QVERIFY2(download.err.contains("Videos"), qPrintable(download.describe()));
        QCOMPARE(listRecords().size(), 1);

        const LumoraOutcome removed = m_lumora.run({QStringLiteral("remove"), QString::number(id)}, 30000);
        QVERIFY2(removed.exitedWith(0), qPrintable(removed.describe()));
        QCOMPARE(listRecords().size(), 0);
    }

    // While one child downloads, a second lumora sees the download as running elsewhere. It leaves
    // the stored status alone, refuses to resume or remove it, and the first child still finishes.
    void anotherProcessNeitherPausesNorTakesOver()
    {
        REQUIRE_TOOLS();
        const QString media = QStringLiteral("/media/shared.mp4");
        const QString url = servePage(QStringLiteral("shared"), QStringLiteral("Shared clip"));
        m_server->setThrottle(media, m_clipBytes / 20);
        QProcess &child = m_lumora.start({QStringLiteral("download"), url});
        const qint64 id = waitUntilDownloading(child);
        QVERIFY(id > 0);
        // The library folder that statusInLibrary opens directly, beside the settings file.
        const QString library = m_lumora.dataHome() + QStringLiteral("/Lumora/lumora_library");

        // A second program lists: it sees the download running elsewhere and writes nothing.
        const QByteArray before = statusInLibrary(library, id);
        const QJsonObject listed = listRecords().first().toObject();
        QCOMPARE(listed.value(QStringLiteral("status")).toString(), QStringLiteral("downloading"));
        QVERIFY(listed.value(QStringLiteral("runningElsewhere")).toBool());
        const LumoraOutcome folders = m_lumora.run({QStringLiteral("folders")}, 30000);
        QVERIFY(folders.exitedWith(0));
        QCOMPARE(statusInLibrary(library, id), before);

        // It cannot take the download over.
        const LumoraOutcome resumed = m_lumora.run({QStringLiteral("resume"), QString::number(id)}, 30000);
        // Resume must refuse with 1 and name another Lumora as the holder.
        QVERIFY2(resumed.exitedWith(1), qPrintable(resumed.describe()));
        QVERIFY2(resumed.err.contains("another Lumora"), qPrintable(resumed.describe()));
        const LumoraOutcome removed = m_lumora.run({QStringLiteral("remove"), QString::number(id)}, 30000);
        QVERIFY2(removed.exitedWith(1), qPrintable(removed.describe()));
        // The refused remove leaves the record in place.
        QCOMPARE(listRecords().size(), 1);

        m_server->setThrottle(media, 0);
        // The full run timeout is allowed, since the rest of the clip must still download.
        QVERIFY(waitForExit(child, kRunTimeoutMs));
        QCOMPARE(child.exitCode(), 0);
        QCOMPARE(listRecords().first().toObject().value(QStringLiteral("status")).toString(),
                 QStringLiteral("successful"));
    }

    // On SIGHUP the child must stop its tools, record the download as stopped, and exit on its
    // own.
    void closedTerminalStopsTheToolsAndPauses()
    {
        REQUIRE_TOOLS();
        const QString media = QStringLiteral("/media/hangup.mp4");
        const QString url = servePage(QStringLiteral("hangup"), QStringLiteral("Hang-up"));
        m_server->setThrottle(media, m_clipBytes / 30);
        QProcess &child = m_lumora.start({QStringLiteral("download"), url});
        const qint64 id = waitUntilDownloading(child);
        QVERIFY(id > 0);
        // Taken before the signal, since once the child is gone its descendants can no longer be
        // found through it.
        const QList<qint64> tools = descendantProcesses(child.processId());
        QVERIFY(!tools.isEmpty());

        ::kill(pid_t(child.processId()), SIGHUP);
        QVERIFY(waitForExit(child, 30000));
        QCOMPARE(child.exitStatus(), QProcess::NormalExit);
        // With SIGHUP being 1 this is 129. NormalExit means the program caught the signal and
        // chose this code, rather than being ended by it.
        QCOMPARE(child.exitCode(), 128 + SIGHUP);
        for (qint64 tool : tools)
            QTRY_VERIFY2_WITH_TIMEOUT(!isProcessRunning(tool), qPrintable(QString::number(tool)), 10000);
        const QString library = m_lumora.dataHome() + QStringLiteral("/Lumora/lumora_library");
        // Compares the raw status number stored in the library, not the list output.
        QCOMPARE(statusInLibrary(library, id), QByteArray("2"));
    }

    // SIGKILL cannot be caught, so the program does nothing on the way out. Its tools must still
    // end within 10 seconds by themselves.
    void toolsEndWithAKilledProgram()
    {
        REQUIRE_TOOLS();
        const QString media = QStringLiteral("/media/orphan.mp4");
        const QString url = servePage(QStringLiteral("orphan"), QStringLiteral("Orphan"));
        m_server->setThrottle(media, m_clipBytes / 30);
        QProcess &child = m_lumora.start({QStringLiteral("download"), url});
        QVERIFY(waitUntilDownloading(child) > 0);
        const QList<qint64> tools = descendantProcesses(child.processId());
        QVERIFY(!tools.isEmpty());

        // Only the program dies; nobody stops its tools for it.
        ::kill(pid_t(child.processId()), SIGKILL);
        QVERIFY(waitForExit(child, 30000));
        for (qint64 tool : tools)
            QTRY_VERIFY2_WITH_TIMEOUT(!isProcessRunning(tool), qPrintable(QString::number(tool)), 10000);
    }

private:
    // Waits until the child reports its download running; the record id (0 on failure).
    qint64 waitUntilDownloading(QProcess &child)
    {
        QByteArray output;
        const auto reached = [&] {
            output += child.readAllStandardOutput();
            return output.contains(" downloading ");
        };
        // Fails when 30 seconds pass or the child has stopped. qFail records the failure but does
        // not leave the caller, so callers check for an id above 0.
        if (!QTest::qWaitFor(reached, 30000) || child.state() != QProcess::Running) {
            QTest::qFail(qPrintable(QStringLiteral("never downloading: ") + QString::fromUtf8(output)), __FILE__, __LINE__);
            return 0;
        }
        // In a fresh home the running download is the only record.
        const QJsonArray records = listRecords();
        return records.isEmpty() ? 0 : records.first().toObject().value(QStringLiteral("id")).toInteger();
    }

    // qWaitFor processes events while it polls, so the in-process server keeps answering the child
    // during the wait.
    static bool waitForExit(QProcess &process, int timeoutMs)
    {
        return QTest::qWaitFor([&process] { return process.state() == QProcess::NotRunning; }, timeoutMs);
    }

    // The stored status of the record, read straight from the library file.
    static QByteArray statusInLibrary(const QString &directory, qint64 id)
    {
        // Opens the library with LibraryStore itself, bypassing the program. Returns the status as
        // decimal text, or "none" when no file has this id.
        auto store = LibraryStore::open(directory);
        const std::optional<YdlFile> file = store->getFile(id);
        return file ? QByteArray::number(file->status) : QByteArray("none");
    }

    // Read, change, write: other keys in the settings file are kept, and a missing file starts
    // from an empty object.
    void setSetting(const char *key, const QString &value)
    {
        QFile file(m_lumora.dataHome() + QStringLiteral("/Lumora/lumora_settings.json"));
        nlohmann::json settings = nlohmann::json::object();
        if (file.open(QIODevice::ReadOnly)) {
            // The false argument makes parse return without throwing on malformed text.
            settings = nlohmann::json::parse(file.readAll().toStdString(), nullptr, false);
            file.close();
        }
        settings[key] = value.toStdString();
        QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        // Written with two-space indentation over the truncated file.
        file.write(QByteArray::fromStdString(settings.dump(2)));
    }

    // Registers /media/<slug>.mp4, served from the shared clip, and /watch/<slug>, a page with the
    // title and 3 seconds pointing at it. Returns the page URL; slug "song" gives .../watch/song.
    QString servePage(const QString &slug, const QString &title)
    {
        const QString media = QStringLiteral("/media/") + slug + QStringLiteral(".mp4");
        m_server->addFile(media, m_clip, QByteArrayLiteral("video/mp4"));
        VideoPage page;
        page.title = title;
        page.durationSeconds = 3;
        page.contentPath = media;
        m_server->addVideoPage(QStringLiteral("/watch/") + slug, page);
        return m_server->url(QStringLiteral("/watch/") + slug).toString();
    }

    // `lumora list --json`; an empty array when it fails (the failure is recorded).
    QJsonArray listRecords()
    {
        // A failure is recorded with qFail and an empty array is returned, so the size checks that
        // follow fail too.
        const LumoraOutcome outcome = m_lumora.run({QStringLiteral("list"), QStringLiteral("--json")}, 30000);
        if (!outcome.exitedWith(0)) {
            QTest::qFail(qPrintable(QStringLiteral("list failed: ") + outcome.describe()), __FILE__,
                         __LINE__);
            return {};
        }
        QJsonParseError error;
        const QJsonDocument document = QJsonDocument::fromJson(outcome.out, &error);
        if (error.error != QJsonParseError::NoError || !document.isArray()) {
            QTest::qFail(qPrintable(QStringLiteral("list printed no JSON array: ") + outcome.describe()),
                         __FILE__, __LINE__);
            return {};
        }
        return document.array();
    }

    // Built once for the whole suite from the program path and the run timeout. makeHome in init
    // gives each test a fresh home.
    LumoraRunner m_lumora{lumoraProgram(), kRunTimeoutMs};
    // Made new in init and destroyed in cleanup after the children are killed.
    std::unique_ptr<LocalMediaServer> m_server;
    // Empty until initTestCase makes the clip, and never set when the media tools are missing.
    QString m_clip;
    qint64 m_clipBytes = 0;
};

LUMORA_TEST_MAIN(LumoraCliTest)
#include "LumoraCliTest.moc"
