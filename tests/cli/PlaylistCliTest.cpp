// SPDX-License-Identifier: GPL-3.0-or-later
#include "LocalMediaServer.h"
#include "LumoraProcess.h"
#include "MediaFixtures.h"
#include "TestEnvironment.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <memory>

// `lumora playlist` as a user runs it, with the real yt-dlp and ffmpeg against a feed of 80
// entries served on loopback (yt-dlp reads an RSS feed as a playlist).
class PlaylistCliTest : public QObject
{
    Q_OBJECT

    LumoraRunner m_lumora{lumoraProgram(), 120000};
    // Recreated in init() and dropped in cleanup(), so each test function starts with a new server
    // and an empty request log.
    std::unique_ptr<LocalMediaServer> m_server;
    // Path of the one-second clip made once in initTestCase(). Every video page serves it as
    // /clip.mp4, so all 80 entries download the same media under different titles. It stays empty
    // when the tools are missing.
    QString m_clip;
    // Rebuilt in init() from the current server's URLs, so index i holds "Clip i+1"; for example,
    // m_items.at(61) is entry 62.
    QList<FeedItem> m_items;
    // Set once in initTestCase(). Every download test skips when it is false.
    // badArgumentsExitWithStatusTwo does not check it, because lumora must reject those arguments
    // before any tool runs.
    bool m_toolsInstalled = false;

    QString feedLink() const { return m_server->url(QStringLiteral("/playlist.rss")).toString(); }

    // Runs `lumora list --folder <folder> --json` and parses stdout as a JSON array. The exit
    // status is not checked. Output that is not a JSON array gives an empty QJsonArray, as
    // QJsonDocument does for invalid input.
    QJsonArray listed(const QString &folder)
    {
        const LumoraOutcome outcome =
            m_lumora.run({QStringLiteral("list"), QStringLiteral("--folder"), folder, QStringLiteral("--json")});
        return QJsonDocument::fromJson(outcome.out).array();
    }

    // A feed of three entries whose third is the first again.
    QString serveRepeatingFeed()
    {
        // The feed has three entries but only two distinct links. The tests rely on that to expect
        // two stored records after choosing all three.
        m_server->addPlaylistFeed(QStringLiteral("/repeat.rss"), QStringLiteral("Twice"),
                                  {m_items.at(0), m_items.at(1), m_items.at(0)});
        return m_server->url(QStringLiteral("/repeat.rss")).toString();
    }

private Q_SLOTS:
    void initTestCase()
    {
        unsetProxyVariables();
        // Both programs must be found; either one missing disables every download test.
        m_toolsInstalled = !ytDlpProgram().isEmpty() && !ffmpegProgram().isEmpty();
        if (!m_toolsInstalled)
            return;
        m_clip = makeTestFolder(QStringLiteral("clip")) + QStringLiteral("/clip.mp4");
        QString error;
        // The clip is one second long, which keeps each of the many downloads short.
        QVERIFY2(makeVideoClip(m_clip, 1, &error), qPrintable(error));
    }

    void init()
    {
        // A QVERIFY failure inside init() fails the current test function before its body runs.
        QVERIFY(m_lumora.makeHome());
        m_server = std::make_unique<LocalMediaServer>();
        // The server must be started before the loop below, because the entry links are built from
        // m_server->url().
        QVERIFY(m_server->start());
        m_server->addFile(QStringLiteral("/clip.mp4"), m_clip, "video/mp4");
        m_items.clear();
        // Numbering from 1 to 80 makes the printed entry number equal i, which the output checks
        // depend on.
        for (int i = 1; i <= 80; ++i) {
            const QString path = QStringLiteral("/video/%1").arg(i);
            m_server->addVideoPage(path, {QStringLiteral("Clip %1").arg(i), 1, QStringLiteral("/clip.mp4"), {}, {}});
            m_items.append({QStringLiteral("Clip %1").arg(i), m_server->url(path).toString()});
        }
        // The angle brackets in the title test that it reaches the output unchanged, as "Road
        // <trip>".
        m_server->addPlaylistFeed(QStringLiteral("/playlist.rss"), QStringLiteral("Road <trip>"), m_items);
    }

