// SPDX-License-Identifier: GPL-3.0-or-later
#include "LocalMediaServer.h"
#include "ReleaseFixtures.h"
#include "TestEnvironment.h"
#include "UpdateFixtures.h"
#include "UpdateServiceFixture.h"

#include "data/StorageService.h"
#include "data/UpdateInfo.h"
#include "net/HttpClient.h"
#include "registry/ServiceRegistry.h"
#include "services/FileService.h"
#include "startup/AppPaths.h"
#include "update/ServiceFetchSteps.h"
#include "update/SignatureVerifier.h"
#include "update/ToolBootstrap.h"
#include "update/ToolInstaller.h"
#include "update/UpdateService.h"
#include "update/ZipExtractor.h"

#include <QCoro/QCoroTask>
#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <memory>
#include <optional>

// Fetching, checking, trying and installing the tools from a local HTTPS service: what lands in
// the tool folder, what the splash screen shows, and every way an archive is refused.
namespace {
// Programs that answer their version option the way yt-dlp and ffmpeg do.
QByteArray ytDlpProgram(const QString &version)
{
    // The script ignores its arguments and always prints the bare version, e.g. "2024.05.27",
    // which is what the install check reads back from yt-dlp.
    return QByteArrayLiteral("#!/bin/sh\necho ") + version.toUtf8() + '\n';
}

QByteArray ffmpegProgram(const QString &version)
{
    return QByteArrayLiteral("#!/bin/sh\necho 'ffmpeg version ") + version.toUtf8() +
           QByteArrayLiteral(" Copyright (c) 2000-2024 the FFmpeg developers'\n");
}

// Bytes that do not compress, so an archive is about as large as what it holds.
QByteArray noiseBytes(qsizetype size, quint32 seed)
{
    // Every byte is overwritten in the loop below, so zero-filling first would be wasted work.
    QByteArray bytes(size, Qt::Uninitialized);
    // The seed is mixed into the starting state, so the seeds used by different tests (2, 3, 4, 5,
    // 6, 8) give unrelated payloads.
    quint32 state = seed * 2654435761u + 1;
    for (qsizetype i = 0; i < size; ++i) {
        // A linear congruential step; only the top eight bits are kept, because the low bits of
        // such a sequence repeat with short periods and would compress.
        state = state * 1664525u + 1013904223u;
        bytes[i] = char(state >> 24);
    }
    // The same size and seed always give the same bytes, so every archive built from them is
    // identical from run to run.
    return bytes;
}

QByteArray readFile(const QString &path)
{
    QFile file(path);
    // An unreadable or absent file yields a marker that no expected content equals, so a
    // comparison fails with a readable value.
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<missing>");
}

// QCoro::waitFor never returns when the awaited task throws: failures are caught here.
QCoro::Task<QString> thrownBy(QCoro::Task<void> task)
{
    // An empty result means the task finished without throwing.
    try {
        co_await task;
    } catch (const std::exception &error) {
        // Only exceptions derived from std::exception are turned into text; anything else still
        // leaves the coroutine.
        co_return QStringLiteral("thrown: ") + QString::fromUtf8(error.what());
    }
    co_return QString();
}

struct Failure
{
    QString kind; // "HttpError", "ToolVerificationError", "ZipError", "other"; empty: none
    QString message;
};

template<typename T>
QCoro::Task<Failure> failureOf(QCoro::Task<T> task)
{
    // Default-constructed, so an empty kind stands for a task that completed normally.
    Failure failure;
    try {
        co_await task;
    } catch (const HttpError &error) {
        failure = {QStringLiteral("HttpError"), QString::fromUtf8(error.what())};
    } catch (const ToolVerificationError &error) {
        failure = {QStringLiteral("ToolVerificationError"), QString::fromUtf8(error.what())};
    } catch (const ZipError &error) {
        failure = {QStringLiteral("ZipError"), QString::fromUtf8(error.what())};
    } catch (const std::exception &error) {
        failure = {QStringLiteral("other"), QString::fromUtf8(error.what())};
    }
    co_return failure;
}

// What the splash screen would have shown at each change.
struct Frame
{
    // Each field is a copy of the bootstrap property of the same name, taken by runBootstrap on
    // every changed signal.
    double progress = 0;
    int doneCount = 0;
    bool unpacking = false;
    QString counterText;
    QString percentText;
    bool showsProgress = true;
};

// One call of the installer's progress callback: bytes received so far and the total they were
// measured against.
struct ProgressCall
{
    qint64 received = 0;
    qint64 total = 0;
};

// thrown is empty unless start() itself threw; doneCalls holds every value passed to onDone;
// frames holds one entry per changed signal.
struct RunRecord
{
    QString thrown;
    QList<bool> doneCalls;
    QList<Frame> frames;
};
} // namespace

