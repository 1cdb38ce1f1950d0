// SPDX-License-Identifier: GPL-3.0-or-later
#include "FakeTools.h"
#include "TestEnvironment.h"
#include "data/LibraryStore.h"
#include "shell/DownloadCommands.h"
#include "shell/ProcessRunner.h"
#include "shell/ShellRunner.h"
#include "shell/WorkFolder.h"
#include "util/ErrorLog.h"

#include <QDate>
#include <unistd.h>
#include <QDir>
#include <QFile>

// The download pipeline against stand-in tools (tests/support/fake-tools), which play the
// parts of yt-dlp, ffmpeg and ffprobe as the environment tells them. The real tools are
// exercised by the end-to-end tests.
namespace {
// Returns an empty string when the file cannot be opened, so a log that was never written reads as
// empty.
QString readText(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
}

QString todaysLog()
{
    // init points the error log at this case's own folder, so only entries from the current test
    // are seen.
    return readText(errorLogFilePath(QDate::currentDate()));
}
} // namespace

class ShellRunnerTest : public QObject
{
    Q_OBJECT

    std::unique_ptr<LibraryStore> m_store;
    // Created afresh in init for each test; useMeta, useGate and environment variables such as
    // FAKE_EXIT steer how the tools behave within a test.
    std::unique_ptr<FakeTools> m_tools;
    // The Downloads folder under the case's folder; downloadFolderWithPercentSigns appends to it
    // before adding its record.
    QString m_downloadDir;

    // Stores a record in the all, download and video root folders; later steps look it up by the
    // returned copy's id.
    YdlFile addRecord(const QString &url = QStringLiteral("https://example.org/watch?v=1"),
                      const QString &format = QStringLiteral("mp4"))
    {
        // The record starts with the given format and link, a fixed date and the string "720"; its
        // other fields are empty or zero.
        YdlFile file(format, {}, 0, 0, {}, QStringLiteral("1-1-2025"), url, QStringLiteral("720"));
        m_store->addFile(file, {RootFolderId::all, RootFolderId::download, RootFolderId::video});
        return file;
    }

    // The job carries the record's id and link, its options, the tools' paths and a work folder
    // that WorkFolder::newPath derives from the download folder and the record id.
    DownloadJob jobFor(const YdlFile &file, const SettingDownloadMapper &options = {})
    {
        DownloadJob job;
        job.id = file.id;
        job.options = options;
        job.url = file.url;
        job.workFolder = WorkFolder::newPath(m_downloadDir, file.id);
        job.tools = m_tools->paths();
        return job;
    }

    // newDownload is the default kind. The resume and retry cases pass storedDownload for a record
    // that already exists, which changes what happens when the link cannot be resolved.
    std::shared_ptr<ShellRunner> makeRunner(const DownloadJob &job,
                                            ShellRunner::Kind kind = ShellRunner::Kind::newDownload)
    {
        return std::make_shared<ShellRunner>(*m_store, job, kind);
    }

    // QCoro::waitFor blocks until the run's coroutine finishes; onUnresolved receives the error
    // when a new link cannot be resolved.
    void runToEnd(const std::shared_ptr<ShellRunner> &runner, ShellRunner::OnUnresolved onUnresolved = {})
    {
        auto task = runner->run(std::move(onUnresolved));
        QCoro::waitFor(task);
    }

    // qFail marks the test failed without leaving this helper, so a default YdlFile is returned
    // and the caller's comparisons fail as well.
    YdlFile stored(qint64 id)
    {
        const std::optional<YdlFile> file = m_store->getFile(id);
        if (!file)
            QTest::qFail(qPrintable(QStringLiteral("record %1 is gone").arg(id)), __FILE__, __LINE__);
        return file.value_or(YdlFile{});
    }

    // Hidden entries are included and the list is sorted, so a hidden leftover or the work folder
    // is counted.
    QStringList downloadFolderEntries() const
    {
        QStringList entries = QDir(m_downloadDir).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot);
        entries.sort();
        return entries;
    }

