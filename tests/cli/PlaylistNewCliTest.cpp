// SPDX-License-Identifier: GPL-3.0-or-later
// `lumora playlist URL --new` as a user runs it, with the real yt-dlp and ffmpeg against a feed
// on loopback that grows between two checks: only the entries the playlist's folder does not
// hold are listed and downloaded, and one the library holds elsewhere joins it without a download.
#include "GrowingPlaylist.h"
#include "LocalMediaServer.h"
#include "LumoraProcess.h"
#include "MediaFixtures.h"
#include "TestEnvironment.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <memory>

class PlaylistNewCliTest : public QObject
{
    Q_OBJECT

    LumoraRunner m_lumora{lumoraProgram(), 120000};
    // Recreated in init(), so each test function sees a new server and an empty request log.
    std::unique_ptr<LocalMediaServer> m_server;
    // Built on *m_server, which is why cleanup() resets it before resetting the server.
    std::unique_ptr<GrowingPlaylist> m_playlist;
    QString m_clip;
    bool m_toolsInstalled = false;

    // Parses `lumora list --folder <folder> --json` as a JSON array without checking the exit
    // status. Output that is not an array gives an empty array.
    QJsonArray listed(const QString &folder)
    {
        const LumoraOutcome outcome =
            m_lumora.run({QStringLiteral("list"), QStringLiteral("--folder"), folder, QStringLiteral("--json")});
        return QJsonDocument::fromJson(outcome.out).array();
    }

    // The URLs are sorted so that comparisons do not depend on the order in which a folder lists
    // its records.
    static QStringList links(const QJsonArray &records)
    {
        QStringList urls;
        for (const QJsonValue &record : records)
            urls.append(record.toObject().value(QStringLiteral("url")).toString());
        urls.sort();
        return urls;
    }

    LumoraOutcome playlist(const QStringList &more)
    {
        // Always prepends `playlist` and the growing feed's link, so callers pass only the
        // options.
        return m_lumora.run(QStringList{QStringLiteral("playlist"), m_playlist->link()} + more);
    }

private Q_SLOTS:
    void initTestCase()
    {
        unsetProxyVariables();
        // When either tool is missing, only newWithoutAFolderIsRefused runs; it needs no download.
        m_toolsInstalled = !ytDlpProgram().isEmpty() && !ffmpegProgram().isEmpty();
        if (!m_toolsInstalled)
            return;
        m_clip = makeTestFolder(QStringLiteral("clip")) + QStringLiteral("/clip.mp4");
        QString error;
        QVERIFY2(makeVideoClip(m_clip, 1, &error), qPrintable(error));
    }

    void init()
    {
        QVERIFY(m_lumora.makeHome());
        m_server = std::make_unique<LocalMediaServer>();
        QVERIFY(m_server->start());
        m_server->addFile(QStringLiteral("/clip.mp4"), m_clip, "video/mp4");
        m_playlist = std::make_unique<GrowingPlaylist>(*m_server, QStringLiteral("Growing"), QStringLiteral("/clip.mp4"));
        // Each test starts with a three-entry feed; later growTo() calls add entries to the same
        // feed.
        m_playlist->growTo(3);
    }

    void cleanup()
    {
        m_lumora.killAll();
        m_playlist.reset();
        m_server.reset();
    }

    void newWithoutAFolderIsRefused()
    {
        // --new needs a folder to compare against, so combining it with --no-folder is an argument
        // error (status 2).
        const LumoraOutcome outcome = playlist({QStringLiteral("--new"), QStringLiteral("--no-folder")});
        QVERIFY2(outcome.exitedWith(2), qPrintable(outcome.describe()));
        QVERIFY2(QString::fromUtf8(outcome.err).contains(QLatin1String("--no-folder")), qPrintable(outcome.describe()));
        // The empty request log shows the refusal came before the feed was fetched.
        QVERIFY(m_server->requestLog().isEmpty());
    }

