// SPDX-License-Identifier: GPL-3.0-or-later
// `lumora download` with many links (--batch-file, from a file or standard input) and without
// downloading again what the library holds (unless --again), against the local test site with
// the real yt-dlp and ffmpeg.
#include "LocalMediaServer.h"
#include "LumoraProcess.h"
#include "MediaFixtures.h"
#include "TestEnvironment.h"

#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

namespace {
// Time allowed for each run of the program that uses the real yt-dlp and ffmpeg: two minutes.
constexpr int kRunTimeoutMs = 120000;
}

class BatchCliTest : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    // The two-second clip is made only when the media tools are installed. Tests that serve pages
    // need it and guard themselves with REQUIRE_TOOLS, while the refusal test runs without it.
    void initTestCase()
    {
        unsetProxyVariables();
        if (mediaToolsInstalled()) {
            m_clip = makeTestFolder(QStringLiteral("clip")) + QStringLiteral("/clip.mp4");
            QString error;
            QVERIFY2(makeVideoClip(m_clip, 2, &error), qPrintable(error));
        }
    }

    // Each test gets a fresh home for the program and a plain HTTP server of its own.
    void init()
    {
        QVERIFY(m_lumora.makeHome());
        m_server = std::make_unique<LocalMediaServer>();
        QVERIFY(m_server->start());
    }

    void cleanup()
    {
        m_lumora.killAll();
        m_server.reset();
    }

    void unusableBatchFilesAreRefused_data()
    {
        QTest::addColumn<QByteArray>("content");
        QTest::addColumn<QString>("message");
        // The length is given so the bytes after the NUL byte stay in the content.
        QTest::newRow("binary") << QByteArray("https://example.com/a\n\x00\x01\x02", 24) << QStringLiteral("not a text file");
        QTest::newRow("invalid UTF-8") << QByteArray("https://example.com/\xff\xfe\n") << QStringLiteral("not a text file");
        QTest::newRow("empty") << QByteArray() << QStringLiteral("holds no http or https link");
        // Comments, a blank line and links with other schemes, including an http link behind "#",
        // all count as no link.
        QTest::newRow("only comments and other links")
            << QByteArray("# my list\n\nftp://example.com/a\njavascript:alert(1)\n# https://example.com/commented\n")
            << QStringLiteral("holds no http or https link");
    }
    // Each row is checked twice: the file with that content, then a path beside it that does not
    // exist. Both must exit with 2 and say why.
    void unusableBatchFilesAreRefused()
    {
        QFETCH(QByteArray, content);
        QFETCH(QString, message);
        const QString path = writeBatchFile(content);
        const LumoraOutcome outcome = m_lumora.run({QStringLiteral("download"), QStringLiteral("--batch-file"), path});
        QVERIFY2(outcome.exitedWith(2), qPrintable(outcome.describe()));
        QVERIFY2(QString::fromUtf8(outcome.err).contains(message), qPrintable(outcome.describe()));
        const LumoraOutcome missing = m_lumora.run(
            {QStringLiteral("download"), QStringLiteral("--batch-file"), path + QStringLiteral(".missing")});
        QVERIFY2(missing.exitedWith(2), qPrintable(missing.describe()));
        QVERIFY2(QString::fromUtf8(missing.err).contains(QStringLiteral("cannot read")), qPrintable(missing.describe()));
    }

    void batchFileDownloadsEachLinkInOrder()
    {
        REQUIRE_TOOLS();
        const QStringList links = servePages(3);
        // CRLF line ends, a comment, a blank line, a javascript link after the second link on the
        // same line, a "." stuck to the third link and the first link repeated at the end. Only
        // three files are expected.
        const QByteArray content = "# links for tonight\r\n" + links.at(0).toUtf8() + "\r\n\r\n" +
                                   links.at(1).toUtf8() + " javascript:alert(1)\r\n" + links.at(2).toUtf8() +
                                   ".\r\n" + links.at(0).toUtf8() + "\r\n";
        const LumoraOutcome outcome =
            m_lumora.run({QStringLiteral("download"), QStringLiteral("--batch-file"), writeBatchFile(content),
                          QStringLiteral("--video"), QStringLiteral("mp4")},
                         kRunTimeoutMs);
        QVERIFY2(outcome.exitedWith(0), qPrintable(outcome.describe()));
        QVERIFY2(QString::fromUtf8(outcome.err).contains(QStringLiteral("skipped, not an http or https link: javascript:alert(1)")),
                 qPrintable(outcome.describe()));
        expectFilesOf(outcome, {QStringLiteral("Batch clip 1.mp4"), QStringLiteral("Batch clip 2.mp4"),
                                QStringLiteral("Batch clip 3.mp4")});
        // One record each, in the order of the file (listed newest first), none for the skipped
        // or repeated link.
        const QJsonArray records = listRecords();
        QCOMPARE(records.size(), 3);
        QStringList urls;
        // The list comes newest first, so prepending puts the urls back in the order of the batch
        // file.
        for (const QJsonValue &record : records)
            urls.prepend(record.toObject().value(QStringLiteral("url")).toString());
        QCOMPARE(urls, links);
    }

    void batchFromStandardInput()
    {
        REQUIRE_TOOLS();
        const QStringList links = servePages(2);
        // Both links on one line, separated by a space. The file's path is handed to start as the
        // program's input for "--batch-file -".
        const QString input = writeBatchFile(links.join(QLatin1Char(' ')).toUtf8() + "\n");
        QProcess &process = m_lumora.start({QStringLiteral("download"), QStringLiteral("--batch-file"),
                                            QStringLiteral("-"), QStringLiteral("--audio"), QStringLiteral("mp3")},
                                           input);
        QVERIFY(process.waitForStarted());
        QVERIFY(QTest::qWaitFor([&process] { return process.state() == QProcess::NotRunning; }, kRunTimeoutMs));
        // start returns a bare QProcess, so the outcome is filled in by hand to reuse exitedWith
        // and describe.
        LumoraOutcome outcome;
        outcome.finished = true;
        outcome.exitStatus = process.exitStatus();
        outcome.exitCode = process.exitCode();
        outcome.out = process.readAllStandardOutput();
        outcome.err = process.readAllStandardError();
        QVERIFY2(outcome.exitedWith(0), qPrintable(outcome.describe()));
        expectFilesOf(outcome, {QStringLiteral("Batch clip 1.mp3"), QStringLiteral("Batch clip 2.mp3")});
    }

    void whatTheLibraryHoldsIsNotDownloadedAgain()
    {
        REQUIRE_TOOLS();
        const QString link = servePages(1).first();
        const LumoraOutcome first = m_lumora.run({QStringLiteral("download"), link}, kRunTimeoutMs);
        QVERIFY2(first.exitedWith(0), qPrintable(first.describe()));
        // The program prints the downloaded file's path as its last line of output.
        const QString path = first.outLines().last();
        QVERIFY(QFileInfo(path).isFile());
        // Page requests so far, to prove that the next run fetches nothing.
        const int pageRequests = requestsFor(link);

        // The same link, written another way: its file's path, nothing fetched, no new record.
        const QString sameLink = QString(link).replace(QStringLiteral("http://"), QStringLiteral("HTTP://")) +
                                 QStringLiteral("?utm_source=newsletter#start");
        const LumoraOutcome second = m_lumora.run({QStringLiteral("download"), sameLink}, kRunTimeoutMs);
        QVERIFY2(second.exitedWith(0), qPrintable(second.describe()));
        QCOMPARE(second.outLines(), QStringList{path});
        QCOMPARE(requestsFor(link), pageRequests);
        QCOMPARE(listRecords().size(), 1);

        // Another link that yt-dlp resolves to the same page: found once the metadata is known.
        m_server->addRedirect(QStringLiteral("/go/batch-clip-1"), QUrl(link));
        const LumoraOutcome redirected = m_lumora.run(
            {QStringLiteral("download"), m_server->url(QStringLiteral("/go/batch-clip-1")).toString()}, kRunTimeoutMs);
        QVERIFY2(redirected.exitedWith(0), qPrintable(redirected.describe()));
        QCOMPARE(redirected.outLines().last(), path);
        QCOMPARE(listRecords().size(), 1);

        // --again downloads it anyway, beside the first.
        const LumoraOutcome again = m_lumora.run({QStringLiteral("download"), link, QStringLiteral("--again")},
                                                 kRunTimeoutMs);
        QVERIFY2(again.exitedWith(0), qPrintable(again.describe()));
        const QString secondPath = again.outLines().last();
        QVERIFY(secondPath != path);
        QVERIFY(QFileInfo(secondPath).isFile());
        QCOMPARE(listRecords().size(), 2);

        // A record whose file is gone does not count: downloaded again without asking.
        QVERIFY(QFile::remove(path));
        QVERIFY(QFile::remove(secondPath));
        const LumoraOutcome gone = m_lumora.run({QStringLiteral("download"), link}, kRunTimeoutMs);
        QVERIFY2(gone.exitedWith(0), qPrintable(gone.describe()));
        QVERIFY(QFileInfo(gone.outLines().last()).isFile());
        QCOMPARE(listRecords().size(), 3);
    }

    // A link given twice, in any spelling that cleans to the same link, on the command line or in
    // the batch file, is downloaded once; links glued by a no-break space, a line separator or a
    // next-line character are told apart, and a line separator ends a comment.
    void eachMediaIsDownloadedOnceHoweverItsLinkIsWritten()
    {
        REQUIRE_TOOLS();
        const QStringList links = servePages(3);
        const QString first = links.at(0);
        // A comment ended by U+2028. Then link 2 glued by U+00A0 to the first link with a trailing
        // slash, U+2028, and link 3 glued by U+0085 to the first link with a tracking parameter.
        // On the command line the first link comes again with a fragment. Every spelling of the
        // first link must come to one download.
        const QString content = QStringLiteral("# a comment ends at a line separator") + QChar(0x2028) + links.at(1) +
                                QChar(0x00A0) + first + QStringLiteral("/") + QChar(0x2028) +
                                links.at(2) + QChar(0x0085) + first + QStringLiteral("?utm_source=x\n");
        const LumoraOutcome outcome =
            m_lumora.run({QStringLiteral("download"), first, first + QStringLiteral("#t=3"), QStringLiteral("--batch-file"),
                          writeBatchFile(content.toUtf8()), QStringLiteral("--video"), QStringLiteral("mp4")},
                         kRunTimeoutMs);
        QVERIFY2(outcome.exitedWith(0), qPrintable(outcome.describe()));
        // No "skipped" message means each separator split the links apart cleanly.
        QVERIFY2(!outcome.err.contains("skipped"), qPrintable(outcome.describe()));
        QCOMPARE(listRecords().size(), 3);
        QStringList names;
        // Only output lines that name existing files are counted.
        for (const QString &line : outcome.outLines())
            if (QFileInfo(line).isFile())
                names.append(QFileInfo(line).fileName());
        names.sort();
        QCOMPARE(names, (QStringList{QStringLiteral("Batch clip 1.mp4"), QStringLiteral("Batch clip 2.mp4"),
                                     QStringLiteral("Batch clip 3.mp4")}));
    }

    // A playlist in a batch is named and not downloaded as one media: known by its link (holding
    // "list"), or by yt-dlp's metadata for a feed whose link does not say so.
    void aPlaylistIsNotDownloadedAsOneMedia()
    {
        REQUIRE_TOOLS();
        const QStringList links = servePages(2);
        const QList<FeedItem> items{{QStringLiteral("Batch clip 1"), links.at(0)},
                                    {QStringLiteral("Batch clip 2"), links.at(1)}};
        // Both feeds hold the same two items. The first path holds "list", so its link gives it
        // away; "road.rss" does not, so it is only known from yt-dlp's metadata.
        m_server->addPlaylistFeed(QStringLiteral("/feed/pl-list-3.xml"), QStringLiteral("Road trip 3"), items);
        m_server->addPlaylistFeed(QStringLiteral("/feed/road.rss"), QStringLiteral("Road trip"), items);
        const QString named = m_server->url(QStringLiteral("/feed/pl-list-3.xml")).toString();
        const QString unnamed = m_server->url(QStringLiteral("/feed/road.rss")).toString();
        const LumoraOutcome outcome =
            m_lumora.run({QStringLiteral("download"), named, unnamed, links.at(0)}, kRunTimeoutMs);
        // Exit status 1 because two of the three links were not downloaded, while the plain link
        // still is.
        QVERIFY2(outcome.exitedWith(1), qPrintable(outcome.describe()));
        const QString err = QString::fromUtf8(outcome.err);
        QVERIFY2(err.contains(QStringLiteral("not downloaded, a playlist: ") + named), qPrintable(outcome.describe()));
        QVERIFY2(err.contains(QLatin1String("is a playlist, not one media")), qPrintable(outcome.describe()));
        expectFilesOf(outcome, {QStringLiteral("Batch clip 1.mp4")});
        const QJsonArray records = listRecords();
        QCOMPARE(records.size(), 1);
        QCOMPARE(records.first().toObject().value(QStringLiteral("url")).toString(), links.at(0));
    }

    // A copy counts only when it is what is asked for: the same kind, format and part.
    void aCopyCountsOnlyWhenItIsWhatIsAskedFor()
    {
        REQUIRE_TOOLS();
        const QString link = servePages(1).first();
        // Returns the last output line of a successful run, else an empty string. A failed run
        // then fails the isFile checks that follow.
        const auto download = [&](const QStringList &options) {
            const LumoraOutcome outcome = m_lumora.run(QStringList{QStringLiteral("download"), link} + options, kRunTimeoutMs);
            return outcome.exitedWith(0) && !outcome.outLines().isEmpty() ? outcome.outLines().last() : QString();
        };
        // Only the first second of the clip, as mp4.
        const QString part = download({QStringLiteral("--from"), QStringLiteral("00:00:00"), QStringLiteral("--to"),
                                       QStringLiteral("00:00:01"), QStringLiteral("--video"), QStringLiteral("mp4")});
        QVERIFY(QFileInfo(part).isFile());
        const QString whole = download({QStringLiteral("--video"), QStringLiteral("mp4")});
        QVERIFY2(QFileInfo(whole).isFile() && whole != part, qPrintable(whole));
        const QString m4a = download({QStringLiteral("--audio"), QStringLiteral("m4a")});
        QVERIFY2(m4a.endsWith(QLatin1String(".m4a")) && QFileInfo(m4a).isFile(), qPrintable(m4a));
        const QString mkv = download({QStringLiteral("--video"), QStringLiteral("mkv")});
        QVERIFY2(mkv.endsWith(QLatin1String(".mkv")) && QFileInfo(mkv).isFile(), qPrintable(mkv));
        // The part, the whole mp4, the m4a and the mkv are four different copies, each with its
        // own record.
        QCOMPARE(listRecords().size(), 4);

        // Asked again, each is found: its path, no new record.
        QCOMPARE(download({QStringLiteral("--audio"), QStringLiteral("m4a")}), m4a);
        QCOMPARE(download({QStringLiteral("--video"), QStringLiteral("mp4")}), whole);
        QCOMPARE(download({QStringLiteral("--from"), QStringLiteral("00:00:00"), QStringLiteral("--to"),
                           QStringLiteral("00:00:01"), QStringLiteral("--video"), QStringLiteral("mp4")}),
                 part);
        QCOMPARE(listRecords().size(), 4);
    }