    void cleanup()
    {
        // Any lumora process still running is stopped before its server is destroyed on the next
        // line.
        m_lumora.killAll();
        m_server.reset();
    }

    void badArgumentsExitWithStatusTwo_data()
    {
        // Each row gives the arguments and a text that stderr must contain, naming the argument
        // that was refused.
        QTest::addColumn<QStringList>("arguments");
        QTest::addColumn<QString>("mention");
        const QString link = QStringLiteral("http://127.0.0.1:9/list");
        QTest::newRow("no link") << QStringList{QStringLiteral("playlist")} << QStringLiteral("link");
        QTest::newRow("ftp link") << QStringList{QStringLiteral("playlist"), QStringLiteral("ftp://x/list")}
                                  << QStringLiteral("ftp://x/list");
        // --all and --select are mutually exclusive, so a valid link is still rejected here.
        QTest::newRow("select and all") << QStringList{QStringLiteral("playlist"), link, QStringLiteral("--all"),
                                                       QStringLiteral("--select"), QStringLiteral("1")}
                                        << QStringLiteral("--all");
        // The invalid --select values are zero, a reversed range, a non-number, an empty item and
        // a negative number.
        for (const char *bad : {"0", "3-1", "a", "1,,2", "-4"})
            QTest::newRow(bad) << QStringList{QStringLiteral("playlist"), link, QStringLiteral("--select"),
                                              QString::fromLatin1(bad)}
                               << QStringLiteral("--select");
    }

    void badArgumentsExitWithStatusTwo()
    {
        QFETCH(QStringList, arguments);
        QFETCH(QString, mention);
        // A 30-second limit replaces the runner's default of 120 seconds, since these runs end at
        // argument checking.
        const LumoraOutcome outcome = m_lumora.run(arguments, 30000);
        QVERIFY2(outcome.exitedWith(2), qPrintable(outcome.describe()));
        QVERIFY2(QString::fromUtf8(outcome.err).contains(mention), qPrintable(outcome.describe()));
        // The empty request log shows that the arguments were rejected before lumora fetched
        // anything from the local server.
        QVERIFY(m_server->requestLog().isEmpty());
    }

    void listsEveryEntryWithItsNumberAndStoresNothing()
    {
        if (!m_toolsInstalled)
            QSKIP("yt-dlp or ffmpeg is not installed");
        const LumoraOutcome outcome = m_lumora.run({QStringLiteral("playlist"), feedLink()});
        QVERIFY2(outcome.exitedWith(0), qPrintable(outcome.describe()));
        const QStringList lines = outcome.outLines();
        // 81 lines are expected: the playlist title, then one line per entry.
        QCOMPARE(lines.size(), 81);
        QCOMPARE(lines.first(), QStringLiteral("Road <trip>"));
        // Each entry line has the number right-aligned in four columns, then two spaces, the
        // title, two spaces and the link. The last row checks this with "  80".
        QVERIFY2(lines.at(1).contains(QLatin1String("   1  Clip 1  ") + m_items.first().link), qPrintable(lines.at(1)));
        QVERIFY2(lines.last().contains(QLatin1String("  80  Clip 80  ") + m_items.last().link),
                 qPrintable(lines.last()));
        // A bare listing must store nothing. The check through folder "6" expects no records here,
        // while noFolderAndUnreachablePlaylists expects one there after a --no-folder download.
        QVERIFY(listed(QStringLiteral("6")).isEmpty());
    }