private Q_SLOTS:
    // Runs before every test function: a new case folder, error log, library and tool folder, with
    // the metadata of a 10 s media titled "My: Clip?".
    void init()
    {
        const QString base = makeTestFolder(QStringLiteral("case"));
        setErrorLogDirectory(base);
        m_store = LibraryStore::open(base + QStringLiteral("/library"));
        m_downloadDir = base + QStringLiteral("/Downloads");
        m_tools = std::make_unique<FakeTools>(base + QStringLiteral("/tools"));
        m_tools->useMeta("{\"title\": \"My: Clip?\", \"duration\": 10}");
    }

    // Runs after every test function; the store is closed before the next init opens a new one.
    void cleanup()
    {
        m_store.reset();
        m_tools.reset();
    }

    void wholeDownloadAndNaming_data()
    {
        QTest::addColumn<QByteArray>("meta");
        QTest::addColumn<QStringList>("existing");
        QTest::addColumn<QString>("expectedName");
        // ID in these names is replaced by the record's id. Here the title is trimmed and its
        // colon and question mark dropped, so " My: Clip?  " becomes "My Clip".
        QTest::newRow("title made safe") << QByteArray("{\"title\": \" My: Clip?  \", \"duration\": 10}")
                                         << QStringList() << QStringLiteral("My Clip.mp4");
        // Clip.txt shares the base name, so the extension does not matter and the id is appended.
        QTest::newRow("name taken by any extension") << QByteArray("{\"title\": \"Clip\", \"duration\": 10}")
                                                     << QStringList{QStringLiteral("Clip.txt")}
                                                     << QStringLiteral("Clip_ID.mp4");
        // With Clip.mp4 and Clip_ID.mp4 both taken, a counter is added: Clip_ID_2.mp4.
        QTest::newRow("both names taken")
            << QByteArray("{\"title\": \"Clip\", \"duration\": 10}")
            << QStringList{QStringLiteral("Clip.mp4"), QStringLiteral("Clip_ID.mp4")} << QStringLiteral("Clip_ID_2.mp4");
        // When the title cleans down to nothing, or is missing, the id alone names the file.
        QTest::newRow("nothing left of the title") << QByteArray("{\"title\": \"???\", \"duration\": 10}")
                                                   << QStringList() << QStringLiteral("ID.mp4");
        QTest::newRow("no title") << QByteArray("{\"duration\": 10}") << QStringList() << QStringLiteral("ID.mp4");
        // Leading dots are dropped, so ".." leaves nothing and falls back to the id, while
        // ".hidden" becomes "hidden.mp4".
        QTest::newRow("dot titles make no hidden file")
            << QByteArray("{\"title\": \"..\", \"duration\": 10}") << QStringList() << QStringLiteral("ID.mp4");
        QTest::newRow("hidden title") << QByteArray("{\"title\": \".hidden\", \"duration\": 10}") << QStringList()
                                      << QStringLiteral("hidden.mp4");
        // The newline and the tab become spaces, and the trailing carriage return goes with the
        // trim.
        QTest::newRow("line breaks and tabs") << QByteArray("{\"title\": \"One\\nTwo\\tThree\\r\", \"duration\": 10}")
                                              << QStringList() << QStringLiteral("One Two Three.mp4");
    }
    void wholeDownloadAndNaming()
    {
        QFETCH(QByteArray, meta);
        QFETCH(QStringList, existing);
        QFETCH(QString, expectedName);
        m_tools->useMeta(meta);
        const YdlFile file = addRecord();
        QDir().mkpath(m_downloadDir);
        for (const QString &name : existing) {
            // ID is replaced before the file is made, so the id-suffixed names can be taken in
            // advance.
            QFile other(m_downloadDir + QLatin1Char('/') + QString(name).replace(QStringLiteral("ID"), QString::number(file.id)));
            QVERIFY(other.open(QIODevice::WriteOnly));
            other.write("user's file");
        }
        const DownloadJob job = jobFor(file);
        runToEnd(makeRunner(job));

        const YdlFile done = stored(file.id);
        QCOMPARE(done.status, 3);
        const QString name = QString(expectedName).replace(QStringLiteral("ID"), QString::number(file.id));
        QCOMPARE(done.path, m_downloadDir + QLatin1Char('/') + name);
        // The stored title is the cleaned file name without its extension, not the raw metadata
        // title.
        QCOMPARE(done.title, QFileInfo(name).completeBaseName());
        QCOMPARE(done.duration, 10);
        QCOMPARE(readText(done.path), QStringLiteral("duration=10\n"));
        // The metadata JSON is stored exactly as the tools reported it.
        QCOMPARE(done.metaData(), QString::fromUtf8(meta));
        QCOMPARE(done.workFolder, job.workFolder);
        // The work folder is gone, the user's files are untouched.
        QVERIFY(!QFileInfo::exists(job.workFolder));
        for (const QString &other : existing)
            QCOMPARE(readText(m_downloadDir + QLatin1Char('/') + QString(other).replace(QStringLiteral("ID"), QString::number(file.id))),
                     QStringLiteral("user's file"));
        // Only one new entry appears: the result, with no work folder left beside the user's
        // files.
        QCOMPARE(downloadFolderEntries().size(), existing.size() + 1);
        // Each stored command line starts with a space before its first option.
        QVERIFY(done.commandInfo.startsWith(QStringLiteral(" --no-update --skip-download")));
        QVERIFY(done.commandDownload.startsWith(QStringLiteral(" --no-update --load-info-json")));
        QVERIFY(done.commnadFormatAndCut.startsWith(QStringLiteral(" -hide_banner")));
    }

    void longTitlesAreShortenedToFit()
    {
        // 200 such characters make 400 bytes, more than the 255 bytes allowed by the check below.
        const QString title = QString(200, QChar(0x00e9)); // two bytes each in UTF-8
        m_tools->useMeta(QStringLiteral("{\"title\": \"%1\", \"duration\": 10}").arg(title).toUtf8());
        const YdlFile file = addRecord();
        runToEnd(makeRunner(jobFor(file)));
        const YdlFile done = stored(file.id);
        QCOMPARE(done.status, 3);
        const QString name = QFileInfo(done.path).fileName();
        // The limit is checked on the encoded bytes the file system sees, not on the character
        // count.
        QVERIFY(QFile::encodeName(name).size() <= 255);
        QVERIFY(name.endsWith(QStringLiteral(".mp4")));
        // The shortened base name is a leading part of the title, so the cut drops whole
        // characters from its end.
        QVERIFY(title.startsWith(QFileInfo(name).completeBaseName()));
        QVERIFY(QFileInfo(done.path).isFile());
    }

    // A user's folder in the download folder is named exactly like the record's id; the run must
    // leave it and its contents as they are.
    void userFolderNamedLikeTheIdIsLeftAlone()
    {
        const YdlFile file = addRecord();
        const QString userFolder = m_downloadDir + QLatin1Char('/') + QString::number(file.id);
        QDir().mkpath(userFolder);
        QFile photo(userFolder + QStringLiteral("/photo.jpg"));
        QVERIFY(photo.open(QIODevice::WriteOnly));
        photo.write("jpeg");
        photo.close();
        runToEnd(makeRunner(jobFor(file)));
        QCOMPARE(stored(file.id).status, 3);
        QCOMPARE(readText(userFolder + QStringLiteral("/photo.jpg")), QStringLiteral("jpeg"));
    }

    void timeWindow_data()
    {
        QTest::addColumn<QByteArray>("meta");
        QTest::addColumn<bool>("useStart");
        QTest::addColumn<QString>("start");
        QTest::addColumn<bool>("useEnd");
        QTest::addColumn<QString>("end");
        QTest::addColumn<qint64>("duration"); // -1: the window fails
        // ten states 10.9 s, yet the full-window rows expect 10, because the checked value is the
        // result's own stored length, not the metadata's.
        const QByteArray ten("{\"title\": \"T\", \"duration\": 10.9}");
        const QByteArray unknown("{\"title\": \"T\"}");
        // A true use flag leaves that side of the window open: "whole" sets both and gets the full
        // media, while "part" clears both and gets 6 − 2 = 4 s.
        QTest::newRow("whole") << ten << true << QStringLiteral("00:00:00") << true << QStringLiteral("00:00:00") << qint64(10);
        QTest::newRow("part") << ten << false << QStringLiteral("00:00:02") << false << QStringLiteral("00:00:06") << qint64(4);
        // An end past the media counts as its end, giving 10 − 2 = 8, and so does an end of zero.
        QTest::newRow("end past the media") << ten << false << QStringLiteral("00:00:02") << false
                                            << QStringLiteral("01:00:00") << qint64(8);
        QTest::newRow("end of zero") << ten << false << QStringLiteral("00:00:02") << false << QStringLiteral("00:00:00")
                                     << qint64(8);
        // A start at or after the media's end, or after the window's end, fails the record.
        QTest::newRow("start at the end") << ten << false << QStringLiteral("00:00:10") << true
                                          << QStringLiteral("00:00:00") << qint64(-1);
        QTest::newRow("start after end") << ten << false << QStringLiteral("00:00:06") << false
                                         << QStringLiteral("00:00:03") << qint64(-1);
        // An end too large to read is ignored when its flag is set; otherwise it is read as the
        // media's end.
        QTest::newRow("unreadable end unused") << ten << true << QStringLiteral("00:00:00") << true
                                               << QStringLiteral("99999999999999999999:00:00") << qint64(10);
        QTest::newRow("unreadable end reads as the end") << ten << false << QStringLiteral("00:00:02") << false
                                                         << QStringLiteral("99999999999999999999:00:00") << qint64(8);
        // Without a duration in the metadata, the expected lengths are those of the produced 10 s
        // result, and a reversed window still fails.
        QTest::newRow("unknown length, whole") << unknown << true << QStringLiteral("00:00:00") << true
                                               << QStringLiteral("00:00:00") << qint64(10);
        QTest::newRow("unknown length, part") << unknown << false << QStringLiteral("00:00:02") << false
                                              << QStringLiteral("00:00:06") << qint64(4);
        QTest::newRow("unknown length, start only") << unknown << false << QStringLiteral("00:00:02") << true
                                                    << QStringLiteral("00:00:00") << qint64(8);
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
        m_tools->useMeta(meta);
        SettingDownloadMapper options;
        options.useStartTime = useStart;
        options.startTime = start;
        options.useEndTime = useEnd;
        options.endTime = end;
        const YdlFile file = addRecord();
        runToEnd(makeRunner(jobFor(file, options)));
        const YdlFile done = stored(file.id);
        // A negative expected duration marks the failing rows: a fixed error, a log line whose
        // message ends in a space, and no ffmpeg call at all, so the window is rejected before any
        // conversion.
        if (duration < 0) {
            QCOMPARE(done.status, 4);
            QCOMPARE(done.error, QStringLiteral("Download config start time >= duration!"));
            QVERIFY(todaysLog().contains(QStringLiteral(": Download config start time >= duration! \n")));
            QVERIFY(m_tools->ffmpegCalls().isEmpty());
        } else {
            QCOMPARE(done.status, 3);
            // The real length of the result.
            QCOMPARE(done.duration, duration);
        }
    }

    void emptyOrWrongResultFails_data()
    {
        QTest::addColumn<QByteArray>("meta");
        QTest::addColumn<QString>("start");
        QTest::addColumn<QString>("probe");
        QTest::addColumn<QString>("errorPart");
        // FAKE_MEDIA_SECONDS makes the media 10 s long, so a start at 30 s lies past its end even
        // though the metadata gives no length.
        QTest::newRow("window past the end of unknown media")
            << QByteArray("{\"title\": \"T\"}") << QStringLiteral("00:00:30") << QString()
            << QStringLiteral("past the end");
        // The probe value 1.5 leads to a message comparing it with the metadata's 60 s; "fail" in
        // the next row makes the result unreadable as media.
        QTest::newRow("cut off") << QByteArray("{\"title\": \"T\", \"duration\": 60}") << QString()
                                 << QStringLiteral("1.5") << QStringLiteral("lasts 1.5 s instead of the 60 s");
        QTest::newRow("not media") << QByteArray("{\"title\": \"T\", \"duration\": 10}") << QString()
                                   << QStringLiteral("fail") << QStringLiteral("cannot be read as media");
    }
    // Every row ends with the record failed, the work folder kept and a result-check entry in the
    // log.
    void emptyOrWrongResultFails()
    {
        QFETCH(QByteArray, meta);
        QFETCH(QString, start);
        QFETCH(QString, probe);
        QFETCH(QString, errorPart);
        m_tools->useMeta(meta);
        qputenv("FAKE_MEDIA_SECONDS", "10");
        if (!probe.isEmpty())
            qputenv("FAKE_PROBE", probe.toUtf8());
        SettingDownloadMapper options;
        if (!start.isEmpty())
            options = options.set({.startTime = start, .useStartTime = false});
        const YdlFile file = addRecord();
        runToEnd(makeRunner(jobFor(file, options)));
        const YdlFile done = stored(file.id);
        QCOMPARE(done.status, 4);
        QVERIFY2(done.error.contains(errorPart), qPrintable(done.error));
        // A failed check stores no path, so the record never points at a rejected file.
        QVERIFY(done.path.isEmpty());
        QCOMPARE(downloadFolderEntries().size(), 1); // only the work folder, kept for a new try
        QVERIFY(todaysLog().contains(QStringLiteral("Error checking the result: ")));
    }

    void toolErrorsReachTheRecord_data()
    {
        QTest::addColumn<QByteArray>("out");
        QTest::addColumn<QByteArray>("err");
        QTest::addColumn<int>("exitCode");
        QTest::addColumn<QString>("error"); // empty: succeeds
        // An exit status of 0 succeeds even when a file name or a warning contains the word error.
        QTest::newRow("the word in a title") << QByteArray("[download] Destination: /x/error-handling Error.mp4\n"
                                                           "[download]  50.0% of 1MiB\r[download] 100.0% of 1MiB\n")
                                             << QByteArray("WARNING: an error-like warning\n") << 0 << QString();
        // With an "ERROR:" line, the text after that prefix becomes the record's error.
        QTest::newRow("yt-dlp's error line")
            << QByteArray("[download]  20.0% of 1MiB\r") << QByteArray("ERROR: unable to download video data: HTTP Error 403\n")
            << 1 << QStringLiteral("unable to download video data: HTTP Error 403");
        // The message is what follows the last carriage return of the ERROR line, not the empty
        // text before it.
        QTest::newRow("message after a carriage return")
            << QByteArray("[download]  20.0% of 1MiB\r")
            << QByteArray("ERROR: \r[download] Got error: [Errno 28] No space left on device\n") << 1
            << QStringLiteral("[download] Got error: [Errno 28] No space left on device");
        // Without an "ERROR:" line the tool's own last lines are the message.
        QTest::newRow("a traceback") << QByteArray() << QByteArray("Traceback: boom\n") << 2 << QStringLiteral("Traceback: boom");
        // Without an ERROR line, the record keeps the last five non-empty lines of the error
        // output: the blank line is dropped and "WARNING: one" falls outside.
        QTest::newRow("a usage error, its last lines")
            << QByteArray()
            << QByteArray("WARNING: one\nWARNING: two\nUsage: yt-dlp [OPTIONS] URL [URL...]\n\n"
                          "yt-dlp: error: no such option: --js-runtimes\nline four\nline five\n")
            << 2
            << QStringLiteral("WARNING: two\nUsage: yt-dlp [OPTIONS] URL [URL...]\n"
                              "yt-dlp: error: no such option: --js-runtimes\nline four\nline five");
        // With no output at all, the message names the program's file and its exit status.
        QTest::newRow("a silent failing exit") << QByteArray() << QByteArray() << 3
                                               << QStringLiteral("yt-dlp_linux exited with status 3");
    }
    void toolErrorsReachTheRecord()
    {
        QFETCH(QByteArray, out);
        QFETCH(QByteArray, err);
        QFETCH(int, exitCode);
        QFETCH(QString, error);
        // The output and error lines are written to files whose paths reach the tools through
        // FAKE_LINES and FAKE_ERRLINES, together with the exit code.
        qputenv("FAKE_LINES", m_tools->writeFile(QStringLiteral("out.txt"), out).toUtf8());
        qputenv("FAKE_ERRLINES", m_tools->writeFile(QStringLiteral("err.txt"), err).toUtf8());
        qputenv("FAKE_EXIT", QByteArray::number(exitCode));
        const YdlFile file = addRecord();
        runToEnd(makeRunner(jobFor(file)));
        const YdlFile done = stored(file.id);
        if (error.isEmpty()) {
            QCOMPARE(done.status, 3);
            return;
        }
        QCOMPARE(done.status, 4);
        QCOMPARE(done.error, error);
        const QString log = todaysLog();
        QVERIFY2(log.contains(QStringLiteral("Error executing shell command: ")), qPrintable(log));
        // The download-specific log line, with its double colon, is checked only for rows whose
        // error output starts with ERROR:.
        if (err.startsWith("ERROR:"))
            QVERIFY2(log.contains(QStringLiteral("Error executing download command:: ERROR: ") + error), qPrintable(log));
    }

    void downloadKeepsTheYtDlpItStartedWith()
    {
        // An update or a rollback renames another program over yt-dlp's name between the two
        // steps; this one fails as an older yt-dlp does on an option it does not know.
        const QString replaced = m_tools->logFolder() + QStringLiteral("/replacement-ran");
        // The replacement marks that it ran by creating the file at replaced, then fails with an
        // unknown-option usage error and exit status 2.
        const QByteArray replacement = "#!/bin/sh\n: > '" + replaced.toUtf8() +
                                       "'\necho 'yt-dlp: error: no such option: --js-runtimes' >&2\nexit 2\n";
        const QString ytDlp = m_tools->paths().ytDlp;
        const QString toolFolder = QFileInfo(ytDlp).absolutePath();
        const YdlFile file = addRecord();
        DownloadJob job = jobFor(file);
        // ownFolder is set to the folder holding yt-dlp; the .in-use name checked at the end lives
        // in that same folder.
        job.tools.ownFolder = toolFolder;
        bool swapped = false;
        // Runs on every store change but swaps only once: on the first change after the record's
        // metadata is no longer "{}", that is, after the info step has stored it.
        connect(m_store.get(), &LibraryStore::filesChanged, this, [&](const QList<FileChange> &) {
            const std::optional<YdlFile> now = m_store->getFile(file.id);
            if (swapped || !now || now->metaData() == QLatin1String("{}"))
                return;
            const QString fresh = toolFolder + QStringLiteral("/.fresh");
            QFile out(fresh);
            QVERIFY(out.open(QIODevice::WriteOnly));
            out.write(replacement);
            out.close();
            QVERIFY(out.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner));
            // rename replaces the file at yt-dlp's path in one step, as an update would.
            QVERIFY(::rename(QFile::encodeName(fresh).constData(), QFile::encodeName(ytDlp).constData()) == 0);
            swapped = true;
        });
        runToEnd(makeRunner(job));
        QVERIFY(swapped);
        const YdlFile done = stored(file.id);
        QVERIFY2(done.status == 3, qPrintable(done.error));
        // The replacement never ran, yet the tools counted two yt-dlp calls, so both steps reached
        // the program the run started with.
        QVERIFY(!QFileInfo::exists(replaced));
        QCOMPARE(m_tools->ytDlpCallCount(), 2);
        // The run's own name for its program went with it.
        QVERIFY(!QFileInfo::exists(toolFolder + QStringLiteral("/.in-use")));
    }

    // The runner reports every progress line but writes the percentage to the store only in steps.
    void progressIsWrittenInSteps()
    {
        QByteArray lines;
        for (int i = 1; i <= 999; ++i)
            lines += "[download] " + QByteArray::number(i / 10.0, 'f', 1) + "% of 1MiB at 1MiB/s\r";
        lines += "[download] 100.0% of 1MiB\n";
        qputenv("FAKE_LINES", m_tools->writeFile(QStringLiteral("out.txt"), lines).toUtf8());
        const YdlFile file = addRecord();
        auto runner = makeRunner(jobFor(file));
        int progressSignals = 0;
        // Each progress line emits one progress signal, which the count of 1000 below checks.
        connect(runner.get(), &ShellRunner::progress, this, [&progressSignals] { ++progressSignals; });
        QList<FileChange> changes;
        connect(m_store.get(), &LibraryStore::filesChanged, this,
                [&changes](const QList<FileChange> &list) { changes += list; });
        QList<qint64> statuses;
        // The record's status is sampled at each change, to see that it passed through 5 during
        // the run.
        connect(m_store.get(), &LibraryStore::filesChanged, this, [&](const QList<FileChange> &) {
            statuses.append(m_store->getFile(file.id)->status);
        });
        runToEnd(runner);
        QCOMPARE(progressSignals, 1000);
        const auto progressWrites = std::count_if(changes.cbegin(), changes.cend(), [](const FileChange &change) {
            return change.fields.testFlag(FileField::percentDownloaded);
        });
        // The store gets far fewer percentage writes than the 1000 lines; the bounds allow 8 to 11
        // of them.
        QVERIFY2(progressWrites >= 8 && progressWrites <= 11, qPrintable(QString::number(progressWrites)));
        QVERIFY(statuses.contains(5));
        QCOMPARE(stored(file.id).status, 3);
        QCOMPARE(stored(file.id).percentDownloaded, 100.0);
    }

    void unresolvableNewLinkRemovesTheRecord()
    {
        // Without FAKE_META, the info step fails with a message containing HTTP Error 404.
        qunsetenv("FAKE_META");
        const YdlFile file = addRecord();
        const DownloadJob job = jobFor(file);
        QString reported;
        // For a newDownload, the record is deleted and the error goes to the callback instead of
        // the record.
        runToEnd(makeRunner(job), [&reported](const QString &error) { reported = error; });
        QVERIFY(!m_store->getFile(file.id));
        QVERIFY2(reported.contains(QStringLiteral("HTTP Error 404")), qPrintable(reported));
        QVERIFY(m_store->getFolderById(RootFolderId::download)->files().isEmpty());
        QVERIFY(todaysLog().contains(QStringLiteral("Error info shell command: ")));
        QVERIFY(!QFileInfo::exists(job.workFolder));
    }

    // The link is good but the site wants something first: the record stays, failed, so that
    // its row can offer the fix. yt-dlp's real lines.
    void newLinkThatNeedsAFixKeepsItsRecord_data()
    {
        // lines is the error output of the info step. A kept record ends failed with an error
        // starting with message, and the callback is not called.
        QTest::addColumn<QByteArray>("lines");
        QTest::addColumn<bool>("kept");
        QTest::addColumn<QString>("message"); // what the record's error starts with
        // The warning row puts a multi-line age warning before this same error; the record still
        // takes the ERROR text, not the warning.
        const QString botCheck = QStringLiteral("[youtube] dQw4w9WgXcQ: Sign in to confirm you\u2019re not a bot. Use "
                                                "--cookies-from-browser or --cookies for the authentication.");
        QTest::newRow("bot check") << (QByteArray("ERROR: ") + botCheck.toUtf8()) << true << botCheck;
        QTest::newRow("rate limit") << QByteArray("ERROR: [youtube] dQw4w9WgXcQ: Unable to download API page: HTTP Error "
                                                  "429: Too Many Requests")
                                    << true
                                    << QStringLiteral("[youtube] dQw4w9WgXcQ: Unable to download API page: HTTP Error "
                                                      "429: Too Many Requests");
        // The expected message is compared as a prefix, so only its start is fixed.
        QTest::newRow("out of date") << QByteArray("ERROR: [youtube] dQw4w9WgXcQ: Failed to extract any player response; "
                                                   "please report this issue on  https://github.com/yt-dlp/yt-dlp/issues?q= ")
                                     << true
                                     << QStringLiteral("[youtube] dQw4w9WgXcQ: Failed to extract any player response");
        QTest::newRow("network") << QByteArray("ERROR: [generic] Unable to download webpage: <urlopen error [Errno 111] "
                                               "Connection refused> (caused by TransportError('<urlopen error [Errno "
                                               "111] Connection refused>'))")
                                 << true << QStringLiteral("[generic] Unable to download webpage: <urlopen error");
        // yt-dlp's age warning (update.py _get_outdated_warning) before its error: the error first.
        QTest::newRow("a warning before the error")
            << QByteArray("WARNING: Your yt-dlp version (2023.03.04) is older than 90 days!\n         It is strongly "
                          "recommended to always use the latest version.\n         To suppress this warning, add "
                          "--no-update to your command/config.\nERROR: ") + botCheck.toUtf8()
            << true << botCheck;
        // A removed video or an unsupported page drops the record and reports the error through
        // the callback.
        QTest::newRow("removed") << QByteArray("ERROR: [youtube] dQw4w9WgXcQ: Video unavailable. This video has been "
                                               "removed by the uploader")
                                 << false << QString();
        QTest::newRow("not a media page") << QByteArray("ERROR: Unsupported URL: https://example.org/about") << false
                                          << QString();
    }
    void newLinkThatNeedsAFixKeepsItsRecord()
    {
        QFETCH(QByteArray, lines);
        QFETCH(bool, kept);
        QFETCH(QString, message);
        qunsetenv("FAKE_META");
        qputenv("FAKE_INFO_ERROR", lines);
        const YdlFile file = addRecord();
        QString reported;
        runToEnd(makeRunner(jobFor(file)), [&reported](const QString &error) { reported = error; });
        // Cleared here so later tests start without it.
        qunsetenv("FAKE_INFO_ERROR");
        // The callback is called exactly when the record is dropped.
        QCOMPARE(reported.isEmpty(), kept);
        QCOMPARE(m_store->getFile(file.id).has_value(), kept);
        if (kept) {
            QCOMPARE(stored(file.id).status, 4);
            QVERIFY2(stored(file.id).error.startsWith(message), qPrintable(stored(file.id).error));
        } else {
            // What the dialog and `lumora` tell: yt-dlp's own message.
            QVERIFY2(reported.startsWith(QString::fromUtf8(lines.mid(7))), qPrintable(reported));
        }
    }

    void storedDownloadThatCannotReachItsSiteFails()
    {
        qunsetenv("FAKE_META");
        YdlFile file = addRecord();
        // The record is stored as paused at 40% before the run, as a resume would find it.
        file.copyWith({.percentDownloaded = 40.0, .status = valueOf(DownloadStatus::paused)});
        m_store->updateFile(file);
        const DownloadJob job = jobFor(file);
        QDir().mkpath(job.workFolder);
        QFile partial(job.workFolder + QStringLiteral("/input.mp4.part"));
        QVERIFY(partial.open(QIODevice::WriteOnly));
        partial.write("half");
        partial.close();
        bool reported = false;
        // As a storedDownload, the same failing lookup ends the record failed instead of deleting
        // it, and the callback is not called.
        runToEnd(makeRunner(job, ShellRunner::Kind::storedDownload), [&reported](const QString &) { reported = true; });
        QVERIFY(!reported);
        const YdlFile done = stored(file.id);
        QCOMPARE(done.status, 4);
        QVERIFY2(done.error.contains(QStringLiteral("HTTP Error 404")), qPrintable(done.error));
        // What was downloaded stays for the next try.
        QVERIFY(QFile::exists(job.workFolder + QStringLiteral("/input.mp4.part")));
    }

    void brokenToolsEndTheRecordFailed_data()
    {
        QTest::addColumn<QString>("ffmpegMode");
        QTest::addColumn<bool>("removeYtDlp");
        QTest::addColumn<QString>("errorPart");
        // FAKE_FFMPEG makes ffmpeg crash or exit with status 1; the third row deletes the yt-dlp
        // file instead.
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
        const YdlFile file = addRecord();
        DownloadJob job = jobFor(file);
        if (removeYtDlp)
            QFile::remove(job.tools.ytDlp);
        runToEnd(makeRunner(job));
        const YdlFile done = stored(file.id);
        QCOMPARE(done.status, 4);
        QVERIFY2(done.error.contains(errorPart), qPrintable(done.error));
    }

    void pauseKeepsWhatWasDownloaded()
    {
        // FAKE_SLEEP keeps the download busy long enough for the pause to reach it.
        qputenv("FAKE_SLEEP", "20");
        const YdlFile file = addRecord();
        SettingDownloadMapper options;
        const DownloadJob job = jobFor(file, options);
        auto runner = makeRunner(job);
        auto task = runner->run();
        // Pause once yt-dlp has started downloading.
        QTRY_VERIFY_WITH_TIMEOUT(m_tools->ytDlpCallCount() == 2, 10000);
        // A partial file is written into the work folder, as a download in progress leaves one, to
        // show that pausing keeps it.
        QFile partial(job.workFolder + QStringLiteral("/input.mp4.part"));
        QVERIFY(partial.open(QIODevice::WriteOnly));
        partial.write("half");
        partial.close();
        // pause ends the running task; the wait below returns once the run has stopped.
        runner->pause();
        QCoro::waitFor(task);
        const YdlFile paused = stored(file.id);
        QCOMPARE(paused.status, 2);
        // A paused run stores no error and writes nothing to the log.
        QVERIFY(paused.error.isEmpty());
        QVERIFY(todaysLog().isEmpty());
        QVERIFY(QFile::exists(job.workFolder + QStringLiteral("/input.mp4.part")));

        // A second run with the same job finishes in the same work folder.
        qunsetenv("FAKE_SLEEP");
        // The second run reuses the same job, and so the same work folder, this time as a
        // storedDownload.
        auto again = makeRunner(job, ShellRunner::Kind::storedDownload);
        runToEnd(again);
        const YdlFile done = stored(file.id);
        QCOMPARE(done.status, 3);
        QVERIFY(done.path.endsWith(QStringLiteral(".mp4")));
        QVERIFY(!QFileInfo::exists(job.workFolder));
    }

    void interruptedConversionIsRedone()
    {
        // An audio download stopped while yt-dlp converted: the source is there, the converted
        // file half-written.
        SettingDownloadMapper options = SettingDownloadMapper{}.set({.aFormat = AudioFormat::mp3, .dlAudio = true, .dlVideo = false});
        // The options ask for audio only, converted to mp3, and the record is stored as paused.
        YdlFile file = addRecord(QStringLiteral("https://example.org/song"), QStringLiteral("mp3"));
        file.copyWith({.status = valueOf(DownloadStatus::paused)});
        m_store->updateFile(file);
        const DownloadJob job = jobFor(file, options);
        QDir().mkpath(job.workFolder);
        // input.m4a is the source, input.mp3 a conversion cut short, and input.temp.m4a a leftover
        // temporary file.
        for (const auto &[name, content] : {std::pair{"input.m4a", "duration=10\n"}, std::pair{"input.mp3", "duration=1\n"},
                                            std::pair{"input.temp.m4a", "x"}}) {
            QFile f(job.workFolder + QLatin1Char('/') + QString::fromLatin1(name));
            QVERIFY(f.open(QIODevice::WriteOnly));
            f.write(content);
        }
        // With the source still present, the converted file and the temporary file are removed and
        // the source is kept, so the conversion runs again.
        WorkFolder::removePartialConversions(job.workFolder, job.mediaExtension());
        QVERIFY(!QFile::exists(job.workFolder + QStringLiteral("/input.mp3")));
        QVERIFY(!QFile::exists(job.workFolder + QStringLiteral("/input.temp.m4a")));
        QVERIFY(QFile::exists(job.workFolder + QStringLiteral("/input.m4a")));

        // Without its source the converted file is whole and stays.
        QFile done(job.workFolder + QStringLiteral("/input.mp3"));
        QVERIFY(done.open(QIODevice::WriteOnly));
        done.close();
        QFile::remove(job.workFolder + QStringLiteral("/input.m4a"));
        // Now the mp3 is alone, so it counts as finished and is kept.
        WorkFolder::removePartialConversions(job.workFolder, job.mediaExtension());
        QVERIFY(QFile::exists(job.workFolder + QStringLiteral("/input.mp3")));
    }

    void pauseWhileFetchingKeepsANewDownloadForALaterRun()
    {
        // The info step waits at its gate until the gates open, so the pause below lands while the
        // metadata is being fetched.
        m_tools->useGate(FakeTools::Step::info);
        const YdlFile file = addRecord();
        const DownloadJob job = jobFor(file);
        auto runner = makeRunner(job);
        bool reported = false;
        auto task = runner->run([&reported](const QString &) { reported = true; });
        QTRY_VERIFY(m_tools->isWaiting(file.id)); // yt-dlp is fetching the metadata
        // Pausing now leaves the new record paused, with no error, no callback and no log entry.
        runner->pause();
        QCoro::waitFor(task);
        const YdlFile paused = stored(file.id);
        QCOMPARE(paused.status, valueOf(DownloadStatus::paused));
        QVERIFY(paused.error.isEmpty());
        QVERIFY(!reported);
        QVERIFY(todaysLog().isEmpty());
        // The record stays listed in the download root folder, ready for a later run.
        QVERIFY(m_store->getFolderById(RootFolderId::download)->files().contains(file.id));

        // A later run (a resume) takes it up.
        m_tools->openAllGates();
        // With the gates open, a storedDownload run finishes it.
        runToEnd(makeRunner(job, ShellRunner::Kind::storedDownload));
        QCOMPARE(stored(file.id).status, valueOf(DownloadStatus::successful));
    }

    void successfulRetryClearsTheEarlierError()
    {
        // A first run in which the tools exit with status 1 fails the record and stores an error.
        qputenv("FAKE_EXIT", "1");
        const YdlFile file = addRecord();
        const DownloadJob job = jobFor(file);
        runToEnd(makeRunner(job));
        QCOMPARE(stored(file.id).status, valueOf(DownloadStatus::failed));
        QVERIFY(!stored(file.id).error.isEmpty());

        qunsetenv("FAKE_EXIT");
        // The retry as a storedDownload succeeds and empties the stored error.
        runToEnd(makeRunner(job, ShellRunner::Kind::storedDownload));
        const YdlFile done = stored(file.id);
        QCOMPARE(done.status, valueOf(DownloadStatus::successful));
        QCOMPARE(done.error, QString());
    }

    void deletedRecordIsNeverWrittenBack()
    {
        // FAKE_SLEEP keeps the download step running while the record is deleted from under it.
        qputenv("FAKE_SLEEP", "1");
        const YdlFile file = addRecord();
        auto runner = makeRunner(jobFor(file));
        auto task = runner->run();
        // Two yt-dlp calls mean the download step has begun.
        QTRY_VERIFY_WITH_TIMEOUT(m_tools->ytDlpCallCount() == 2, 10000);
        m_store->deleteFile(file.id);
        QCoro::waitFor(task);
        // After the run ends, the record has not been written back, and the library holds no file
        // at all.
        QVERIFY(!m_store->getFile(file.id));
        QVERIFY(m_store->getAllFiles().isEmpty());
    }

    void linkReachesYtDlpAsOneArgument()
    {
        const QString marker = makeTestFolder(QStringLiteral("marker")) + QStringLiteral("/touched");
        // The link holds a space, quotes, a backslash, $(...), backticks, a semicolon and an
        // option-like word; a shell reading it would run touch and create the marker.
        const QString url = QStringLiteral("https://example.org/a b\"c\\d$(touch ") + marker +
                            QStringLiteral(")`touch ") + marker + QStringLiteral("`;touch ") + marker +
                            QStringLiteral(" --exec=x");
        const YdlFile file = addRecord(url);
        runToEnd(makeRunner(jobFor(file)));
        QCOMPARE(stored(file.id).status, 3);
        // ytDlpCalls is split into lines, and the whole link must appear as one line exactly
        // twice.
        const QStringList calls = m_tools->ytDlpCalls().split(QLatin1Char('\n'));
        QCOMPARE(calls.count(url), 2); // the info and the download command, each with the link once
        QVERIFY(!QFile::exists(marker));
    }

    void onlyWebLinksReachYtDlp()
    {
        // A link without an http or https scheme fails the record before any yt-dlp call.
        const YdlFile file = addRecord(QStringLiteral("--exec=touch /tmp/x"));
        runToEnd(makeRunner(jobFor(file)));
        const YdlFile done = stored(file.id);
        QCOMPARE(done.status, 4);
        QVERIFY(done.error.contains(QStringLiteral("Not an http or https link")));
        QVERIFY(m_tools->ytDlpCalls().isEmpty());
    }

    void downloadFolderWithPercentSigns()
    {
        // The folder name carries a percent sign and a %(title)s field in yt-dlp's output-template
        // syntax; the result must land in that folder exactly as named.
        m_downloadDir += QStringLiteral("/100% %(title)s");
        const YdlFile file = addRecord();
        runToEnd(makeRunner(jobFor(file)));
        const YdlFile done = stored(file.id);
        QCOMPARE(done.status, 3);
        QCOMPARE(QFileInfo(done.path).absolutePath(), m_downloadDir);
    }

    void toolsInheritOnlyTheStandardDescriptors()
    {
        const QString fds = m_tools->logFolder() + QStringLiteral("/fds.txt");
        // FAKE_FDS names the file where the tools write a listing of their open descriptors.
        qputenv("FAKE_FDS", fds.toUtf8());
        // A descriptor of this program that is not close-on-exec.
        QFile open(m_tools->writeFile(QStringLiteral("held.txt"), "x"));
        QVERIFY(open.open(QIODevice::ReadOnly));
        // dup gives a new descriptor without close-on-exec, so a spawn that leaves extra
        // descriptors open would pass this one on.
        const int inheritable = ::dup(open.handle());
        QVERIFY(inheritable > 2);
        const YdlFile file = addRecord();
        runToEnd(makeRunner(jobFor(file)));
        ::close(inheritable);
        QCOMPARE(stored(file.id).status, 3);
        QStringList seen;
        for (const QString &line : readText(fds).split(QLatin1Char('\n'), Qt::SkipEmptyParts)) {
            // "ls -l" lines end "<number> -> <target>"; ls reads the listing through one of its own.
            const QStringList words = line.split(QLatin1Char(' '), Qt::SkipEmptyParts);
            // The descriptor number is the third word from the end. An entry whose target starts
            // with /proc/ is the listing's own and is skipped; any other target keeps its number.
            if (words.size() >= 3 && words.at(words.size() - 2) == QLatin1String("->") &&
                !words.last().startsWith(QLatin1String("/proc/")))
                seen.append(words.at(words.size() - 3));
        }
        // Only standard input, output and error may reach the tools, so the duplicated descriptor
        // must not appear.
        QCOMPARE(seen, (QStringList{QStringLiteral("0"), QStringLiteral("1"), QStringLiteral("2")}));
    }
};

LUMORA_TEST_MAIN(ShellRunnerTest)
#include "ShellRunnerTest.moc"