private:
    // Serves count pages "/watch/batch-clip-N" titled "Batch clip N", each pointing at its own
    // media path backed by the clip. Returns their links in order. It needs m_clip, so only tests
    // with the tools may call it.
    QStringList servePages(int count)
    {
        QStringList links;
        for (int i = 1; i <= count; ++i) {
            const QString slug = QStringLiteral("batch-clip-%1").arg(i);
            const QString media = QStringLiteral("/media/") + slug + QStringLiteral(".mp4");
            m_server->addFile(media, m_clip, QByteArrayLiteral("video/mp4"));
            VideoPage page;
            page.title = QStringLiteral("Batch clip %1").arg(i);
            page.durationSeconds = 2;
            page.contentPath = media;
            m_server->addVideoPage(QStringLiteral("/watch/") + slug, page);
            links.append(m_server->url(QStringLiteral("/watch/") + slug).toString());
        }
        return links;
    }

    // Counts the request log entries that contain the link's path.
    int requestsFor(const QString &link)
    {
        return int(m_server->requestLog().filter(QUrl(link).path()).size());
    }

    // Only the last names.size() output lines are checked. Each must be an existing file, and
    // their file names must match names in order. Earlier lines are ignored.
    static void expectFilesOf(const LumoraOutcome &outcome, const QStringList &names)
    {
        const QStringList lines = outcome.outLines();
        QVERIFY2(lines.size() >= names.size(), qPrintable(outcome.describe()));
        QStringList found;
        for (const QString &path : lines.mid(lines.size() - names.size())) {
            QVERIFY2(QFileInfo(path).isFile(), qPrintable(path));
            found.append(QFileInfo(path).fileName());
        }
        QCOMPARE(found, names);
    }

    QString writeBatchFile(const QByteArray &content)
    {
        // A new test folder each call, so earlier batch files stay untouched.
        const QString path = makeTestFolder(QStringLiteral("batch")) + QStringLiteral("/links.txt");
        QFile file(path);
        if (file.open(QIODevice::WriteOnly))
            file.write(content);
        return path;
    }

    // Lists the library through "list --json". A failed run gives an empty array, so the size
    // checks that follow fail.
    QJsonArray listRecords()
    {
        const LumoraOutcome outcome = m_lumora.run({QStringLiteral("list"), QStringLiteral("--json")}, 30000);
        if (!outcome.exitedWith(0))
            return {};
        return QJsonDocument::fromJson(outcome.out).array();
    }

    // Runner for the real program with the two-minute timeout. It has a home of its own, remade in
    // init.
    LumoraRunner m_lumora{lumoraProgram(), kRunTimeoutMs};
    std::unique_ptr<LocalMediaServer> m_server;
    QString m_clip;
};

LUMORA_TEST_MAIN(BatchCliTest)
#include "BatchCliTest.moc"