    void onlyTheNewEntriesAreListedAndDownloaded()
    {
        if (!m_toolsInstalled)
            QSKIP("yt-dlp or ffmpeg is not installed");
        // No folder remembers the playlist: every entry is new.
        LumoraOutcome outcome = playlist({QStringLiteral("--new")});
        QVERIFY2(outcome.exitedWith(0), qPrintable(outcome.describe()));
        QStringList lines = outcome.outLines();
        // Five lines are expected for three entries. Entry lines start at index 2, so two lines
        // come before them.
        QCOMPARE(lines.size(), 5);
        QVERIFY2(lines.at(2).contains(QLatin1String("   1  Clip 1  ") + m_playlist->entryLink(1)), qPrintable(lines.at(2)));

        outcome = playlist({QStringLiteral("--new"), QStringLiteral("--select"), QStringLiteral("1,2")});
        QVERIFY2(outcome.exitedWith(0), qPrintable(outcome.describe()));
        QVERIFY2(outcome.outLines().first().endsWith(QLatin1String(": Growing")), qPrintable(outcome.describe()));
        // The folder number is cut from "Folder N: Growing" by taking "N:" and dropping its colon.
        const QString folder = outcome.outLines().first().section(QLatin1Char(' '), 1, 1).chopped(1);
        QCOMPARE(links(listed(folder)), (QStringList{m_playlist->entryLink(1), m_playlist->entryLink(2)}));

        // The playlist grows; its fourth entry is downloaded on its own first (in no folder).
        m_playlist->growTo(4);
        // Entry 4 goes into the library through a plain download, outside the playlist's folder.
        outcome = m_lumora.run({QStringLiteral("download"), m_playlist->entryLink(4)});
        QVERIFY2(outcome.exitedWith(0), qPrintable(outcome.describe()));
        // The count of requests for entry 4's page is recorded now, so a later refetch would show
        // as a larger count.
        const int fourthPageAsked = m_playlist->pageRequests(4);

        outcome = playlist({QStringLiteral("--new")});
        QVERIFY2(outcome.exitedWith(0), qPrintable(outcome.describe()));
        lines = outcome.outLines();
        // Only entries 3 and 4 are new: one line before them and none for entries 1 and 2.
        QCOMPARE(lines.size(), 3);
        // Entries keep their feed numbers (3 and 4) rather than being renumbered from 1.
        QVERIFY2(lines.at(1).contains(QLatin1String("   3  Clip 3  ")), qPrintable(outcome.describe()));
        QVERIFY2(lines.at(2).contains(QLatin1String("   4  Clip 4  ")), qPrintable(outcome.describe()));

        outcome = playlist({QStringLiteral("--new"), QStringLiteral("--select"), QStringLiteral("2")});
        // Entry 2 is already in the folder, so choosing it with --new fails at run time with
        // status 1.
        QVERIFY2(outcome.exitedWith(1), qPrintable(outcome.describe()));
        QVERIFY2(QString::fromUtf8(outcome.err).contains(QLatin1String("entry 2 is not new")), qPrintable(outcome.describe()));

        outcome = playlist({QStringLiteral("--all"), QStringLiteral("--new")});
        QVERIFY2(outcome.exitedWith(0), qPrintable(outcome.describe()));
        // The existing folder is reused, named exactly as in the first download.
        QVERIFY2(outcome.outLines().first() == QStringLiteral("Folder %1: Growing").arg(folder), qPrintable(outcome.describe()));
        // Only entry 3 is downloaded, so its file is the last line printed. Entry 4 comes from the
        // library.
        QVERIFY2(outcome.outLines().last().endsWith(QLatin1String("/Clip 3.mp4")), qPrintable(outcome.describe()));
        QCOMPARE(links(listed(folder)), (QStringList{m_playlist->entryLink(1), m_playlist->entryLink(2),
                                                     m_playlist->entryLink(3), m_playlist->entryLink(4)}));
        QCOMPARE(m_playlist->pageRequests(4), fourthPageAsked); // joined without a second download
        // Folder "1" holds four records, one per distinct link, so joining entry 4 did not add a
        // duplicate there.
        QCOMPARE(listed(QStringLiteral("1")).size(), 4);

        outcome = playlist({QStringLiteral("--all"), QStringLiteral("--new")});
        QVERIFY2(outcome.exitedWith(0), qPrintable(outcome.describe()));
        // Once the folder holds every entry, the output is this single line and the run still
        // exits with 0.
        QCOMPARE(outcome.outLines(), QStringList{QStringLiteral("No new entries.")});
    }

    void aPlaylistThatCannotBeListedChangesNothing()
    {
        if (!m_toolsInstalled)
            QSKIP("yt-dlp or ffmpeg is not installed");
        // This run creates the playlist's folder holding only entry 1.
        LumoraOutcome outcome = playlist({QStringLiteral("--new"), QStringLiteral("--select"), QStringLiteral("1")});
        QVERIFY2(outcome.exitedWith(0), qPrintable(outcome.describe()));
        const QString folder = outcome.outLines().first().section(QLatin1Char(' '), 1, 1).chopped(1);
        // From here on, the feed path answers with status 500, so the playlist can no longer be
        // listed.
        m_server->addStatus(QStringLiteral("/growing.rss"), 500);
        outcome = playlist({QStringLiteral("--all"), QStringLiteral("--new")});
        QVERIFY2(outcome.exitedWith(1), qPrintable(outcome.describe()));
        QVERIFY2(QString::fromUtf8(outcome.err).contains(QLatin1String("cannot list the playlist")),
                 qPrintable(outcome.describe()));
        // The folder still holds only entry 1, so the failed run added nothing.
        QCOMPARE(links(listed(folder)), QStringList{m_playlist->entryLink(1)});
    }
};

LUMORA_TEST_MAIN(PlaylistNewCliTest)
#include "PlaylistNewCliTest.moc"