// Each test slot runs between init and cleanup, so every test gets a freshly started fixture, a
// new signing key whose public half is in storage, and an empty record of onDone calls.
class ToolBootstrapTest : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void initTestCase()
    {
        QString error;
        // Runs once for the whole case; a failure aborts every test and prints the reason.
        QVERIFY2(m_fixture.prepare(&error), qPrintable(error));
    }

    void init()
    {
        QVERIFY(m_fixture.start());
        m_files = m_fixture.registry().get<FileService>();
        // Archives are signed with this key by publishBytes, and its public half is stored where
        // the service reads it; tests that need a missing or wrong key overwrite the stored value
        // afterwards.
        m_key = std::make_unique<SigningKey>();
        m_fixture.storage().write(UpdateSettingsKey::signingPublicKey,
                                  m_key->publicKeyBase64().toStdString());
        // The two checks below tie this folder to FileService's own tool paths, so the folder
        // listings in later tests look where the installer writes.
        m_toolFolder = AppPaths::resourceDirectory() + QStringLiteral("/executable");
        QCOMPARE(QFileInfo(m_files->ownYtDlpPath()).absolutePath(), m_toolFolder);
        QCOMPARE(QFileInfo(m_files->ownFfmpegPath()).absolutePath(), m_toolFolder);
    }

    void cleanup()
    {
        // The FileService handle and the key are dropped before the fixture stops, so nothing
        // taken from this test's registry is kept into the next test's init.
        m_files.reset();
        m_key.reset();
        m_fixture.stop();
    }

    void firstStartInstallsBothTools()
    {
        const QByteArray ytDlp = ytDlpProgram(QStringLiteral("2024.05.27"));
        const QByteArray ffmpeg = ffmpegProgram(QStringLiteral("7.0.1"));
        // publish leaves "update" false here, yet both tools are fetched: neither is on disk, and
        // the decision is made with both installed flags false.
        const nlohmann::json yt = publish(QStringLiteral("yt-dlp"), {{QStringLiteral("yt-dlp_linux"), ytDlp}}, "2024.05.27");
        const nlohmann::json ff = publish(QStringLiteral("ffmpeg"), {{QStringLiteral("ffmpeg"), ffmpeg}}, "7.0.1");
        // In every test the two flags passed to decideUpdate match which tools were written to the
        // tool folder beforehand, yt-dlp first, ffmpeg second.
        const UpdateDecision decision = decideUpdate(answerWith(yt, ff), false, false);
        QVERIFY(decision.toolsNeeded);

        auto bootstrap = makeBootstrap(*decision.info);
        const RunRecord run = runBootstrap(*bootstrap);
        QVERIFY2(run.thrown.isEmpty(), qPrintable(run.thrown));
        QVERIFY2(bootstrap->error().isEmpty(), qPrintable(bootstrap->error()));
        // onDone is called exactly once, with false, even after a successful install; the refused
        // and damaged cases expect the same list.
        QCOMPARE(run.doneCalls, QList<bool>{false});

        // yt-dlp first, then ffmpeg, each once.
        QCOMPARE(bootstrap->downloads(),
                 (QList<QPair<QString, QString>>{{QStringLiteral("yt-dlp"), urlOf(QStringLiteral("yt-dlp"))},
                                                 {QStringLiteral("ffmpeg"), urlOf(QStringLiteral("ffmpeg"))}}));
        // The request log shows both the order and that each archive was asked for once, with no
        // retries.
        QCOMPARE(m_fixture.server().requestLog(), (QStringList{QStringLiteral("GET /tools/yt-dlp.zip"),
                                                               QStringLiteral("GET /tools/ffmpeg.zip")}));

        QCOMPARE(readFile(m_files->ownYtDlpPath()), ytDlp);
        QCOMPARE(readFile(m_files->ownFfmpegPath()), ffmpeg);
        // Nothing of the archives stays; nothing else is in the folder.
        QVERIFY2(toolFolderEntries() == (QStringList{QStringLiteral("ffmpeg"), QStringLiteral("yt-dlp_linux")}), qPrintable(describeToolFolder()));
        // The engine now runs these copies.
        QCOMPARE(m_files->ytDlpPath(), m_files->ownYtDlpPath());
        QCOMPARE(m_files->ffmpegPath(), m_files->ownFfmpegPath());

        QCOMPARE(m_fixture.storage().ytdlpVersion(), QStringLiteral("2024.05.27"));
        QCOMPARE(m_fixture.storage().ffmpegVersion(), QStringLiteral("7.0.1"));

        // After the last tool is installed the screen is left on the unpacking view: counter full,
        // progress 1.0, no progress bar.
        QCOMPARE(bootstrap->doneCount(), 2);
        QCOMPARE(bootstrap->totalCountDownload(), 2);
        QCOMPARE(bootstrap->progress(), 1.0);
        QCOMPARE(bootstrap->counterText(), QStringLiteral("2/2"));
        QCOMPARE(bootstrap->percentText(), QStringLiteral("100%"));
        QVERIFY(bootstrap->unpacking());
        QVERIFY(!bootstrap->showsProgress());
        // Before anything arrived the screen said what is going on.
        QVERIFY(!run.frames.isEmpty());
        // The first frame comes before any body bytes, so it shows the full count of tools still
        // to fetch.
        QCOMPARE(run.frames.first().counterText, QStringLiteral("0/2"));
        QVERIFY(!run.frames.first().unpacking);
        QCOMPARE(run.frames.first().percentText, QStringLiteral("0%"));
        QVERIFY(run.frames.first().showsProgress);
    }

    void onlyTheMissingToolIsFetched()
    {
        const QByteArray installed = QByteArrayLiteral("installed yt-dlp");
        // Installed and announced with "update" false, so yt-dlp must be left alone while the
        // missing ffmpeg is fetched.
        QVERIFY(writeFile(m_files->ownYtDlpPath(), installed));
        // What an install that was killed left behind is swept by the next one.
        QVERIFY(writeFile(m_toolFolder + QStringLiteral("/.ffmpeg.zip.Ab12Cd.part"), "half an archive"));
        // A hidden partial archive and a staging folder; the listing at the end expects both gone.
        QVERIFY(writeFile(m_toolFolder + QStringLiteral("/.yt-dlp-staging-Xy34Zw/yt-dlp_linux"), "unpacked"));
        const QByteArray ffmpeg = ffmpegProgram(QStringLiteral("7.0.1"));
        // This archive holds different content, so had yt-dlp been fetched the read-back below
        // would show "other".
        const nlohmann::json yt =
            publish(QStringLiteral("yt-dlp"), {{QStringLiteral("yt-dlp_linux"), QByteArrayLiteral("other")}}, "2024.05.27");
        const nlohmann::json ff = publish(QStringLiteral("ffmpeg"), {{QStringLiteral("ffmpeg"), ffmpeg}}, "7.0.1");
        const UpdateDecision decision = decideUpdate(answerWith(yt, ff), true, false);

        auto bootstrap = makeBootstrap(*decision.info);
        const RunRecord run = runBootstrap(*bootstrap);
        QVERIFY2(run.thrown.isEmpty() && bootstrap->error().isEmpty(), qPrintable(run.thrown + bootstrap->error()));

        QCOMPARE(bootstrap->downloads(),
                 (QList<QPair<QString, QString>>{{QStringLiteral("ffmpeg"), urlOf(QStringLiteral("ffmpeg"))}}));
        QVERIFY(!run.frames.isEmpty());
        // The counter counts only the tools this run fetches: 0/1, not 0/2.
        QCOMPARE(run.frames.first().counterText, QStringLiteral("0/1"));
        QCOMPARE(bootstrap->counterText(), QStringLiteral("1/1"));
        QCOMPARE(m_fixture.server().requestLog(), QStringList{QStringLiteral("GET /tools/ffmpeg.zip")});
        QCOMPARE(readFile(m_files->ownYtDlpPath()), installed);
        QCOMPARE(readFile(m_files->ownFfmpegPath()), ffmpeg);
        QVERIFY2(toolFolderEntries() == (QStringList{QStringLiteral("ffmpeg"), QStringLiteral("yt-dlp_linux")}), qPrintable(describeToolFolder()));
        QCOMPARE(run.doneCalls, QList<bool>{false});
    }

    void progressIsReportedAgainstTheAnnouncedOrAssumedSize_data()
    {
        QTest::addColumn<bool>("announced");
        QTest::newRow("Content-Length announced") << true;
        QTest::newRow("no Content-Length") << false;
    }

    void progressIsReportedAgainstTheAnnouncedOrAssumedSize()
    {
        QFETCH(bool, announced);
        // Several reads' worth, far below the assumed size.
        const QByteArray program = ffmpegProgram(QStringLiteral("7.0.1"));
        // 300000 stored noise bytes keep the archive above 300000 bytes, so splitting it in thirds
        // forces several reads.
        const QByteArray archive = makeZip({{QStringLiteral("ffmpeg"), program}, {QStringLiteral("payload"), noiseBytes(300000, 2)}});
        QVERIFY(archive.size() > 300000);
        m_fixture.server().addBytes(QStringLiteral("/tools/ffmpeg.zip"), archive,
                                    QByteArrayLiteral("application/zip"));
        // Without a Content-Length the installer has no size to divide by and is expected to
        // measure against ServiceArchive::assumedSize.
        m_fixture.server().setWithoutContentLength(QStringLiteral("/tools/ffmpeg.zip"), !announced);
        // In three parts, so the client reads it at least three times.
        m_fixture.server().setPausesAt(QStringLiteral("/tools/ffmpeg.zip"),
                                       {archive.size() / 3, archive.size() * 2 / 3}, 100);
        const qint64 total = announced ? archive.size() : ServiceArchive::assumedSize;

        QList<ProgressCall> calls;
        // The installer is driven directly, without a bootstrap, so the raw callback values can be
        // checked.
        ToolInstaller installer(m_fixture.http(), m_toolFolder);
        // Built by hand with the digest and signature of the exact bytes served, so nothing but
        // progress reporting can make this install fail.
        const ServiceArchive ffmpegArchive{QStringLiteral("ffmpeg"),
                                           QStringLiteral("ffmpeg"),
                                           QStringLiteral("-version"),
                                           QUrl(urlOf(QStringLiteral("ffmpeg"))),
                                           SigningKey::sha256Hex(archive),
                                           m_key->signatureBase64(archive),
                                           m_key->publicKeyBase64()};
        auto installing = installer.installFromService(
            ffmpegArchive, [&calls](qint64 received, qint64 all) { calls.append({received, all}); });
        // Wrapping in failureOf turns a throw into a Failure, since a throwing task would keep
        // waitFor from returning.
        const Failure failure = QCoro::waitFor(failureOf(std::move(installing)));
        QVERIFY2(failure.kind.isEmpty(), qPrintable(failure.message));

        // Three parts plus the final completion call give at least four calls.
        QVERIFY2(calls.size() >= 4, "the body came in too few reads to follow its progress");
        qint64 previous = 0;
        // Every call but the last keeps the same total, e.g. ServiceArchive::assumedSize for every
        // one when no Content-Length is sent, and a received count that never goes down or past
        // that total.
        for (const ProgressCall &call : calls.first(calls.size() - 1)) {
            QCOMPARE(call.total, total);
            QVERIFY(call.received >= previous);
            QVERIFY(call.received <= total);
            previous = call.received;
        }
        QVERIFY(calls.first().received < archive.size());
        // The end is reported as complete whatever was assumed.
        QCOMPARE(calls.last().received, archive.size());
        QCOMPARE(calls.last().total, archive.size());
        QCOMPARE(readFile(m_files->ownFfmpegPath()), program);
    }

    void progressCountsAsCompleteFromNinetyNinePercent()
    {
        // yt-dlp is installed and announced with "update" false, so only the ffmpeg archive is
        // fetched and its size governs every frame.
        QVERIFY(writeFile(m_files->ownYtDlpPath(), QByteArrayLiteral("installed yt-dlp")));
        const QByteArray ffmpeg = ffmpegProgram(QStringLiteral("7.0.1"));
        const nlohmann::json yt = publish(QStringLiteral("yt-dlp"), {{QStringLiteral("yt-dlp_linux"), "x"}}, "1");
        const nlohmann::json ff = publish(
            QStringLiteral("ffmpeg"), {{QStringLiteral("ffmpeg"), ffmpeg}, {QStringLiteral("payload"), noiseBytes(100000, 3)}},
            "7.0.1");
        // m_archives holds the exact bytes served for each tool, so this is the body length the
        // server sends.
        const qint64 size = m_archives.value(QStringLiteral("ffmpeg")).size();
        // The body arrives in three parts: up to 98 %, up to 99.5 %, the rest.
        const qint64 first = size * 98 / 100;
        const qint64 second = size * 995 / 1000;
        m_fixture.server().setPausesAt(QStringLiteral("/tools/ffmpeg.zip"), {first, second}, 200);
        const UpdateDecision decision = decideUpdate(answerWith(yt, ff), true, false);

        auto bootstrap = makeBootstrap(*decision.info);
        const RunRecord run = runBootstrap(*bootstrap);
        QVERIFY2(run.thrown.isEmpty() && bootstrap->error().isEmpty(), qPrintable(run.thrown + bootstrap->error()));
        QCOMPARE(readFile(m_files->ownFfmpegPath()), ffmpeg);

        bool sawBelow = false;
        int completeWhileFetching = 0;
        for (const Frame &frame : run.frames) {
            // Any progress of 99 % or more must be shown as exactly 1.0, so no frame may lie in
            // [0.99, 1.0).
            QVERIFY2(frame.progress < 0.99 || frame.progress == 1.0, qPrintable(QString::number(frame.progress, 'g', 17)));
            // Compared exactly: at the first pause the bootstrap is expected to report received /
            // total with no rounding.
            if (frame.progress == double(first) / double(size)) {
                sawBelow = true;
                QCOMPARE(frame.percentText, QStringLiteral("98%"));
            }
            // Full progress with nothing yet installed: the body is (nearly) all in, but the tool
            // has not been installed.
            if (frame.doneCount == 0 && frame.progress == 1.0) {
                ++completeWhileFetching;
                // Complete, but not all done: still the download screen.
                QCOMPARE(frame.percentText, QStringLiteral("100%"));
                QVERIFY(!frame.unpacking);
                QVERIFY(frame.showsProgress);
            }
        }
        QVERIFY2(sawBelow, "the 98 % point was never reported");
        // At 99.5 % and again at the end of the body.
        QVERIFY2(completeWhileFetching >= 2, qPrintable(QString::number(completeWhileFetching)));
        // The last frame comes after the install, on the unpacking screen with no progress bar.
        QVERIFY(run.frames.last().unpacking);
        QVERIFY(!run.frames.last().showsProgress);
    }

    void installedToolIsReplaced()
    {
        const QByteArray oldFfmpeg = QByteArrayLiteral("old ffmpeg");
        // The old yt-dlp is longer than the new one, so a write that kept the old file's tail
        // would fail the read-back below.
        const QByteArray oldYtDlp = QByteArrayLiteral("old yt-dlp, a longer file than the new one");
        QVERIFY(writeFile(m_files->ownYtDlpPath(), oldYtDlp));
        QVERIFY(writeFile(m_files->ownFfmpegPath(), oldFfmpeg));
        const QByteArray ytDlp = ytDlpProgram(QStringLiteral("2024.05.27"));
        const nlohmann::json yt =
            publish(QStringLiteral("yt-dlp"), {{QStringLiteral("yt-dlp_linux"), ytDlp}}, "2024.05.27", true);
        // ffmpeg is announced with "update" false, so despite the new content the installed copy
        // stays and only yt-dlp is requested.
        const nlohmann::json ff = publish(QStringLiteral("ffmpeg"), {{QStringLiteral("ffmpeg"), "new"}}, "7.0.1");
        const UpdateDecision decision = decideUpdate(answerWith(yt, ff), true, true);
        QVERIFY(decision.toolsNeeded);

        auto bootstrap = makeBootstrap(*decision.info);
        const RunRecord run = runBootstrap(*bootstrap);
        QVERIFY2(run.thrown.isEmpty() && bootstrap->error().isEmpty(), qPrintable(run.thrown + bootstrap->error()));
        QCOMPARE(readFile(m_files->ownYtDlpPath()), ytDlp);
        QCOMPARE(readFile(m_files->ownFfmpegPath()), oldFfmpeg);
        QCOMPARE(m_fixture.server().requestLog(), QStringList{QStringLiteral("GET /tools/yt-dlp.zip")});
        // The copy it replaced is kept, so a broken release can be rolled back.
        QCOMPARE(readFile(m_files->ownYtDlpPath() + QLatin1String(ToolInstaller::previousSuffix)), oldYtDlp);
        QVERIFY2(toolFolderEntries() == (QStringList{QStringLiteral("ffmpeg"), QStringLiteral("yt-dlp_linux"),
                                                     QStringLiteral("yt-dlp_linux.previous")}),
                 qPrintable(describeToolFolder()));
        // The recorded version follows the installed tool; ffmpeg's stays as it was.
        QCOMPARE(m_fixture.storage().ytdlpVersion(), QStringLiteral("2024.05.27"));
    }

    void refusedArchiveChangesNothing_data()
    {
        // fault selects the damage applied, mentions is a substring the bootstrap's error must
        // contain, and requests is how many requests the main server should see.
        QTest::addColumn<QString>("fault");
        QTest::addColumn<QString>("mentions");
        QTest::addColumn<int>("requests");
        // An announcement that cannot be trusted is refused before anything is fetched.
        QTest::newRow("served archive differs from the announced one")
            << QStringLiteral("digest") << QStringLiteral("SHA-256") << 1;
        QTest::newRow("no digest") << QStringLiteral("no digest") << QStringLiteral("SHA-256") << 0;
        QTest::newRow("signed with another key") << QStringLiteral("signature") << QStringLiteral("signature") << 0;
        QTest::newRow("no signature") << QStringLiteral("no signature") << QStringLiteral("signature") << 0;
        QTest::newRow("no public key configured") << QStringLiteral("no key") << QStringLiteral("toolSigningPublicKey") << 0;
        QTest::newRow("public key of the wrong size")
            << QStringLiteral("short key") << QStringLiteral("toolSigningPublicKey") << 0;
        // The plain server's log is checked too, so this row proves nothing was requested from
        // either server.
        QTest::newRow("http link") << QStringLiteral("http") << QStringLiteral("https") << 0;
        QTest::newRow("404") << QStringLiteral("404") << QStringLiteral("404") << 1;
        QTest::newRow("500") << QStringLiteral("500") << QStringLiteral("500") << 1;
        // A cut-off body is expected to be reported with the tool's name.
        QTest::newRow("body cut off midway") << QStringLiteral("cut") << QStringLiteral("yt-dlp") << 1;
        QTest::newRow("the new program does not run") << QStringLiteral("broken") << QStringLiteral("does not run") << 1;
        QTest::newRow("the new program gives no version") << QStringLiteral("silent") << QStringLiteral("no version") << 1;
        QTest::newRow("no program in the archive")
            << QStringLiteral("no program") << QStringLiteral("no program named yt-dlp_linux") << 1;
    }

    void refusedArchiveChangesNothing()
    {
        QFETCH(QString, fault);
        QFETCH(QString, mentions);
        QFETCH(int, requests);
        const QByteArray installedYtDlp = QByteArrayLiteral("installed yt-dlp");
        const QByteArray installedFfmpeg = QByteArrayLiteral("installed ffmpeg");
        QVERIFY(writeFile(m_files->ownYtDlpPath(), installedYtDlp));
        QVERIFY(writeFile(m_files->ownFfmpegPath(), installedFfmpeg));
        const QString route = QStringLiteral("/tools/yt-dlp.zip");

        // Every row but "broken", "silent" and "no program" installs a program that would pass the
        // run check, so only the chosen fault can cause the refusal.
        QByteArray program = ytDlpProgram(QStringLiteral("2024.05.27"));
        if (fault == QLatin1String("broken"))
            program = StandIn::broken();
        else if (fault == QLatin1String("silent"))
            program = QByteArrayLiteral("#!/bin/sh\nexit 0\n");
        // Naming the entry yt-dlp instead of yt-dlp_linux leaves the archive without the program
        // the installer looks for.
        const QString programName = fault == QLatin1String("no program") ? QStringLiteral("yt-dlp") : QStringLiteral("yt-dlp_linux");
        nlohmann::json yt = publish(QStringLiteral("yt-dlp"),
                                    {{programName, program}, {QStringLiteral("payload"), noiseBytes(200000, 4)}},
                                    "2024.05.27", true);
        const nlohmann::json ff = publish(QStringLiteral("ffmpeg"), {{QStringLiteral("ffmpeg"), "new"}}, "7.0.1");
        // The bytes exactly as published, reused to sign with another key and to serve from the
        // plain server.
        const QByteArray archive = m_archives.value(QStringLiteral("yt-dlp"));
        // Created for every row but started only in the "http" row; its log is expected to stay
        // empty in all rows.
        LocalMediaServer plain;
        if (fault == QLatin1String("digest")) {
            // Announced and signed as published, but another archive is served.
            m_fixture.server().addBytes(route, makeZip({{QStringLiteral("yt-dlp_linux"), ytDlpProgram(QStringLiteral("6.6.6"))}}),
                                        QByteArrayLiteral("application/zip"));
        } else if (fault == QLatin1String("no digest")) {
            // The digest key is removed from the record, not just emptied.
            yt.erase("sha256");
        } else if (fault == QLatin1String("signature")) {
            const SigningKey other;
            // A valid signature over the right bytes, but from a key whose public half is not the
            // stored one.
            yt["signature"] = other.signatureBase64(archive).toStdString();
        } else if (fault == QLatin1String("no signature")) {
            yt["signature"] = "";
        } else if (fault == QLatin1String("no key")) {
            m_fixture.storage().write(UpdateSettingsKey::signingPublicKey, "");
        } else if (fault == QLatin1String("short key")) {
            // Sixteen bytes encode to valid base64, so the refusal can only come from the key's
            // size.
            m_fixture.storage().write(UpdateSettingsKey::signingPublicKey,
                                      QByteArray(16, 'k').toBase64().toStdString());
        } else if (fault == QLatin1String("http")) {
            // The same archive on a plain server: refused before anything is asked of it.
            QVERIFY(plain.start());
            plain.addBytes(route, archive, QByteArrayLiteral("application/zip"));
            // Same route and bytes, but the link uses plain http.
            yt["download_url"] = plain.url(route).toString().toStdString();
        } else if (fault == QLatin1String("404") || fault == QLatin1String("500")) {
            // The body is the archive itself: only the status tells it apart.
            m_fixture.server().addBytes(route, archive, QByteArrayLiteral("application/zip"), fault.toInt());
        } else if (fault == QLatin1String("cut")) {
            // The server stops sending after half of the archive.
            m_fixture.server().setCutOffAfter(route, archive.size() / 2);
        }
        const UpdateDecision decision = decideUpdate(answerWith(yt, ff), true, true);
        // Precondition for the counter check: only yt-dlp is to be fetched, ffmpeg counts as
        // current.
        QVERIFY(decision.info && decision.info->ytdlp->needUpdate && !decision.info->ffmpeg->needUpdate);

        auto bootstrap = makeBootstrap(*decision.info);
        const RunRecord run = runBootstrap(*bootstrap);
        QVERIFY2(run.thrown.isEmpty(), qPrintable(run.thrown));
        // A refusal surfaces through error(), not as an exception out of start(), which is why
        // thrown must stay empty.
        QVERIFY2(bootstrap->error().contains(mentions), qPrintable(bootstrap->error()));
        QCOMPARE(run.doneCalls, QList<bool>{false});
        QCOMPARE(bootstrap->doneCount(), 0);
        QCOMPARE(bootstrap->counterText(), QStringLiteral("0/1"));

        // requests() counts what reached the main server, matched against the row's expected
        // number.
        QCOMPARE(m_fixture.server().requests().size(), requests);
        QVERIFY(plain.requestLog().isEmpty());
        QCOMPARE(readFile(m_files->ownYtDlpPath()), installedYtDlp);
        QCOMPARE(readFile(m_files->ownFfmpegPath()), installedFfmpeg);
        QVERIFY2(toolFolderEntries() == (QStringList{QStringLiteral("ffmpeg"), QStringLiteral("yt-dlp_linux")}), qPrintable(describeToolFolder()));
        // Versions are recorded for installed tools only.
        QCOMPARE(m_fixture.storage().ytdlpVersion(), QStringLiteral("0.0.0"));
        QCOMPARE(m_fixture.storage().ffmpegVersion(), QStringLiteral("0.0.0"));
    }

    void refusedSecondArchiveKeepsTheFirstTool()
    {
        // yt-dlp arrives, passes and is installed; ffmpeg's announcement is refused. Each tool
        // stands on its own check: the next run fetches only ffmpeg.
        QVERIFY(writeFile(m_files->ownYtDlpPath(), QByteArrayLiteral("installed yt-dlp")));
        const QByteArray ytDlp = ytDlpProgram(QStringLiteral("2024.05.27"));
        const nlohmann::json yt = publish(QStringLiteral("yt-dlp"), {{QStringLiteral("yt-dlp_linux"), ytDlp}}, "2024.05.27", true);
        nlohmann::json ff = publish(QStringLiteral("ffmpeg"), {{QStringLiteral("ffmpeg"), ffmpegProgram(QStringLiteral("7.0.1"))}}, "7.0.1");
        const SigningKey other;
        // ffmpeg's archive is signed with another key, so its announcement is refused before any
        // request.
        ff["signature"] = other.signatureBase64(m_archives.value(QStringLiteral("ffmpeg"))).toStdString();
        const UpdateDecision decision = decideUpdate(answerWith(yt, ff), true, false);

        auto bootstrap = makeBootstrap(*decision.info);
        const RunRecord run = runBootstrap(*bootstrap);
        QVERIFY2(run.thrown.isEmpty(), qPrintable(run.thrown));
        QVERIFY2(bootstrap->error().contains(QStringLiteral("signature")), qPrintable(bootstrap->error()));
        // One of two tools done: the successful yt-dlp install counts even though the run ends in
        // an error.
        QCOMPARE(bootstrap->counterText(), QStringLiteral("1/2"));
        QCOMPARE(m_fixture.server().requestLog(), QStringList{QStringLiteral("GET /tools/yt-dlp.zip")});
        // ffmpeg was never on disk and nothing was written for it.
        QVERIFY(!QFileInfo::exists(m_files->ownFfmpegPath()));
        QCOMPARE(readFile(m_files->ownYtDlpPath()), ytDlp);
        QCOMPARE(m_fixture.storage().ytdlpVersion(), QStringLiteral("2024.05.27"));
        QCOMPARE(m_fixture.storage().ffmpegVersion(), QStringLiteral("0.0.0"));
        // yt-dlp's earlier copy remains as yt-dlp_linux.previous, the only trace of the
        // replacement.
        QVERIFY2(toolFolderEntries() == (QStringList{QStringLiteral("yt-dlp_linux"), QStringLiteral("yt-dlp_linux.previous")}),
                 qPrintable(describeToolFolder()));
        // Deciding again with the same answer still wants ffmpeg, since the refused tool is still
        // missing.
        QVERIFY(decideUpdate(answerWith(yt, ff), true, false).info->ffmpeg->needUpdate);
    }

    void damagedArchiveThrowsZipError_data()
    {
        QTest::addColumn<QString>("damage");
        QTest::newRow("not a zip") << QStringLiteral("noise");
        QTest::newRow("truncated") << QStringLiteral("truncated");
        QTest::newRow("end record only") << QStringLiteral("end record");
        QTest::newRow("stored data altered (CRC mismatch)") << QStringLiteral("altered");
    }

    void damagedArchiveThrowsZipError()
    {
        QFETCH(QString, damage);
        const QByteArray installed = QByteArrayLiteral("installed ffmpeg");
        QVERIFY(writeFile(m_files->ownYtDlpPath(), QByteArrayLiteral("installed yt-dlp")));
        QVERIFY(writeFile(m_files->ownFfmpegPath(), installed));
        // 5000 noise bytes do not compress, so the zip stores them unchanged; the "altered" row
        // depends on this.
        const QByteArray content = noiseBytes(5000, 5);
        const QByteArray good = makeZip({{QStringLiteral("ffmpeg"), content}});
        QVERIFY(!good.isEmpty());
        QByteArray archive;
        if (damage == QLatin1String("noise")) {
            // Random bytes with no zip structure at all.
            archive = noiseBytes(3000, 6);
        } else if (damage == QLatin1String("truncated")) {
            // The first half only, so the end-of-central-directory record is missing.
            archive = good.left(good.size() / 2);
        } else if (damage == QLatin1String("end record")) {
            // Everything from the last end-of-central-directory signature on: the record remains,
            // but the entries and directory it points at do not.
            archive = good.mid(good.lastIndexOf(QByteArrayLiteral("PK\x05\x06")));
        } else {
            // The entry is stored as is (noise does not compress): flip one byte of its data.
            const auto u16 = [&good](qsizetype at) { return int(uchar(good.at(at))) | int(uchar(good.at(at + 1))) << 8; };
            QVERIFY(good.startsWith(QByteArrayLiteral("PK\x03\x04")));
            // Offset 8 of the local file header holds the compression method; 0 means stored.
            QCOMPARE(u16(8), 0); // method: stored
            // Data starts after the 30-byte fixed header, the file name (length at offset 26) and
            // the extra field (length at offset 28); a six-byte name with no extra field puts it
            // at 36.
            const qsizetype data = 30 + u16(26) + u16(28);
            // Confirms the computed offset really points at the stored content before a byte there
            // is changed.
            QCOMPARE(good.mid(data, 64), content.left(64));
            archive = good;
            // XOR with a nonzero mask always changes the byte, and sizes and headers stay valid,
            // so only the CRC check can notice.
            archive[data + 100] = char(archive.at(data + 100) ^ 0x5a);
        }

        // Correctly digested and signed, but damaged: refused, and the installed copy stays.
        const nlohmann::json ff = publishBytes(QStringLiteral("ffmpeg"), archive, "7.0.1", true);
        const nlohmann::json yt = publish(QStringLiteral("yt-dlp"), {{QStringLiteral("yt-dlp_linux"), "x"}}, "1");
        auto bootstrap = makeBootstrap(*decideUpdate(answerWith(yt, ff), true, true).info);
        const RunRecord run = runBootstrap(*bootstrap);
        QVERIFY2(run.thrown.isEmpty(), qPrintable(run.thrown));
        QVERIFY2(bootstrap->error().contains(QStringLiteral("ffmpeg.zip cannot be unpacked")), qPrintable(bootstrap->error()));
        QCOMPARE(run.doneCalls, QList<bool>{false});
        QCOMPARE(readFile(m_files->ownFfmpegPath()), installed);
        QCOMPARE(m_fixture.storage().ffmpegVersion(), QStringLiteral("0.0.0"));
        QVERIFY2(toolFolderEntries() == (QStringList{QStringLiteral("ffmpeg"), QStringLiteral("yt-dlp_linux")}), qPrintable(describeToolFolder()));

        // The same archive read directly.
        const QString folder = makeTestFolder(QStringLiteral("unzip"));
        QVERIFY(writeFile(folder + QStringLiteral("/ffmpeg"), installed));
        QVERIFY(writeFile(folder + QStringLiteral("/ffmpeg.zip"), archive));
        const Failure direct =
            QCoro::waitFor(failureOf(unzipFile(folder + QStringLiteral("/ffmpeg.zip"), folder)));
        QCOMPARE(direct.kind, QStringLiteral("ZipError"));
        QCOMPARE(readFile(folder + QStringLiteral("/ffmpeg")), installed);
    }

    void corruptArchiveDoesNotBlockTheNextRun()
    {
        const QByteArray installedFfmpeg = QByteArrayLiteral("installed ffmpeg");
        QVERIFY(writeFile(m_files->ownYtDlpPath(), QByteArrayLiteral("installed yt-dlp")));
        QVERIFY(writeFile(m_files->ownFfmpegPath(), installedFfmpeg));
        // An ffmpeg update whose archive is signed but damaged fails...
        nlohmann::json yt = publish(QStringLiteral("yt-dlp"), {{QStringLiteral("yt-dlp_linux"), "x"}}, "1");
        // 4096 noise bytes with a valid digest and signature and "update" true, so they are
        // downloaded and then fail to unpack.
        const nlohmann::json ff = publishBytes(QStringLiteral("ffmpeg"), noiseBytes(4096, 8), "7.0.1", true);
        {
            auto failing = makeBootstrap(*decideUpdate(answerWith(yt, ff), true, true).info);
            const RunRecord run = runBootstrap(*failing);
            QVERIFY2(run.thrown.isEmpty(), qPrintable(run.thrown));
            QVERIFY(!failing->error().isEmpty());
        }
        // ...and the next run, a yt-dlp update alone, must not trip over what it left.
        const QByteArray ytDlp = ytDlpProgram(QStringLiteral("2024.05.27"));
        yt = publish(QStringLiteral("yt-dlp"), {{QStringLiteral("yt-dlp_linux"), ytDlp}}, "2024.05.27", true);
        nlohmann::json ffCurrent = ff;
        // ffmpeg is now announced as current, so the second run fetches yt-dlp only.
        ffCurrent["update"] = false;
        auto retry = makeBootstrap(*decideUpdate(answerWith(yt, ffCurrent), true, true).info);
        // Checked before running: the plan holds exactly one download.
        QCOMPARE(retry->downloads().size(), 1);
        const RunRecord run = runBootstrap(*retry);
        QVERIFY2(run.thrown.isEmpty(), qPrintable(run.thrown));
        QVERIFY2(retry->error().isEmpty(), qPrintable(retry->error()));
        QCOMPARE(readFile(m_files->ownYtDlpPath()), ytDlp);
        QCOMPARE(readFile(m_files->ownFfmpegPath()), installedFfmpeg);
        // Nothing from the failed ffmpeg attempt remains; the only extra entry is yt-dlp's
        // previous copy.
        QVERIFY2(toolFolderEntries() == (QStringList{QStringLiteral("ffmpeg"), QStringLiteral("yt-dlp_linux"),
                                                     QStringLiteral("yt-dlp_linux.previous")}),
                 qPrintable(describeToolFolder()));
    }

    void onlyTheProgramOfAnArchiveIsInstalled()
    {
        QVERIFY(writeFile(m_files->ownYtDlpPath(), QByteArrayLiteral("installed yt-dlp")));
        // A folder outside the tool folder, so the absolute-path entry would land somewhere the
        // listings can see.
        const QString outside = makeTestFolder(QStringLiteral("outside"));
        const QString absoluteName = outside + QStringLiteral("/abs-evil");
        QVERIFY(absoluteName.startsWith(QLatin1Char('/')));
        const QByteArray ffmpeg = ffmpegProgram(QStringLiteral("7.0.1"));
        // Hostile names, and an entry that would replace another tool.
        const QList<ZipEntry> entries{{QStringLiteral("../evil"), "parent"},
                                      {absoluteName, "absolute"},
                                      {QStringLiteral("lib/../../evil2"), "parent inside"},
                                      {QStringLiteral("ffmpeg"), ffmpeg},
                                      {QStringLiteral("yt-dlp_linux"), "not yt-dlp"},
                                      {QStringLiteral("docs/"), {}},
                                      {QStringLiteral("lib/codecs/readme.txt"), "nested"}};
        const nlohmann::json ff = publish(QStringLiteral("ffmpeg"), entries, "7.0.1");
        // The hostile names really are in the archive as written.
        QCOMPARE(zipEntryNames(m_archives.value(QStringLiteral("ffmpeg"))),
                 (QStringList{QStringLiteral("../evil"), absoluteName, QStringLiteral("lib/../../evil2"),
                              QStringLiteral("ffmpeg"), QStringLiteral("yt-dlp_linux"), QStringLiteral("docs/"),
                              QStringLiteral("lib/codecs/readme.txt")}));
        const nlohmann::json yt = publish(QStringLiteral("yt-dlp"), {{QStringLiteral("yt-dlp_linux"), "x"}}, "1");

        auto bootstrap = makeBootstrap(*decideUpdate(answerWith(yt, ff), true, false).info);
        const RunRecord run = runBootstrap(*bootstrap);
        QVERIFY2(run.thrown.isEmpty() && bootstrap->error().isEmpty(), qPrintable(run.thrown + bootstrap->error()));

        // Only the entry named after the tool is installed; the yt-dlp_linux entry in ffmpeg's
        // archive is ignored and the installed yt-dlp stays.
        QCOMPARE(readFile(m_files->ownFfmpegPath()), ffmpeg);
        QCOMPARE(readFile(m_files->ownYtDlpPath()), QByteArrayLiteral("installed yt-dlp"));
        QVERIFY(!QFileInfo::exists(AppPaths::resourceDirectory() + QStringLiteral("/evil")));
        QVERIFY(!QFileInfo::exists(AppPaths::resourceDirectory() + QStringLiteral("/evil2")));
        QVERIFY(!QFileInfo::exists(absoluteName));
        // The outside folder is still empty, hidden files included.
        QVERIFY(QDir(outside).isEmpty(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot));
        QVERIFY2(toolFolderEntries() == (QStringList{QStringLiteral("ffmpeg"), QStringLiteral("yt-dlp_linux")}),
                 qPrintable(describeToolFolder()));
        // Nothing beside the tool folder in the resource directory came from the archive.
        const QStringList resourceEntries =
            QDir(AppPaths::resourceDirectory()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot);
        // Checked by name, as the resource directory also holds the tool folder and whatever the
        // fixture puts there.
        QVERIFY2(!resourceEntries.contains(QStringLiteral("evil")) && !resourceEntries.contains(QStringLiteral("evil2")),
                 qPrintable(resourceEntries.join(QLatin1Char(' '))));
    }

