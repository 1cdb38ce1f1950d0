#include "TestEnvironment.h"
#include "data/LibraryStore.h"
#include "registry/ServiceRegistry.h"
#include "services/FileService.h"
#include "shell/CommandLine.h"
#include "shell/ProcessRunner.h"
#include "shell/ShellRunner.h"
#include "startup/AppPaths.h"
#include "startup/CoreStartup.h"
#include "util/ErrorLog.h"

#include <QDate>
#include <QDir>
#include <QFile>
#include <QTimer>

Q_DECLARE_METATYPE(SettingDownloadMapper)

// The download pipeline against stand-in tools (tests/support/fake-tools), which play the
// parts of yt-dlp and ffmpeg as the environment tells them. The real tools are exercised by
// the end-to-end tests.
namespace {
QString fakeTool(const QString &name)
{
    return QStringLiteral(LUMORA_TEST_SOURCE_DIR "/support/fake-tools/") + name;
}

void writeText(const QString &path, const QByteArray &content)
{
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(content);
}

QString readText(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
}

SettingDownloadMapper videoOptions()
{
    return SettingDownloadMapper{};
}
} // namespace

class ShellRunnerTest : public QObject
{
    Q_OBJECT

    std::unique_ptr<ServiceRegistry> m_registry;
    QString m_fakeFolder;
    QList<YdlFile> m_updates;

    LibraryStore &store() { return *m_registry->get<LibraryStore>(); }
    QString downloadDir() { return m_registry->get<FileService>()->baseDir(); }

    YdlFile addRecord(const QString &url = QStringLiteral("https://example.org/watch?v=1"),
                      const QString &format = QStringLiteral("mp4"))
    {
        YdlFile file(format, {}, 0, 0, {}, QStringLiteral("1-1-2025"), url, QStringLiteral("720"));
        store().addFile(file, {RootFolderId::all, RootFolderId::download, RootFolderId::video});
        return file;
    }

    std::shared_ptr<ShellRunner> makeRunner(const YdlFile &file, const SettingDownloadMapper &options = videoOptions())
    {
        return std::make_shared<ShellRunner>(*m_registry, file.id, options, file.url, downloadDir());
    }

    ShellRunner::OnUpdate recorder()
    {
        return [this](YdlFile file) {
            m_updates.append(file);
            store().updateFile(file);
        };
    }

    void runToEnd(const std::shared_ptr<ShellRunner> &runner, ShellRunner::OnError onError = {})
    {
        auto task = runner->run(recorder(), std::move(onError));
        QCoro::waitFor(task);
    }

    void useMeta(const QByteArray &json)
    {
        const QString path = m_fakeFolder + QStringLiteral("/meta.json");
        writeText(path, json);
        qputenv("FAKE_META", path.toUtf8());
    }

    void saveWindow(bool useStart, const QString &start, bool useEnd, const QString &end)
    {
        SettingDownloadMapper options;
        options.useStartTime = useStart;
        options.startTime = start;
        options.useEndTime = useEnd;
        options.endTime = end;
        options.save(store());
    }

private Q_SLOTS:
    void init()
    {
        useFreshAppPaths();
        m_registry = std::make_unique<ServiceRegistry>();
        CoreStartup::start(*m_registry);
        m_updates.clear();
        m_fakeFolder = makeTestFolder(QStringLiteral("fake"));
        const QString tools = AppPaths::resourceDirectory() + QStringLiteral("/executable");
        QDir().mkpath(tools);
        QVERIFY(QFile::copy(fakeTool(QStringLiteral("yt-dlp")), tools + QStringLiteral("/yt-dlp_linux")));
        QVERIFY(QFile::copy(fakeTool(QStringLiteral("ffmpeg")), tools + QStringLiteral("/ffmpeg")));
        for (const char *name : {"FAKE_META", "FAKE_LINES", "FAKE_ERRLINES", "FAKE_SLEEP", "FAKE_EXIT", "FAKE_FFMPEG", "FAKE_EXT"})
            qunsetenv(name);
        qputenv("FAKE_LOG", m_fakeFolder.toUtf8());
        useMeta("{\"title\": \"My: Clip?\", \"duration\": 10}");
    }

