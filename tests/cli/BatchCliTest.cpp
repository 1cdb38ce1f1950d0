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
constexpr int kRunTimeoutMs = 120000;
}

class BatchCliTest : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void initTestCase()
    {
        unsetProxyVariables();
        if (mediaToolsInstalled()) {
            m_clip = makeTestFolder(QStringLiteral("clip")) + QStringLiteral("/clip.mp4");
            QString error;
            QVERIFY2(makeVideoClip(m_clip, 2, &error), qPrintable(error));
        }
    }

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
        QTest::newRow("binary") << QByteArray("https://example.com/a\n\x00\x01\x02", 24) << QStringLiteral("not a text file");
        QTest::newRow("invalid UTF-8") << QByteArray("https://example.com/\xff\xfe\n") << QStringLiteral("not a text file");
        QTest::newRow("empty") << QByteArray() << QStringLiteral("holds no http or https link");
        QTest::newRow("only comments and other links")
            << QByteArray("# my list\n\nftp://example.com/a\njavascript:alert(1)\n# https://example.com/commented\n")
            << QStringLiteral("holds no http or https link");
    }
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
        for (const QJsonValue &record : records)
            urls.prepend(record.toObject().value(QStringLiteral("url")).toString());
        QCOMPARE(urls, links);
    }

    void batchFromStandardInput()
    {
        REQUIRE_TOOLS();
        const QStringList links = servePages(2);
        const QString input = writeBatchFile(links.join(QLatin1Char(' ')).toUtf8() + "\n");
        QProcess &process = m_lumora.start({QStringLiteral("download"), QStringLiteral("--batch-file"),
                                            QStringLiteral("-"), QStringLiteral("--audio"), QStringLiteral("mp3")},
                                           input);
        QVERIFY(process.waitForStarted());
        QVERIFY(QTest::qWaitFor([&process] { return process.state() == QProcess::NotRunning; }, kRunTimeoutMs));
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
        const QString path = first.outLines().last();
        QVERIFY(QFileInfo(path).isFile());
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

private:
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

    int requestsFor(const QString &link)
    {
        return int(m_server->requestLog().filter(QUrl(link).path()).size());
    }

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
        const QString path = makeTestFolder(QStringLiteral("batch")) + QStringLiteral("/links.txt");
        QFile file(path);
        if (file.open(QIODevice::WriteOnly))
            file.write(content);
        return path;
    }

    QJsonArray listRecords()
    {
        const LumoraOutcome outcome = m_lumora.run({QStringLiteral("list"), QStringLiteral("--json")}, 30000);
        if (!outcome.exitedWith(0))
            return {};
        return QJsonDocument::fromJson(outcome.out).array();
    }

    LumoraRunner m_lumora{lumoraProgram(), kRunTimeoutMs};
    std::unique_ptr<LocalMediaServer> m_server;
    QString m_clip;
};

LUMORA_TEST_MAIN(BatchCliTest)
#include "BatchCliTest.moc"
