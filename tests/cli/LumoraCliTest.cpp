#include "LocalMediaServer.h"
#include "LumoraProcess.h"
#include "MediaFixtures.h"
#include "TestEnvironment.h"

#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QRegularExpression>

#include <memory>

// The `lumora` program as a user runs it: a child process with its own home, talking to a
// local HTTP server that lives in this test process (so the test never blocks its event loop
// while a child needs the server).
namespace {
constexpr int kRunTimeoutMs = 90000;

std::optional<double> durationOf(const QString &path)
{
    return probeDurationSeconds(path);
}
} // namespace

#define REQUIRE_TOOLS()                                                                                      \
    do {                                                                                                     \
        if (!m_toolsInstalled) QSKIP("yt-dlp, ffmpeg or ffprobe is not installed");                          \
    } while (false)

class LumoraCliTest : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void initTestCase()
    {
        QVERIFY2(QFileInfo(m_lumora.program()).isExecutable(), qPrintable(m_lumora.program()));
        // Nothing of these tests may leave the machine.
        unsetProxyVariables();
        m_toolsInstalled =
            !ytDlpProgram().isEmpty() && !ffmpegProgram().isEmpty() && !ffprobeProgram().isEmpty();
        if (m_toolsInstalled) {
            m_clip = makeTestFolder(QStringLiteral("clip")) + QStringLiteral("/clip.mp4");
            QString error;
            QVERIFY2(makeVideoClip(m_clip, 3, &error), qPrintable(error));
            m_clipBytes = QFileInfo(m_clip).size();
            QVERIFY(m_clipBytes > 20000);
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

    void badArgumentsExitWithStatusTwo_data()
    {
        QTest::addColumn<QStringList>("arguments");
        QTest::addColumn<QStringList>("mentions");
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
        QTest::newRow("folder not a number")
            << QStringList{QStringLiteral("list"), QStringLiteral("--folder"), QStringLiteral("abc")}
            << QStringList{QStringLiteral("--folder")};
        QTest::newRow("resume without an id")
            << QStringList{QStringLiteral("resume")} << QStringList{QStringLiteral("id")};
    }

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

    void downloadHelpListsItsOptions()
    {
        const LumoraOutcome outcome =
            m_lumora.run({QStringLiteral("download"), QStringLiteral("--help")}, 30000);
        QVERIFY2(outcome.exitedWith(0), qPrintable(outcome.describe()));
        const QString help = QString::fromUtf8(outcome.out);
        for (const QString &option : {QStringLiteral("--video"), QStringLiteral("--audio"),
                                      QStringLiteral("--from"), QStringLiteral("--to")})
            QVERIFY2(help.contains(option), qPrintable(help));
    }

    void audioDownloadPrintsItsPathAndIsListed()
    {
        REQUIRE_TOOLS();
        const QString url = servePage(QStringLiteral("song"), QStringLiteral("Morning song"));
        const LumoraOutcome outcome =
            m_lumora.run({QStringLiteral("download"), url, QStringLiteral("--audio"), QStringLiteral("mp3")});
        QVERIFY2(outcome.exitedWith(0), qPrintable(outcome.describe()));

        // Not a terminal: plain lines, no cursor movement, the final path last.
        QVERIFY2(!outcome.out.contains('\x1b'), qPrintable(outcome.describe()));
        const QStringList lines = outcome.outLines();
        QVERIFY2(lines.size() >= 2, qPrintable(outcome.describe()));
        static const QRegularExpression progressLine(QStringLiteral("^\\[\\d+\\] "));
        QVERIFY2(progressLine.match(lines.first()).hasMatch(), qPrintable(outcome.describe()));
        const QString path = lines.last();
        QCOMPARE(QFileInfo(path).fileName(), QStringLiteral("Morning song.mp3"));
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
        QCOMPARE(record.value(QStringLiteral("percentDownloaded")).toDouble(), 100.0);
        QCOMPARE(record.value(QStringLiteral("title")).toString(), QStringLiteral("Morning song"));
        QCOMPARE(record.value(QStringLiteral("url")).toString(), url);
        QVERIFY(lines.first().startsWith(
            QStringLiteral("[%1] ").arg(record.value(QStringLiteral("id")).toInteger())));
    }

    void unresolvableLinkExitsWithOne()
    {
        REQUIRE_TOOLS();
        m_server->addStatus(QStringLiteral("/watch/gone"), 404);
        const LumoraOutcome outcome = m_lumora.run(
            {QStringLiteral("download"), m_server->url(QStringLiteral("/watch/gone")).toString()});
        QVERIFY2(outcome.exitedWith(1), qPrintable(outcome.describe()));
        const QString error = QString::fromUtf8(outcome.err);
        // The reason comes from yt-dlp, which names the HTTP status.
        QVERIFY2(error.contains(QStringLiteral("404")), qPrintable(outcome.describe()));
        QVERIFY(m_server->requestLog().contains(QStringLiteral("GET /watch/gone")));
        // The link could not be resolved: no record is kept.
        QCOMPARE(listRecords().size(), 0);
    }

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
        for (const QString &path : lines.mid(lines.size() - 3)) {
            QVERIFY2(QFileInfo(path).isFile(), qPrintable(path));
            const std::optional<double> seconds = durationOf(path);
            QVERIFY2(seconds && qAbs(*seconds - 3.0) <= 1.0, qPrintable(path));
            names.append(QFileInfo(path).fileName());
        }
        QCOMPARE(names, expectedNames);

        const QJsonArray records = listRecords();
        QCOMPARE(records.size(), 3);
        for (const QJsonValue &value : records)
            QCOMPARE(value.toObject().value(QStringLiteral("status")).toString(),
                     QStringLiteral("successful"));
    }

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
        const auto reachedDownloading = [&] {
            output += child.readAllStandardOutput();
            return output.contains(" downloading ");
        };
        QTRY_VERIFY_WITH_TIMEOUT(m_server->requestLog().contains(QStringLiteral("GET ") + media), 30000);
        QTRY_VERIFY2_WITH_TIMEOUT(reachedDownloading(), output.constData(), 30000);
        QCOMPARE(child.state(), QProcess::Running);

        // As abrupt as a power cut: the program and its tools die at once.
        killProcessTree(child);
        QCOMPARE(child.state(), QProcess::NotRunning);

        QJsonArray records = listRecords();
        QCOMPARE(records.size(), 1);
        QJsonObject record = records.first().toObject();
        const qint64 id = record.value(QStringLiteral("id")).toInteger();
        QVERIFY(id > 0);
        QCOMPARE(record.value(QStringLiteral("status")).toString(), QStringLiteral("paused"));
        QVERIFY(record.value(QStringLiteral("path")).toString().isEmpty());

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
        // The download's own working folder is gone.
        const QString workFolder = QFileInfo(path).absolutePath() + QLatin1Char('/') + QString::number(id);
        QVERIFY2(!QFileInfo::exists(workFolder), qPrintable(workFolder));

        records = listRecords();
        QCOMPARE(records.size(), 1);
        record = records.first().toObject();
        QCOMPARE(record.value(QStringLiteral("status")).toString(), QStringLiteral("successful"));
        QCOMPARE(record.value(QStringLiteral("path")).toString(), path);
    }

private:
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

    LumoraRunner m_lumora{lumoraProgram(), kRunTimeoutMs};
    std::unique_ptr<LocalMediaServer> m_server;
    bool m_toolsInstalled = false;
    QString m_clip;
    qint64 m_clipBytes = 0;
};

LUMORA_TEST_MAIN(LumoraCliTest)
#include "LumoraCliTest.moc"