    void cleanup() { m_registry.reset(); }

    void builders_data()
    {
        QTest::addColumn<SettingDownloadMapper>("options");
        QTest::addColumn<QString>("download");
        QTest::addColumn<QString>("cut");
        const SettingDownloadMapper defaults;
        QTest::newRow("video, whole media")
            << defaults
            << QStringLiteral(" -f \"bv*[ext=mp4]+ba[ext=m4a]/b\" -S \"+res:720,ext,proto\" --recode-video \"mp4\" -o")
            << QStringLiteral(" -ss 00:00:00 -i \"DIR/7/input.mp4\" -c copy \"DIR/7/output.mp4\"");
        QTest::newRow("audio ignores the video options")
            << defaults.set({.aBitrate = AudioBitrate::a192k, .aFormat = AudioFormat::m4a, .dlAudio = true, .dlVideo = false})
            << QStringLiteral(" -x --audio-format \"m4a\" --audio-quality \"192k\" -o")
            << QStringLiteral(" -ss 00:00:00 -i \"DIR/7/input.m4a\" -c copy \"DIR/7/output.m4a\"");
        QTest::newRow("start only")
            << defaults.set({.startTime = QStringLiteral("00:01:00"), .useStartTime = false}) << QString()
            << QStringLiteral(" -ss 00:01:00 -i \"DIR/7/input.mp4\" -c copy \"DIR/7/output.mp4\"");
        QTest::newRow("end only")
            << defaults.set({.endTime = QStringLiteral("00:02:00"), .useEndTime = false}) << QString()
            << QStringLiteral(" -ss 00:00:00 -to 00:02:00 -i \"DIR/7/input.mp4\" -c copy \"DIR/7/output.mp4\"");
        QTest::newRow("end of zero means the end")
            << defaults.set({.endTime = QStringLiteral("00:00:00"), .useEndTime = false}) << QString()
            << QStringLiteral(" -ss 00:00:00 -i \"DIR/7/input.mp4\" -c copy \"DIR/7/output.mp4\"");
        QTest::newRow("both ends")
            << defaults.set({.endTime = QStringLiteral("00:02:00"),
                             .startTime = QStringLiteral("00:01:30"),
                             .useEndTime = false,
                             .useStartTime = false})
            << QString()
            << QStringLiteral(" -ss 00:01:30 -to 00:02:00 -i \"DIR/7/input.mp4\" -c copy \"DIR/7/output.mp4\"");
    }
    void builders()
    {
        QFETCH(SettingDownloadMapper, options);
        QFETCH(QString, download);
        QFETCH(QString, cut);
        const QString dir = QStringLiteral("/media/My \"Videos\"");
        const QString url = QStringLiteral("https://example.org/watch?v=a b\"c");
        ShellRunner runner(*m_registry, 7, options, url, dir);
        const QString quotedDir = QStringLiteral("/media/My \\\"Videos\\\"");

        QCOMPARE(runner.buildCommandInfo(),
                 QStringLiteral(" --skip-download --write-info-json \"https://example.org/watch?v=a b\\\"c\" "
                                "-o \"7/meta.%(ext)s\" --no-playlist"));
        const QString downloadCommand = runner.buildCommandDowload();
        QVERIFY(downloadCommand.startsWith(QStringLiteral(" --load-info-json \"") + quotedDir +
                                           QStringLiteral("/7/meta.info.json\"")));
        if (!download.isEmpty())
            QVERIFY2(downloadCommand.contains(download), qPrintable(downloadCommand));
        QCOMPARE(downloadCommand.contains(QLatin1String(" -x ")), !options.dlVideo);
        QCOMPARE(downloadCommand.contains(QLatin1String("--recode-video")), options.dlVideo);
        QVERIFY(downloadCommand.endsWith(QStringLiteral(" \"https://example.org/watch?v=a b\\\"c\" --no-playlist")));
        QCOMPARE(runner.buildCommandFormatAndCut(), QString(cut).replace(QStringLiteral("DIR"), quotedDir));

        // Split as the process runner does, every path and the link come back whole.
        const QStringList words = CommandLine::split(QStringLiteral("yt-dlp") + downloadCommand);
        QVERIFY(words.contains(dir + QStringLiteral("/7/meta.info.json")));
        QVERIFY(words.contains(dir + QStringLiteral("/7/input.%(ext)s")));
        QCOMPARE(words.count(url), 1);
        QCOMPARE(words.last(), QStringLiteral("--no-playlist"));
    }