private:
    QString urlOf(const QString &tool) const
    {
        // E.g. "ffmpeg" gives the fixture server's URL for /tools/ffmpeg.zip, the route
        // publishBytes serves.
        return m_fixture.server().url(QStringLiteral("/tools/") + tool + QStringLiteral(".zip")).toString();
    }

    // Serves the archive of `tool` with these entries and returns its record for an answer.
    nlohmann::json publish(const QString &tool, const QList<ZipEntry> &entries, const std::string &version,
                           bool update = false)
    {
        const QByteArray archive = makeZip(entries);
        // An archive that cannot be built makes every later check meaningless, so the whole run
        // stops.
        if (archive.isEmpty())
            qFatal("cannot build the archive");
        return publishBytes(tool, archive, version, update);
    }

    nlohmann::json publishBytes(const QString &tool, const QByteArray &archive, const std::string &version,
                                bool update = false)
    {
        // Publishing the same tool again replaces both the stored bytes and the served route, as
        // the second yt-dlp publish in corruptArchiveDoesNotBlockTheNextRun does.
        m_archives.insert(tool, archive);
        m_fixture.server().addBytes(QStringLiteral("/tools/") + tool + QStringLiteral(".zip"), archive,
                                    QByteArrayLiteral("application/zip"));
        // Digest and signature are computed over the exact bytes served, with this test's key, so
        // the record passes every check unless a test edits it.
        return {{"update", update},
                {"latest_version", version},
                {"download_url", urlOf(tool).toStdString()},
                {"sha256", SigningKey::sha256Hex(archive).toStdString()},
                {"signature", m_key->signatureBase64(archive).toStdString()}};
    }

    static UpdateInfo answerWith(const nlohmann::json &ytdlp, const nlohmann::json &ffmpeg)
    {
        // The application's own entry says no update, so only the two tool records shape the
        // decision.
        return UpdateInfo::fromJson({{"update", false}, {"latest_version", "1.2.0"}, {"ytdlp", ytdlp}, {"ffmpeg", ffmpeg}});
    }

    // onDone reports to m_doneCalls.
    std::unique_ptr<ToolBootstrap> makeBootstrap(const UpdateInfo &info)
    {
        // Cleared here, so each bootstrap's onDone calls are recorded apart from any earlier run
        // in the same test.
        m_doneCalls.clear();
        return std::make_unique<ToolBootstrap>(serviceFetchSteps(m_fixture.http(), m_fixture.storage(), m_toolFolder, info),
                                               nullptr, [this](bool value) { m_doneCalls.append(value); });
    }

    RunRecord runBootstrap(ToolBootstrap &bootstrap)
    {
        RunRecord record;
        // Connected before start(), so the first frame, sent before any download, is caught too.
        const QMetaObject::Connection watching = connect(&bootstrap, &ToolBootstrap::changed, this, [&record, &bootstrap] {
            record.frames.append({bootstrap.progress(), bootstrap.doneCount(), bootstrap.unpacking(),
                                  bootstrap.counterText(), bootstrap.percentText(), bootstrap.showsProgress()});
        });
        // waitFor runs the event loop until start() finishes; thrownBy turns an exception into
        // text instead of letting the wait hang.
        record.thrown = QCoro::waitFor(thrownBy(bootstrap.start()));
        // The slot captures locals by reference, so it is disconnected before record is returned.
        disconnect(watching);
        // Copied only after start() has finished, so every onDone call of this run is included.
        record.doneCalls = m_doneCalls;
        return record;
    }

    QString describeToolFolder() const
    {
        return QStringLiteral("the tool folder holds: ") + toolFolderEntries().join(QStringLiteral(", "));
    }

    QStringList toolFolderEntries() const
    {
        // Hidden entries are listed and sorted by name, so expected lists are written in that
        // order and any leftover hidden file shows up.
        return QDir(m_toolFolder).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot, QDir::Name);
    }

    UpdateServiceFixture m_fixture;
    std::shared_ptr<FileService> m_files;
    std::unique_ptr<SigningKey> m_key;
    // Tool name mapped to the bytes last published for it, used to size, re-sign or re-serve an
    // archive.
    QHash<QString, QByteArray> m_archives;
    QString m_toolFolder;
    QList<bool> m_doneCalls;
};

LUMORA_TEST_MAIN(ToolBootstrapTest)
#include "ToolBootstrapTest.moc"