    void chosenEntriesDownloadIntoANewFolderInTheOrderGiven()
    {
        if (!m_toolsInstalled)
            QSKIP("yt-dlp or ffmpeg is not installed");
        const LumoraOutcome outcome =
            m_lumora.run({QStringLiteral("playlist"), feedLink(), QStringLiteral("--select"), QStringLiteral("62,3")});
        QVERIFY2(outcome.exitedWith(0), qPrintable(outcome.describe()));
        const QStringList lines = outcome.outLines();
        QVERIFY2(lines.first().startsWith(QLatin1String("Folder ")), qPrintable(outcome.describe()));
        QVERIFY(lines.first().endsWith(QLatin1String(": Road <trip>")));
        // The folder is taken from a line like "Folder 7: Road <trip>": the second space-separated
        // field is "7:", and chopped(1) drops the colon to give "7". This only works while the
        // folder name contains no space.
        const QString folder = lines.first().section(QLatin1Char(' '), 1, 1).chopped(1);
        // Two finished files, printed last in the order given (progress lines come before).
        QVERIFY2(lines.size() >= 3, qPrintable(outcome.describe()));
        // The second-to-last line is the first chosen entry (62), and the last line is the second
        // chosen entry (3).
        QVERIFY2(lines.at(lines.size() - 2).endsWith(QLatin1String("/Clip 62.mp4")), qPrintable(outcome.describe()));
        QVERIFY2(lines.last().endsWith(QLatin1String("/Clip 3.mp4")), qPrintable(outcome.describe()));
        // Made from the last chosen to the first: the folder lists them in the order made, and
        // the first chosen has the highest id.
        const QJsonArray inFolder = listed(folder);
        QCOMPARE(inFolder.size(), 2);
        // Index 2 is entry 3 and index 61 is entry 62. So the folder lists entry 3 first, even
        // though it was chosen second.
        QCOMPARE(inFolder.at(0).toObject().value(QStringLiteral("url")).toString(), m_items.at(2).link);
        QCOMPARE(inFolder.at(1).toObject().value(QStringLiteral("url")).toString(), m_items.at(61).link);
        // The later record in the folder has the larger id. Together with the URL order above,
        // this shows entry 62 was stored after entry 3.
        QVERIFY(inFolder.at(1).toObject().value(QStringLiteral("id")).toInteger() >
                inFolder.at(0).toObject().value(QStringLiteral("id")).toInteger());
    }

    // Downloading a playlist again reuses its folder and downloads nothing the library holds as
    // asked; an entry the playlist lists twice is downloaded once.
    void aPlaylistDownloadedAgainReusesItsFolderAndTheLibrary()
    {
        if (!m_toolsInstalled)
            QSKIP("yt-dlp or ffmpeg is not installed");
        // Each run below uses this three-entry feed, whose third entry repeats its first.
        const QString link = serveRepeatingFeed();
        LumoraOutcome outcome = m_lumora.run({QStringLiteral("playlist"), link, QStringLiteral("--all")});
        QVERIFY2(outcome.exitedWith(0), qPrintable(outcome.describe()));
        QVERIFY2(outcome.outLines().first().startsWith(QLatin1String("Folder ")), qPrintable(outcome.describe()));
        const QString folderLine = outcome.outLines().first();
        const QString folder = folderLine.section(QLatin1Char(' '), 1, 1).chopped(1);
        // --all chose three entries, but the repeated link gives only two records in the folder.
        QCOMPARE(listed(folder).size(), 2);
        // Folder "1" also holds exactly two records, so the repeat added nothing there either.
        QCOMPARE(listed(QStringLiteral("1")).size(), 2);

        // Entry 3 repeats entry 1, so both chosen entries are already held in the requested form.
        outcome = m_lumora.run({QStringLiteral("playlist"), link, QStringLiteral("--select"), QStringLiteral("3,2")});
        QVERIFY2(outcome.exitedWith(0), qPrintable(outcome.describe()));
        // An identical first line means the same folder number was reused rather than a new folder
        // made.
        QCOMPARE(outcome.outLines().first(), folderLine);
        // Exactly one "not downloaded again" line is expected per chosen entry: two here.
        QVERIFY2(outcome.outLines().filter(QLatin1String("not downloaded again")).size() == 2, qPrintable(outcome.describe()));
        QCOMPARE(listed(folder).size(), 2);
        QCOMPARE(listed(QStringLiteral("1")).size(), 2);

        // Not what is asked for: as MP3 they are downloaded, into the same folder.
        outcome = m_lumora.run({QStringLiteral("playlist"), link, QStringLiteral("--all"), QStringLiteral("--audio"),
                                QStringLiteral("mp3")});
        QVERIFY2(outcome.exitedWith(0), qPrintable(outcome.describe()));
        QCOMPARE(outcome.outLines().first(), folderLine);
        // The run's last printed line is an .mp3 file.
        QVERIFY2(outcome.outLines().last().endsWith(QLatin1String(".mp3")), qPrintable(outcome.describe()));
        // The folder now holds four records: the two videos plus the two MP3s.
        QCOMPARE(listed(folder).size(), 4);
    }