    void progressLines_data()
    {
        QTest::addColumn<double>("stored");
        QTest::addColumn<QString>("line");
        QTest::addColumn<double>("writtenPercent"); // -1: nothing written
        QTest::addColumn<qint64>("writtenStatus");
        QTest::newRow("step too small") << 40.0 << QStringLiteral("[download]  45.3% of 10MiB") << -1.0 << qint64(0);
        QTest::newRow("step large enough") << 35.0 << QStringLiteral("[download]  45.3% of 10MiB") << 45.3 << qint64(1);
        QTest::newRow("done") << 95.0 << QStringLiteral("[download] 100.0% of 10MiB") << 100.0 << qint64(5);
        QTest::newRow("no fraction does not match") << 0.0 << QStringLiteral("[download] 100% of 10MiB") << -1.0 << qint64(0);
        QTest::newRow("not at the start") << 0.0 << QStringLiteral("x [download]  50.0%") << -1.0 << qint64(0);
        QTest::newRow("other lines") << 0.0 << QStringLiteral("[info] error-handling-tutorial: Downloading") << -1.0
                                     << qint64(0);
    }
    void progressLines()
    {
        QFETCH(double, stored);
        QFETCH(QString, line);
        QFETCH(double, writtenPercent);
        QFETCH(qint64, writtenStatus);
        YdlFile file = addRecord();
        file.copyWith({.percentDownloaded = stored});
        store().updateFile(file);
        auto runner = makeRunner(file);
        runner->attachLineHandler(recorder());
        runner->lines().write(line.toUtf8() + "\r");
        if (writtenPercent < 0) {
            QVERIFY(m_updates.isEmpty());
            QCOMPARE(store().getFile(file.id)->status, 0);
        } else {
            QCOMPARE(m_updates.size(), 1);
            QCOMPARE(m_updates.first().percentDownloaded, writtenPercent);
            QCOMPARE(m_updates.first().status, writtenStatus);
        }
    }

    void wholeDownloadAndNaming_data()
    {
        QTest::addColumn<QByteArray>("meta");
        QTest::addColumn<QString>("existing");
        QTest::addColumn<QString>("expectedName");
        QTest::addColumn<qint64>("expectedDuration");
        QTest::newRow("title made safe") << QByteArray("{\"title\": \" My: Clip?  \", \"duration\": 10}") << QString()
                                         << QStringLiteral("My Clip.mp4") << qint64(10);
        QTest::newRow("name taken by any extension")
            << QByteArray("{\"title\": \"Clip\", \"duration\": 10}") << QStringLiteral("Clip.txt")
            << QStringLiteral("Clip_ID.mp4") << qint64(10);
        QTest::newRow("nothing left of the title") << QByteArray("{\"title\": \"???\", \"duration\": 10}") << QString()
                                                   << QStringLiteral("ID.mp4") << qint64(10);
        QTest::newRow("no title") << QByteArray("{\"duration\": 10}") << QString() << QStringLiteral("ID.mp4")
                                  << qint64(10);
        QTest::newRow("unknown length, fraction timestamp")
            << QByteArray("{\"title\": \"Direct\", \"timestamp\": 1702700000.5}") << QString()
            << QStringLiteral("Direct.mp4") << qint64(0);
    }
    void wholeDownloadAndNaming()
    {
        QFETCH(QByteArray, meta);
        QFETCH(QString, existing);
        QFETCH(QString, expectedName);
        QFETCH(qint64, expectedDuration);
        useMeta(meta);
        if (!existing.isEmpty())
            writeText(downloadDir() + QLatin1Char('/') + existing, "user's file");
        const YdlFile file = addRecord();
        runToEnd(makeRunner(file));

        const YdlFile done = *store().getFile(file.id);
        QCOMPARE(done.status, 3);
        const QString name = QString(expectedName).replace(QStringLiteral("ID"), QString::number(file.id));
        QCOMPARE(done.path, downloadDir() + QLatin1Char('/') + name);
        QCOMPARE(done.title, QFileInfo(name).completeBaseName());
        QCOMPARE(done.duration, expectedDuration);
        QCOMPARE(readText(done.path), QStringLiteral("media\n"));
        QCOMPARE(done.metaData(), QString::fromUtf8(meta));
        QVERIFY(!QFileInfo::exists(downloadDir() + QLatin1Char('/') + QString::number(file.id)));
        QVERIFY(!m_registry->contains<ProcessRunner>(QString::number(file.id)));
        if (!existing.isEmpty())
            QCOMPARE(readText(downloadDir() + QLatin1Char('/') + existing), QStringLiteral("user's file"));
        // The three command lines are kept for a later run.
        QVERIFY(done.commandInfo.startsWith(QStringLiteral(" --skip-download")));
        QVERIFY(done.commandDownload.startsWith(QStringLiteral(" --load-info-json")));
        QVERIFY(done.commnadFormatAndCut.startsWith(QStringLiteral(" -ss ")));
    }

    void timeWindow_data()
    {
        QTest::addColumn<QByteArray>("meta");
        QTest::addColumn<bool>("useStart");
        QTest::addColumn<QString>("start");
        QTest::addColumn<bool>("useEnd");
        QTest::addColumn<QString>("end");
        QTest::addColumn<qint64>("duration"); // -1: the window fails
        const QByteArray ten("{\"title\": \"T\", \"duration\": 10.9}");
        const QByteArray unknown("{\"title\": \"T\"}");
        QTest::newRow("whole") << ten << true << QStringLiteral("00:00:00") << true << QStringLiteral("00:00:00") << qint64(10);
        QTest::newRow("part") << ten << false << QStringLiteral("00:00:02") << false << QStringLiteral("00:00:06") << qint64(4);
        QTest::newRow("end past the media") << ten << false << QStringLiteral("00:00:02") << false
                                            << QStringLiteral("01:00:00") << qint64(8);
        QTest::newRow("end of zero") << ten << false << QStringLiteral("00:00:02") << false << QStringLiteral("00:00:00")
                                     << qint64(8);
        QTest::newRow("start at the end") << ten << false << QStringLiteral("00:00:10") << true
                                          << QStringLiteral("00:00:00") << qint64(-1);
        QTest::newRow("start after end") << ten << false << QStringLiteral("00:00:06") << false
                                         << QStringLiteral("00:00:03") << qint64(-1);
        QTest::newRow("unknown length, whole") << unknown << true << QStringLiteral("00:00:00") << true
                                               << QStringLiteral("00:00:00") << qint64(0);
        QTest::newRow("unknown length, part") << unknown << false << QStringLiteral("00:00:02") << false
                                              << QStringLiteral("00:00:06") << qint64(4);
        QTest::newRow("unknown length, start only") << unknown << false << QStringLiteral("00:00:02") << true
                                                    << QStringLiteral("00:00:00") << qint64(0);
        QTest::newRow("unknown length, reversed") << unknown << false << QStringLiteral("00:00:06") << false
                                                  << QStringLiteral("00:00:03") << qint64(-1);
    }
    void timeWindow()
    {
        QFETCH(QByteArray, meta);
        QFETCH(bool, useStart);
        QFETCH(QString, start);
        QFETCH(bool, useEnd);
        QFETCH(QString, end);
        QFETCH(qint64, duration);
        useMeta(meta);
        saveWindow(useStart, start, useEnd, end);
        const YdlFile file = addRecord();
        runToEnd(makeRunner(file, SettingDownloadMapper::load(store())));
        const YdlFile done = *store().getFile(file.id);
        if (duration < 0) {
            QCOMPARE(done.status, 4);
            QCOMPARE(done.error, QStringLiteral("Download config start time >= duration!"));
            QVERIFY(readText(errorLogFilePath(QDate::currentDate()))
                        .contains(QStringLiteral(": Download config start time >= duration! \n")));
            QVERIFY(!QFile::exists(m_fakeFolder + QStringLiteral("/ffmpeg-calls.txt")));
        } else {
            QCOMPARE(done.status, 3);
            QCOMPARE(done.duration, duration);
        }
        QVERIFY(!QFileInfo::exists(downloadDir() + QLatin1Char('/') + QString::number(file.id)));
    }