    // With --new, choosing an entry that repeats a new one chooses that new one.
    void aRepeatedNewEntryIsTheEntryItRepeats()
    {
        if (!m_toolsInstalled)
            QSKIP("yt-dlp or ffmpeg is not installed");
        const QString link = serveRepeatingFeed();
        LumoraOutcome outcome = m_lumora.run(
            {QStringLiteral("playlist"), link, QStringLiteral("--new"), QStringLiteral("--select"), QStringLiteral("3,1")});
        QVERIFY2(outcome.exitedWith(0), qPrintable(outcome.describe()));
        QVERIFY2(outcome.outLines().contains(QStringLiteral("Entry 3 is the same as entry 1")), qPrintable(outcome.describe()));
        // The repeated entry resolves to the original, so the only file made is Clip 1.
        QVERIFY2(outcome.outLines().last().endsWith(QLatin1String("/Clip 1.mp4")), qPrintable(outcome.describe()));
        // Folder "1" holds one record, so the link was stored only once.
        QCOMPARE(listed(QStringLiteral("1")).size(), 1);

        outcome = m_lumora.run(
            {QStringLiteral("playlist"), link, QStringLiteral("--new"), QStringLiteral("--select"), QStringLiteral("3")});
        // Exit status 1, not 2: the arguments parse, but entry 3 is refused once the feed has been
        // read.
        QVERIFY2(outcome.exitedWith(1), qPrintable(outcome.describe()));
        QVERIFY2(QString::fromUtf8(outcome.err).contains(QLatin1String("entry 3 is not new")), qPrintable(outcome.describe()));
    }

    void noFolderAndUnreachablePlaylists()
    {
        if (!m_toolsInstalled)
            QSKIP("yt-dlp or ffmpeg is not installed");
        const LumoraOutcome single = m_lumora.run(
            {QStringLiteral("playlist"), feedLink(), QStringLiteral("--select"), QStringLiteral("2"),
             QStringLiteral("--no-folder"), QStringLiteral("--audio"), QStringLiteral("mp3")});
        QVERIFY2(single.exitedWith(0), qPrintable(single.describe()));
        // With --no-folder, the output does not start with a Folder line.
        QVERIFY2(!single.outLines().first().startsWith(QLatin1String("Folder")), qPrintable(single.describe()));
        QVERIFY2(single.outLines().last().endsWith(QLatin1String("/Clip 2.mp3")), qPrintable(single.describe()));
        // Folder "4" stays empty while folder "2" gains the one MP3 record.
        QVERIFY(listed(QStringLiteral("4")).isEmpty());
        QCOMPARE(listed(QStringLiteral("2")).size(), 1);

        const LumoraOutcome missing = m_lumora.run(
            {QStringLiteral("playlist"), m_server->url(QStringLiteral("/gone/list")).toString(), QStringLiteral("--all")});
        QVERIFY2(missing.exitedWith(1), qPrintable(missing.describe()));
        QVERIFY2(QString::fromUtf8(missing.err).contains(QLatin1String("cannot list the playlist")),
                 qPrintable(missing.describe()));
        // Folder "6" still holds only the record from the first run, so the failed listing stored
        // nothing.
        QCOMPARE(listed(QStringLiteral("6")).size(), 1);

        const LumoraOutcome beyond = m_lumora.run(
            {QStringLiteral("playlist"), feedLink(), QStringLiteral("--select"), QStringLiteral("81")});
        QVERIFY2(beyond.exitedWith(1), qPrintable(beyond.describe()));
        QVERIFY(QString::fromUtf8(beyond.err).contains(QLatin1String("80 entries")));
        QCOMPARE(listed(QStringLiteral("6")).size(), 1);
    }
};

LUMORA_TEST_MAIN(PlaylistCliTest)
#include "PlaylistCliTest.moc"