    void missingOptionsRecordReadsAsDefaults()
    {
        const YdlFile file = addRecord();
        QVERIFY(!store().getSettingDownload(1));
        runToEnd(makeRunner(file));
        QCOMPARE(store().getFile(file.id)->status, 3);
        QCOMPARE(store().getFile(file.id)->duration, 10);
    }

    void onlyToolErrorLinesFail_data()
    {
        QTest::addColumn<QByteArray>("out");
        QTest::addColumn<QByteArray>("err");
        QTest::addColumn<int>("exitCode");
        QTest::addColumn<bool>("succeeds");
        QTest::newRow("the word in a title") << QByteArray("[download] Destination: /x/error-handling Error.mp4\n"
                                                           "[download]  50.0% of 1MiB\r[download] 100.0% of 1MiB\n")
                                             << QByteArray("WARNING: an error-like warning\n") << 0 << true;
        QTest::newRow("yt-dlp's error line") << QByteArray("[download]  20.0% of 1MiB\r")
                                             << QByteArray("ERROR: unable to download video data: HTTP Error 403\n")
                                             << 1 << false;
        QTest::newRow("a failing exit alone") << QByteArray() << QByteArray("Traceback: boom\n") << 2 << false;
    }
    void onlyToolErrorLinesFail()
    {
        QFETCH(QByteArray, out);
        QFETCH(QByteArray, err);
        QFETCH(int, exitCode);
        QFETCH(bool, succeeds);
        writeText(m_fakeFolder + QStringLiteral("/out.txt"), out);
        writeText(m_fakeFolder + QStringLiteral("/err.txt"), err);
        qputenv("FAKE_LINES", (m_fakeFolder + QStringLiteral("/out.txt")).toUtf8());
        qputenv("FAKE_ERRLINES", (m_fakeFolder + QStringLiteral("/err.txt")).toUtf8());
        qputenv("FAKE_EXIT", QByteArray::number(exitCode));
        const YdlFile file = addRecord();
        runToEnd(makeRunner(file));
        const YdlFile done = *store().getFile(file.id);
        if (succeeds) {
            QCOMPARE(done.status, 3);
            return;
        }
        QCOMPARE(done.status, 4);
        QCOMPARE(done.error, QStringLiteral("Error! An error occurred. Please try again later"));
        const QString log = readText(errorLogFilePath(QDate::currentDate()));
        QVERIFY2(log.contains(QStringLiteral("Error executing shell command: ")), qPrintable(log));
        if (err.startsWith("ERROR:"))
            QVERIFY(log.contains(QStringLiteral("Error executing download command:: ERROR: unable to download")));
        QVERIFY(!QFileInfo::exists(downloadDir() + QLatin1Char('/') + QString::number(file.id)));
    }

    void progressIsWrittenInSteps()
    {
        QByteArray lines;
        for (int i = 1; i <= 999; ++i)
            lines += "[download] " + QByteArray::number(i / 10.0, 'f', 1) + "% of 1MiB at 1MiB/s\r";
        lines += "[download] 100.0% of 1MiB\n";
        writeText(m_fakeFolder + QStringLiteral("/out.txt"), lines);
        qputenv("FAKE_LINES", (m_fakeFolder + QStringLiteral("/out.txt")).toUtf8());
        const YdlFile file = addRecord();
        auto runner = makeRunner(file);
        int progressSignals = 0;
        connect(runner.get(), &ShellRunner::progress, this, [&progressSignals] { ++progressSignals; });
        runToEnd(runner);
        QCOMPARE(progressSignals, 1000);
        int progressWrites = 0;
        for (const YdlFile &update : m_updates)
            if (update.status == 1)
                ++progressWrites;
        QVERIFY2(progressWrites >= 8 && progressWrites <= 10, qPrintable(QString::number(progressWrites)));
        QVERIFY(std::any_of(m_updates.cbegin(), m_updates.cend(),
                            [](const YdlFile &f) { return f.status == 5 && f.percentDownloaded == 100.0; }));
        QCOMPARE(store().getFile(file.id)->status, 3);
    }

    void unresolvableLinkRemovesTheRecord()
    {
        qunsetenv("FAKE_META");
        const YdlFile file = addRecord();
        QString reported;
        runToEnd(makeRunner(file), [&reported](const QString &error) { reported = error; });
        QVERIFY(!store().getFile(file.id));
        QVERIFY2(reported.contains(QStringLiteral("HTTP Error 404")), qPrintable(reported));
        QVERIFY(store().getFolderById(RootFolderId::download)->files().isEmpty());
        QVERIFY(readText(errorLogFilePath(QDate::currentDate())).contains(QStringLiteral("Error info shell command: ")));
        QVERIFY(!QFileInfo::exists(downloadDir() + QLatin1Char('/') + QString::number(file.id)));
    }

    void brokenToolsEndTheRecordFailed_data()
    {
        QTest::addColumn<QString>("ffmpegMode");
        QTest::addColumn<bool>("removeYtDlp");
        QTest::addColumn<QString>("errorPart");
        QTest::newRow("ffmpeg crashes") << QStringLiteral("crash") << false << QStringLiteral("ffmpeg crashed");
        QTest::newRow("ffmpeg fails") << QStringLiteral("fail") << false
                                      << QStringLiteral("ffmpeg exited with status 1: Invalid data found");
        QTest::newRow("yt-dlp missing") << QString() << true << QStringLiteral("yt-dlp is missing");
    }
    void brokenToolsEndTheRecordFailed()
    {
        QFETCH(QString, ffmpegMode);
        QFETCH(bool, removeYtDlp);
        QFETCH(QString, errorPart);
        qputenv("FAKE_FFMPEG", ffmpegMode.toUtf8());
        const QByteArray path = qgetenv("PATH");
        if (removeYtDlp) {
            QFile::remove(m_registry->get<FileService>()->ytDlpMacos());
            qputenv("PATH", QByteArray("/nonexistent"));
        }
        const YdlFile file = addRecord();
        runToEnd(makeRunner(file));
        qputenv("PATH", path);
        const YdlFile done = *store().getFile(file.id);
        QCOMPARE(done.status, 4);
        QVERIFY2(done.error.contains(errorPart), qPrintable(done.error));
        QVERIFY(!QFileInfo::exists(downloadDir() + QLatin1Char('/') + QString::number(file.id)));
        QVERIFY(!m_registry->contains<ProcessRunner>(QString::number(file.id)));
    }

    void pauseKeepsTheRecordPaused()
    {
        qputenv("FAKE_SLEEP", "20");
        const YdlFile file = addRecord();
        auto runner = makeRunner(file);
        auto task = runner->run(recorder());
        // Pause once yt-dlp has started downloading.
        QTRY_VERIFY_WITH_TIMEOUT(readText(m_fakeFolder + QStringLiteral("/calls.txt")).count(QStringLiteral("--\n")) == 2,
                                 10000);
        QElapsedTimer elapsed;
        elapsed.start();
        runner->pause(recorder());
        QCoro::waitFor(task);
        QVERIFY(elapsed.elapsed() < 10000);
        const YdlFile paused = *store().getFile(file.id);
        QCOMPARE(paused.status, 2);
        QVERIFY(paused.error.isEmpty());
        QVERIFY(!QFile::exists(errorLogFilePath(QDate::currentDate())));

        // Resumed with other options, it reuses the commands it stored.
        qunsetenv("FAKE_SLEEP");
        const QString commandDownload = paused.commandDownload;
        auto again = std::make_shared<ShellRunner>(*m_registry, file.id,
                                                   SettingDownloadMapper{}.set({.aFormat = AudioFormat::wav}),
                                                   file.url, downloadDir());
        auto resumed = again->resume(recorder());
        QCoro::waitFor(resumed);
        const YdlFile done = *store().getFile(file.id);
        QCOMPARE(done.status, 3);
        QCOMPARE(done.commandDownload, commandDownload);
        QVERIFY(done.path.endsWith(QStringLiteral(".mp4")));
    }

    void pauseWhileFetchingRemovesTheRecord()
    {
        const YdlFile file = addRecord();
        auto runner = makeRunner(file);
        auto task = runner->run(recorder());
        runner->pause(recorder()); // the info command is running now
        QCoro::waitFor(task);
        QVERIFY(!store().getFile(file.id));
        QVERIFY(!QFile::exists(errorLogFilePath(QDate::currentDate())));
    }

    void deletedRecordIsNeverWrittenBack()
    {
        qputenv("FAKE_SLEEP", "1");
        const YdlFile file = addRecord();
        auto runner = makeRunner(file);
        auto task = runner->run(recorder());
        QTRY_VERIFY_WITH_TIMEOUT(readText(m_fakeFolder + QStringLiteral("/calls.txt")).count(QStringLiteral("--\n")) == 2,
                                 10000);
        store().deleteFile(file.id);
        QCoro::waitFor(task);
        QVERIFY(!store().getFile(file.id));
        QVERIFY(store().getAllFiles().isEmpty());
        QVERIFY(!QFileInfo::exists(downloadDir() + QLatin1Char('/') + QString::number(file.id)));
    }

    void linkReachesYtDlpAsOneArgument()
    {
        const QString marker = makeTestFolder(QStringLiteral("marker")) + QStringLiteral("/touched");
        const QString url = QStringLiteral("https://example.org/a b\"c\\d$(touch ") + marker +
                            QStringLiteral(")`touch ") + marker + QStringLiteral("`;touch ") + marker +
                            QStringLiteral(" --exec=x");
        const YdlFile file = addRecord(url);
        runToEnd(makeRunner(file));
        QCOMPARE(store().getFile(file.id)->status, 3);
        const QStringList calls = readText(m_fakeFolder + QStringLiteral("/calls.txt")).split(QLatin1Char('\n'));
        QCOMPARE(calls.count(url), 2); // the info and the download command, each with the link once
        QVERIFY(!QFile::exists(marker));
    }

    void onlyWebLinksReachYtDlp()
    {
        const YdlFile file = addRecord(QStringLiteral("--exec=touch /tmp/x"));
        runToEnd(makeRunner(file));
        const YdlFile done = *store().getFile(file.id);
        QCOMPARE(done.status, 4);
        QVERIFY(done.error.contains(QStringLiteral("Not an http or https link")));
        QVERIFY(!QFile::exists(m_fakeFolder + QStringLiteral("/calls.txt")));
    }

};

LUMORA_TEST_MAIN(ShellRunnerTest)
#include "ShellRunnerTest.moc"
