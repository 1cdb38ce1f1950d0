// SPDX-License-Identifier: GPL-3.0-or-later
#include "LocalMediaServer.h"
#include "LumoraProcess.h"
#include "MediaFixtures.h"
#include "ReleaseFixtures.h"
#include "TestEnvironment.h"
#include "UpdateFixtures.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonObject>
#include <QStandardPaths>
#include <QUrlQuery>

#include <nlohmann/json.hpp>

#include <csignal>
#include <memory>
#include <optional>

// `lumora tools check|update` as a user runs it: the real program in a home of its own,
// against an update service (HTTPS, self-signed) that lives in this test process. The test
// never blocks its event loop while the child needs the service.
namespace {
// The limit for each lumora run. It is also used for the QTRY waits in
// interruptedUpdateLeavesNothingBehind.
constexpr int kRunTimeoutMs = 120000;

// Gives an empty array when the file cannot be opened, so a missing file never equals non-empty
// expected bytes.
QByteArray readFile(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// A stand-in tool: notes its arguments in `marker`, then runs the real tool.
QByteArray wrapperScript(const QString &marker, const QString &realTool)
{
    // The script appends all its arguments as one line ("$*") to marker, then execs the real tool
    // with "$@", so arguments keep their boundaries. Output and exit status are the real tool's. A
    // run "--ffmpeg-location F url" leaves the line "--ffmpeg-location F url", which
    // installedToolsAreTheOnesDownloadsRun searches. Both paths are put inside single quotes.
    return QByteArrayLiteral("#!/bin/sh\nprintf '%s\\n' \"$*\" >> '") + marker.toUtf8() + QByteArrayLiteral("'\nexec '") +
           realTool.toUtf8() + QByteArrayLiteral("' \"$@\"\n");
}
} // namespace

// Two kinds of update are tested. Release pages use m_pages, m_releaseKey, usePrivateMachine,
// releaseSettings and runReleaseUpdate. The update service uses publishWrappers, m_key and
// runUpdate.
class ToolsCliTest : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void initTestCase()
    {
        // The test stops at once with the path it tried if the built program is missing or not
        // executable.
        QVERIFY2(QFileInfo(m_lumora.program()).isExecutable(), qPrintable(m_lumora.program()));
        // Nothing of these tests may leave the machine.
        unsetProxyVariables();
        QString error;
        // A self-signed certificate and key, made once. The child trusts it only through
        // --ca-file.
        m_identity = makeLocalTlsIdentity(makeTestFolder(QStringLiteral("tls")), &error);
        QVERIFY2(m_identity, qPrintable(error));
        // An OpenPGP key made once; ReleasePages signs the published releases with it, and
        // releaseSettings names its public key file.
        QVERIFY2(m_releaseKey.create(makeTestFolder(QStringLiteral("release-key")), &error), qPrintable(error));
    }

    void init()
    {
        QVERIFY(m_lumora.makeHome());
        m_service = std::make_unique<LocalMediaServer>();
        // A new TLS service for each test, so requestLog and requests() start empty.
        // refusedArchiveFailsAndInstallsNothing and unreachableServiceFailsClearly count on that.
        QVERIFY(m_service->startTls(m_identity->certificate, m_identity->key));
        m_key = std::make_unique<SigningKey>();
        // Each test gets a new SigningKey, and its public key goes into the settings, so only
        // announcements signed by this m_key verify.
        QVERIFY(writeSettings({{"toolSigningPublicKey", m_key->publicKeyBase64().toStdString()}}));
        // The pages are published on this test's service and signed with the class's release key.
        m_pages = std::make_unique<ReleasePages>(*m_service, m_releaseKey);
    }

    void cleanup()
    {
        // Children are killed before the service they talk to is torn down.
        m_lumora.killAll();
        m_service.reset();
        m_key.reset();
        m_pages.reset();
    }

    void checkShowsEachToolAndWhatIsDue()
    {
        usePrivateMachine();
        // Published newer than the yt-dlp on the private PATH, so an update is due.
        m_pages->publishYtDlp({QStringLiteral("2025.11.12"), StandIn::ytDlp(QStringLiteral("2025.11.12"))});
        m_pages->publishDeno(QStringLiteral("2.5.6"), makeZip({{QStringLiteral("deno"), StandIn::deno(QStringLiteral("2.5.6"))}}));
        QVERIFY(writeSettings(releaseSettings()));

        // "check" only fetches the lists; --ca-file lets the child trust the self-signed service.
        const LumoraOutcome outcome = m_lumora.run({QStringLiteral("tools"), QStringLiteral("check"),
                                                    QStringLiteral("--ca-file"), m_identity->certificateFile});
        QVERIFY2(outcome.exitedWith(0), qPrintable(outcome.describe()));
        const QStringList lines = outcome.outLines();
        const QString yt = m_bin + QStringLiteral("/yt-dlp");
        // The PATH copy counts as the system's, with its path. Deno shows as "none" because PATH
        // holds no JavaScript runtime.
        QVERIFY2(lines.contains(QStringLiteral("yt-dlp   in use: 2023.03.04, the system's (") + yt + QLatin1Char(')')),
                 qPrintable(outcome.describe()));
        QVERIFY2(lines.contains(QStringLiteral("         newest: 2025.11.12")), qPrintable(outcome.describe()));
        QVERIFY2(lines.contains(QStringLiteral("Deno     in use: none")), qPrintable(outcome.describe()));
        QVERIFY2(lines.contains(QStringLiteral("         newest: 2.5.6")), qPrintable(outcome.describe()));
        // Two "update: due" lines, for yt-dlp and Deno. ffmpeg is listed exactly once, and its
        // version is not checked.
        QVERIFY2(lines.filter(QStringLiteral("update: due")).size() == 2, qPrintable(outcome.describe()));
        QVERIFY2(lines.filter(QStringLiteral("ffmpeg   in use: ")).size() == 1, qPrintable(outcome.describe()));
        QVERIFY2(lines.contains(QStringLiteral("To fetch: yt-dlp, Deno")), qPrintable(outcome.describe()));
        // A check fetches the lists only, and installs nothing.
        QVERIFY(!m_service->requestLog().join(QLatin1Char('\n')).contains(QStringLiteral("yt-dlp_linux")));
        QVERIFY(!QFileInfo::exists(toolFolder() + QStringLiteral("/yt-dlp_linux")));
    }

    void updateInstallsFromTheReleasePagesAndRollsBack()
    {
        usePrivateMachine();
        const QByteArray first = StandIn::ytDlp(QStringLiteral("2025.11.12"));
        const QByteArray deno = StandIn::deno(QStringLiteral("2.5.6"));
        // Both tools are published, so the first update installs both.
        m_pages->publishYtDlp({QStringLiteral("2025.11.12"), first});
        m_pages->publishDeno(QStringLiteral("2.5.6"), makeZip({{QStringLiteral("deno"), deno}}));
        QVERIFY(writeSettings(releaseSettings()));

        LumoraOutcome outcome = runReleaseUpdate();
        QVERIFY2(outcome.exitedWith(0), qPrintable(outcome.describe()));
        QVERIFY2(outcome.outLines().contains(QStringLiteral("yt-dlp in use: 2025.11.12 (") + toolFolder() +
                                             QStringLiteral("/yt-dlp_linux)")),
                 qPrintable(outcome.describe()));
        QVERIFY2(outcome.outLines().contains(QStringLiteral("JavaScript runtime: deno 2.5.6 (") + toolFolder() +
                                             QStringLiteral("/deno)")),
                 qPrintable(outcome.describe()));
        // The installed files are byte for byte the published ones.
        QCOMPARE(readFile(toolFolder() + QStringLiteral("/yt-dlp_linux")), first);
        QCOMPARE(readFile(toolFolder() + QStringLiteral("/deno")), deno);
        QCOMPARE(readSettings().value(QStringLiteral("ytdlpVersion")).toString(), QStringLiteral("2025.11.12"));

        const QByteArray second = StandIn::ytDlp(QStringLiteral("2025.12.01"));
        // A second release; only yt-dlp is fetched, since Deno is unchanged.
        m_pages->publishYtDlp({QStringLiteral("2025.12.01"), second});
        outcome = runReleaseUpdate();
        QVERIFY2(outcome.exitedWith(0), qPrintable(outcome.describe()));
        QVERIFY2(outcome.outLines().contains(QStringLiteral("To fetch: yt-dlp")), qPrintable(outcome.describe()));
        QCOMPARE(readFile(toolFolder() + QStringLiteral("/yt-dlp_linux")), second);

        // "rollback" with no name brings back yt-dlp's previous copy, and the settings' version
        // with it.
        outcome = m_lumora.run({QStringLiteral("tools"), QStringLiteral("rollback")});
        QVERIFY2(outcome.exitedWith(0), qPrintable(outcome.describe()));
        QVERIFY2(outcome.outLines().contains(QStringLiteral("yt-dlp is back at 2025.11.12")), qPrintable(outcome.describe()));
        QCOMPARE(readFile(toolFolder() + QStringLiteral("/yt-dlp_linux")), first);
        QCOMPARE(readSettings().value(QStringLiteral("ytdlpVersion")).toString(), QStringLiteral("2025.11.12"));

        // Deno was installed once, so there is no earlier copy: the command exits with 1 and Deno
        // stays as it was.
        outcome = m_lumora.run({QStringLiteral("tools"), QStringLiteral("rollback"), QStringLiteral("deno")});
        QVERIFY2(outcome.exitedWith(1), qPrintable(outcome.describe()));
        QVERIFY2(QString::fromUtf8(outcome.err).contains(QStringLiteral("no previous copy of deno")),
                 qPrintable(outcome.describe()));
        QCOMPARE(readFile(toolFolder() + QStringLiteral("/deno")), deno);
    }

    void updateFollowsTheChannelItIsGiven()
    {
        usePrivateMachine();
        const QByteArray stable = StandIn::ytDlp(QStringLiteral("2025.11.12"));
        const QByteArray nightly = StandIn::ytDlp(QStringLiteral("2025.11.30.232843"));
        m_pages->publishYtDlp({QStringLiteral("2025.11.12"), stable});
        // The same yt-dlp published on the nightly channel, beside the stable release.
        PublishedYtDlp nightlyRelease{QStringLiteral("2025.11.30.232843"), nightly};
        nightlyRelease.channel = YtDlpChannel::nightly;
        m_pages->publishYtDlp(nightlyRelease);
        m_pages->publishDeno(QStringLiteral("2.5.6"), makeZip({{QStringLiteral("deno"), StandIn::deno(QStringLiteral("2.5.6"))}}));
        QVERIFY(writeSettings(releaseSettings()));
        const QString program = toolFolder() + QStringLiteral("/yt-dlp_linux");

        LumoraOutcome outcome = runReleaseUpdate({QStringLiteral("--channel"), QStringLiteral("nightly")});
        QVERIFY2(outcome.exitedWith(0), qPrintable(outcome.describe()));
        QVERIFY2(outcome.outLines().contains(QStringLiteral("         channel: nightly")), qPrintable(outcome.describe()));
        QVERIFY2(outcome.outLines().contains(QStringLiteral("yt-dlp in use: 2025.11.30.232843 (") + program + QLatin1Char(')')),
                 qPrintable(outcome.describe()));
        QCOMPARE(readFile(program), nightly);
        // The file really came from the nightly path on the service.
        QVERIFY(m_service->requestLog().contains(
            QStringLiteral("GET ") + m_pages->ytDlpFilePath(QStringLiteral("yt-dlp_linux"), YtDlpChannel::nightly)));
        QJsonObject settings = readSettings();
        // The followed channel and the channel of the installed copy are kept apart in the
        // settings.
        QCOMPARE(settings.value(QStringLiteral("ytdlpChannel")).toString(), QStringLiteral("nightly"));
        QCOMPARE(settings.value(QStringLiteral("ytdlpInstalledChannel")).toString(), QStringLiteral("nightly"));

        // A check says which channel is followed, and finds nothing to do.
        outcome = m_lumora.run({QStringLiteral("tools"), QStringLiteral("check"), QStringLiteral("--ca-file"),
                                m_identity->certificateFile});
        QVERIFY2(outcome.exitedWith(0), qPrintable(outcome.describe()));
        QVERIFY2(outcome.outLines().contains(QStringLiteral("         channel: nightly")), qPrintable(outcome.describe()));
        QVERIFY2(outcome.outLines().contains(QStringLiteral("The tools are up to date.")), qPrintable(outcome.describe()));

        // Back to stable: the older stable release replaces the nightly, which is kept.
        outcome = runReleaseUpdate({QStringLiteral("--channel"), QStringLiteral("stable")});
        QVERIFY2(outcome.exitedWith(0), qPrintable(outcome.describe()));
        QVERIFY2(outcome.outLines().contains(QStringLiteral("         channel: stable (the copy in use is from nightly)")),
                 qPrintable(outcome.describe()));
        QVERIFY2(outcome.outLines().contains(QStringLiteral("To fetch: yt-dlp")), qPrintable(outcome.describe()));
        QCOMPARE(readFile(program), stable);
        // The copy it replaced is kept as ".previous", and ytdlpPreviousChannel records where that
        // copy came from.
        QCOMPARE(readFile(program + QStringLiteral(".previous")), nightly);
        settings = readSettings();
        QCOMPARE(settings.value(QStringLiteral("ytdlpChannel")).toString(), QStringLiteral("stable"));
        QCOMPARE(settings.value(QStringLiteral("ytdlpInstalledChannel")).toString(), QStringLiteral("stable"));
        QCOMPARE(settings.value(QStringLiteral("ytdlpPreviousChannel")).toString(), QStringLiteral("nightly"));
        // The version drops to the older stable one.
        QCOMPARE(settings.value(QStringLiteral("ytdlpVersion")).toString(), QStringLiteral("2025.11.12"));
    }

    void unknownChannelChangesNothing_data()
    {
        QTest::addColumn<QStringList>("arguments");
        QTest::newRow("another name") << QStringList{QStringLiteral("--channel"), QStringLiteral("master")};
        // Channel names are matched case-sensitively.
        QTest::newRow("capitalised") << QStringList{QStringLiteral("--channel"), QStringLiteral("Nightly")};
        // "--channel=" gives an empty value.
        QTest::newRow("empty") << QStringList{QStringLiteral("--channel=")};
    }

    void unknownChannelChangesNothing()
    {
        QFETCH(QStringList, arguments);
        usePrivateMachine();
        QVERIFY(writeSettings(releaseSettings()));
        // The whole settings file, byte for byte, to compare afterwards.
        const QByteArray before = readFile(settingsFile());
        const LumoraOutcome outcome = runReleaseUpdate(arguments);
        // Exit 2, the settings untouched and no request logged: the name was refused before
        // anything was read from the network.
        QVERIFY2(outcome.exitedWith(2), qPrintable(outcome.describe()));
        QVERIFY2(QString::fromUtf8(outcome.err).contains(QStringLiteral("--channel takes stable or nightly")),
                 qPrintable(outcome.describe()));
        QCOMPARE(readFile(settingsFile()), before);
        QVERIFY(m_service->requestLog().isEmpty());
    }

    void runtimeReachesOnlyAYtDlpThatKnowsTheOption_data()
    {
        QTest::addColumn<QString>("command");
        // A column comment above uses "Node 22" ("a Node 22"), so that wording is kept as given.
        QTest::addColumn<QString>("ytDlp");   // "lumora": Lumora's 2025.11.12 and Deno, fetched first; else the system's version beside a Node 22
        QTest::addColumn<QString>("runtime"); // what yt-dlp is given: "deno", "node" or nothing
        for (const QString &command : {QStringLiteral("download"), QStringLiteral("playlist")}) {
            // Row names read like "download, Lumora's yt-dlp and Deno": three rows for each of the
            // two commands, six in all.
            const auto row = [&command](const char *setting) -> QTestData & {
                return QTest::newRow(qPrintable(command + QStringLiteral(", ") + QString::fromLatin1(setting)));
            };
            row("Lumora's yt-dlp and Deno") << command << QStringLiteral("lumora") << QStringLiteral("deno");
            row("an older yt-dlp with a Node 22") << command << QStringLiteral("2025.10.22") << QString();
            // On a first run nothing remembers the versions yet: they must be asked before yt-dlp runs.
            row("the system's new yt-dlp with a Node 22")
                << command << QStringLiteral("2025.11.12") << QStringLiteral("node");
        }
    }

    void runtimeReachesOnlyAYtDlpThatKnowsTheOption()
    {
        QFETCH(QString, command);
        QFETCH(QString, ytDlp);
        QFETCH(QString, runtime);
        usePrivateMachine();
        // yt-dlp writes its arguments to this file; they are read back one per line.
        const QString calls = m_lumora.home() + QStringLiteral("/yt-dlp-arguments.txt");
        if (ytDlp == QLatin1String("lumora")) {
            m_pages->publishYtDlp({QStringLiteral("2025.11.12"), StandIn::ytDlp(QStringLiteral("2025.11.12"), calls)});
            m_pages->publishDeno(QStringLiteral("2.5.6"),
                                 makeZip({{QStringLiteral("deno"), StandIn::deno(QStringLiteral("2.5.6"))}}));
            QVERIFY(writeSettings(releaseSettings()));
            const LumoraOutcome update = runReleaseUpdate();
            QVERIFY2(update.exitedWith(0), qPrintable(update.describe()));
        } else {
            // Installed after usePrivateMachine, so they sit on the child's PATH.
            QVERIFY(StandIn::install(m_bin + QStringLiteral("/yt-dlp"), StandIn::ytDlp(ytDlp, calls)));
            QVERIFY(StandIn::install(m_bin + QStringLiteral("/node"), StandIn::node(QStringLiteral("22.11.0"))));
        }
        // Nothing listens there: yt-dlp fails after it saw its arguments.
        const QString link = QStringLiteral("http://127.0.0.1:%1/watch").arg(closedPort());
        const LumoraOutcome outcome = m_lumora.run({command, link});
        QVERIFY2(outcome.failed(), qPrintable(outcome.describe()));
        const QStringList arguments = QString::fromUtf8(readFile(calls)).split(QLatin1Char('\n'));
        QVERIFY2(arguments.contains(link), qPrintable(arguments.join(QLatin1Char(' '))));
        // Gives −1 when the option is absent.
        const qsizetype option = arguments.indexOf(QStringLiteral("--js-runtimes"));
        if (runtime.isEmpty()) {
            QVERIFY2(option < 0, qPrintable(arguments.join(QLatin1Char(' '))));
        } else {
            QVERIFY2(option >= 0, qPrintable(arguments.join(QLatin1Char(' '))));
            const QString path = runtime == QLatin1String("deno") ? toolFolder() + QStringLiteral("/deno")
                                                                  : m_bin + QStringLiteral("/node");
            // The value after "--js-runtimes" is "runtime:path", for example "node:" followed by
            // the private bin folder's node.
            QCOMPARE(arguments.value(option + 1), runtime + QLatin1Char(':') + path);
        }
    }

    void interruptedUpdateLeavesNothingBehind()
    {
        usePrivateMachine();
        const QByteArray ytDlp = StandIn::ytDlp(QStringLiteral("2026.08.19"));
        // Deno's archive trickles out, so that an update is caught half-way through it; its
        // second file does not compress.
        QByteArray filler(400 * 1024, Qt::Uninitialized);
        quint32 seed = 1;
        for (char &byte : filler) {
            // A fixed seed, so the same bytes come every run. Each step's top byte becomes one
            // filler byte.
            seed = seed * 1103515245u + 12345u;
            byte = char(seed >> 24);
        }
        m_pages->publishYtDlp({QStringLiteral("2026.08.19"), ytDlp});
        m_pages->publishDeno(QStringLiteral("2.5.6"), makeZip({{QStringLiteral("deno"), StandIn::deno(QStringLiteral("2.5.6"))},
                                                              {QStringLiteral("filler"), filler}}));
        QVERIFY(writeSettings(releaseSettings()));
        const QString route = m_pages->denoFilePath(QStringLiteral("deno-x86_64-unknown-linux-gnu.zip"));
        // Only this archive's route is slowed. Setting the throttle to 0 later lifts it.
        m_service->setThrottle(route, 4096);
        const QString folder = toolFolder();
        // Hidden ".*.part" files and ".deno-staging-*" entries in the tool folder, sorted by name.
        const auto partials = [&folder] {
            return QDir(folder).entryList({QStringLiteral(".*.part"), QStringLiteral(".deno-staging-*")},
                                          QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot, QDir::Name);
        };
        // True once a Deno archive part that is not in besides exists and holds at least one byte,
        // so the download is under way. besides lets the second run ignore what the killed one
        // left.
        const auto fetching = [&folder, &partials](const QStringList &besides) {
            for (const QString &name : partials())
                if (!besides.contains(name) && name.startsWith(QLatin1String(".deno-")) && name.contains(QLatin1String(".zip.")) &&
                    QFileInfo(folder + QLatin1Char('/') + name).size() > 0)
                    return true;
            return false;
        };
        const QStringList update{QStringLiteral("tools"), QStringLiteral("update"), QStringLiteral("--ca-file"),
                                 m_identity->certificateFile};

        // Killed outright half-way through Deno: its partial archive stays behind, as does the
        // name a killed download kept for its yt-dlp.
        QProcess &killed = m_lumora.start(update);
        QTRY_VERIFY_WITH_TIMEOUT(fetching({}), kRunTimeoutMs);
        killProcessTree(killed);
        const QStringList leftByKill = partials();
        // Exactly one partial is left by the kill.
        QCOMPARE(leftByKill.size(), 1);
        // A pin folder made by hand; the next install must remove it.
        const QString stalePin = folder + QStringLiteral("/.in-use/999999999-1");
        QVERIFY(QDir().mkpath(stalePin));
        // The copy works only because the killed run had already installed yt-dlp before it
        // started on Deno.
        QVERIFY(QFile::copy(folder + QStringLiteral("/yt-dlp_linux"), stalePin + QStringLiteral("/yt-dlp_linux")));
        // Matches ".*.part" but is not the installer's, so every later run must leave it alone.
        QVERIFY(StandIn::install(folder + QStringLiteral("/.deno-notes.part"), "not the installer's"));

        // Stopped politely half-way: the next install swept the killed one's archive when it
        // began, and leaves nothing partial of its own when it ends.
        QProcess &stopped = m_lumora.start(update);
        QTRY_VERIFY_WITH_TIMEOUT(fetching(leftByKill), kRunTimeoutMs);
        // The second run swept the killed one's archive and the pin before its own download got
        // going.
        QVERIFY2(!partials().contains(leftByKill.first()), qPrintable(partials().join(QLatin1Char(' '))));
        QVERIFY(!QFileInfo::exists(stalePin));
        stopped.terminate();
        QTRY_VERIFY_WITH_TIMEOUT(stopped.state() == QProcess::NotRunning, kRunTimeoutMs);
        // The child exits with 128 + SIGTERM, that is 143 on Linux.
        QCOMPARE(stopped.exitCode(), 128 + SIGTERM);
        QCOMPARE(partials(), QStringList{QStringLiteral(".deno-notes.part")});
        QCOMPARE(readFile(folder + QStringLiteral("/yt-dlp_linux")), ytDlp);
        // yt-dlp is in place, but the stopped run installed no Deno.
        QVERIFY(!QFileInfo::exists(folder + QStringLiteral("/deno")));

        // Afterwards an update goes through.
        m_service->setThrottle(route, 0);
        const LumoraOutcome outcome = runReleaseUpdate();
        QVERIFY2(outcome.exitedWith(0), qPrintable(outcome.describe()));
        // Besides the user's file, only the two tools are left.
        QCOMPARE(QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot, QDir::Name),
                 (QStringList{QStringLiteral(".deno-notes.part"), QStringLiteral("deno"), QStringLiteral("yt-dlp_linux")}));
    }

    void refusedReleaseSaysWhatFailed()
    {
        usePrivateMachine();
        OpenPgpTestKey stranger;
        QString error;
        QVERIFY2(stranger.create(makeTestFolder(QStringLiteral("stranger")), &error), qPrintable(error));
        PublishedYtDlp release{QStringLiteral("2025.11.12"), StandIn::ytDlp(QStringLiteral("2025.11.12"))};
        // Signed by a key other than the one releaseSettings names.
        release.signer = &stranger;
        m_pages->publishYtDlp(release);
        // Deno's listed digest is taken over "other bytes", not over the served archive.
        m_pages->publishDeno(QStringLiteral("2.5.6"), makeZip({{QStringLiteral("deno"), StandIn::deno(QStringLiteral("2.5.6"))}}),
                             QByteArrayLiteral("other bytes"));
        QVERIFY(writeSettings(releaseSettings()));

        const LumoraOutcome outcome = runReleaseUpdate();
        QVERIFY2(outcome.exitedWith(1), qPrintable(outcome.describe()));
        const QString said = QString::fromUtf8(outcome.err);
        // Both messages come from one run, so yt-dlp's failure does not keep Deno from being
        // checked.
        QVERIFY2(said.contains(QStringLiteral("The signature of yt-dlp's SHA2-256SUMS does not verify")),
                 qPrintable(outcome.describe()));
        QVERIFY2(said.contains(QStringLiteral("differs from the one its release lists")), qPrintable(outcome.describe()));
        QVERIFY(!QFileInfo::exists(toolFolder() + QStringLiteral("/yt-dlp_linux")));
        QVERIFY(!QFileInfo::exists(toolFolder() + QStringLiteral("/deno")));
        // The yt-dlp file itself was never asked for: the sums file's signature failed first.
        QVERIFY(!m_service->requestLog().join(QLatin1Char('\n')).contains(QStringLiteral("/yt-dlp_linux")));
    }

    void updateFetchesVerifiesAndInstallsBothTools()
    {
        const auto [ytDlp, ffmpeg] = publishWrappers(*m_key);
        const LumoraOutcome outcome = runUpdate();
        QVERIFY2(outcome.exitedWith(0), qPrintable(outcome.describe()));
        QVERIFY2(QString::fromUtf8(outcome.out).contains(QStringLiteral("To fetch: yt-dlp, ffmpeg")),
                 qPrintable(outcome.describe()));

        QCOMPARE(readFile(toolFolder() + QStringLiteral("/yt-dlp_linux")), ytDlp);
        QCOMPARE(readFile(toolFolder() + QStringLiteral("/ffmpeg")), ffmpeg);
        QCOMPARE(QDir(toolFolder()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot, QDir::Name),
                 (QStringList{QStringLiteral("ffmpeg"), QStringLiteral("yt-dlp_linux")}));

        const QStringList log = m_service->requestLog();
        // Three requests in order: version.php with its query, then the two archives.
        QCOMPARE(log.size(), 3);
        QVERIFY2(log.at(0).startsWith(QStringLiteral("GET /version.php?")), qPrintable(log.at(0)));
        const QUrlQuery query(m_service->requests().first().query);
        QCOMPARE(query.queryItemValue(QStringLiteral("current_version")), QStringLiteral("1.2.0"));
        // With nothing installed, both tool versions are sent as "0.0.0".
        QCOMPARE(query.queryItemValue(QStringLiteral("ytdlp_version")), QStringLiteral("0.0.0"));
        QCOMPARE(query.queryItemValue(QStringLiteral("ffmpeg_version")), QStringLiteral("0.0.0"));
        QCOMPARE(query.queryItemValue(QStringLiteral("os")), QStringLiteral("Linux"));
        QCOMPARE(query.queryItemValue(QStringLiteral("app_name")), QStringLiteral("lumora"));
        QCOMPARE(log.mid(1), (QStringList{QStringLiteral("GET /tools/yt-dlp.zip"), QStringLiteral("GET /tools/ffmpeg.zip")}));

        const QJsonObject settings = readSettings();
        // The --service value is remembered in the settings.
        QCOMPARE(settings.value(QStringLiteral("updateServiceUrl")).toString(), serviceUrl());
        QCOMPARE(settings.value(QStringLiteral("ytdlpVersion")).toString(), QStringLiteral("2024.05.27"));
        QCOMPARE(settings.value(QStringLiteral("ffmpegVersion")).toString(), QStringLiteral("7.0.1"));

        // The service is remembered; a new check finds nothing to do and sends the new versions.
        const LumoraOutcome check = m_lumora.run({QStringLiteral("tools"), QStringLiteral("check"),
                                                  QStringLiteral("--ca-file"), m_identity->certificateFile});
        QVERIFY2(check.exitedWith(0), qPrintable(check.describe()));
        QVERIFY2(QString::fromUtf8(check.out).contains(QStringLiteral("The tools are up to date.")),
                 qPrintable(check.describe()));
        // The check made one request more, for version.php only, and sent the versions the update
        // installed.
        QCOMPARE(m_service->requests().size(), 4);
        const QUrlQuery second(m_service->requests().last().query);
        QCOMPARE(second.queryItemValue(QStringLiteral("ytdlp_version")), QStringLiteral("2024.05.27"));
        QCOMPARE(second.queryItemValue(QStringLiteral("ffmpeg_version")), QStringLiteral("7.0.1"));
    }

    void installedToolsAreTheOnesDownloadsRun()
    {
        REQUIRE_TOOLS();
        // The scripts exec the real tools, so a real download works through them.
        publishWrappers(*m_key);
        const LumoraOutcome update = runUpdate();
        QVERIFY2(update.exitedWith(0), qPrintable(update.describe()));

        const QString clip = makeTestFolder(QStringLiteral("clip")) + QStringLiteral("/clip.mp4");
        QString error;
        QVERIFY2(makeVideoClip(clip, 2, &error), qPrintable(error));
        LocalMediaServer site;
        QVERIFY(site.start());
        site.addFile(QStringLiteral("/media/clip.mp4"), clip, QByteArrayLiteral("video/mp4"));
        VideoPage page;
        page.title = QStringLiteral("Wrapped clip");
        page.durationSeconds = 2;
        page.contentPath = QStringLiteral("/media/clip.mp4");
        site.addVideoPage(QStringLiteral("/watch/wrapped"), page);
        const QString url = site.url(QStringLiteral("/watch/wrapped")).toString();

        const LumoraOutcome download =
            m_lumora.run({QStringLiteral("download"), QStringLiteral("--video"), QStringLiteral("mp4"), url});
        QVERIFY2(download.exitedWith(0), qPrintable(download.describe()));
        const QStringList lines = download.outLines();
        QVERIFY2(!lines.isEmpty(), qPrintable(download.describe()));
        QCOMPARE(QFileInfo(lines.last()).fileName(), QStringLiteral("Wrapped clip.mp4"));
        // More than 10000 bytes: real media rather than an empty or error file.
        QVERIFY(QFileInfo(lines.last()).size() > 10000);

        // Both runs went through the installed copies.
        const QString ytDlpRuns = QString::fromUtf8(readFile(ytDlpMarker()));
        const QString ffmpegRuns = QString::fromUtf8(readFile(ffmpegMarker()));
        QVERIFY2(ytDlpRuns.contains(url), qPrintable(ytDlpRuns));
        // yt-dlp was pointed at the installed ffmpeg, and ffmpeg was called with "-c copy".
        QVERIFY2(ytDlpRuns.contains(QStringLiteral("--ffmpeg-location ") + toolFolder() + QStringLiteral("/ffmpeg")),
                 qPrintable(ytDlpRuns));
        QVERIFY2(ffmpegRuns.contains(QStringLiteral("-c copy")), qPrintable(ffmpegRuns));
        QVERIFY(site.requestLog().contains(QStringLiteral("GET /media/clip.mp4")));
    }

    void refusedArchiveFailsAndInstallsNothing_data()
    {
        QTest::addColumn<QString>("fault");
        QTest::addColumn<QString>("mentions");
        // Whether the yt-dlp archive must appear in the request log.
        QTest::addColumn<bool>("fetched");
        // A bad signature is seen in the announcement, before the archive is asked for.
        QTest::newRow("signed with another key") << QStringLiteral("signature") << QStringLiteral("signature") << false;
        QTest::newRow("digest of other bytes") << QStringLiteral("digest") << QStringLiteral("SHA-256") << true;
    }

    void refusedArchiveFailsAndInstallsNothing()
    {
        QFETCH(QString, fault);
        QFETCH(QString, mentions);
        QFETCH(bool, fetched);
        if (fault == QLatin1String("signature")) {
            // A key whose public half is not in the settings.
            const SigningKey other;
            publishWrappers(other);
        } else {
            publishWrappers(*m_key, QByteArrayLiteral("other bytes"));
        }
        const LumoraOutcome outcome = runUpdate();
        QVERIFY2(outcome.failed(), qPrintable(outcome.describe()));
        QVERIFY2(QString::fromUtf8(outcome.err).contains(mentions), qPrintable(outcome.describe()));
        QVERIFY2(m_service->requestLog().contains(QStringLiteral("GET /tools/yt-dlp.zip")) == fetched,
                 qPrintable(m_service->requestLog().join(QLatin1Char('\n'))));
        QVERIFY(!QFileInfo::exists(toolFolder() + QStringLiteral("/yt-dlp_linux")));
        QVERIFY(!QFileInfo::exists(toolFolder() + QStringLiteral("/ffmpeg")));
        // Nothing at all in the tool folder, hidden partials included.
        QVERIFY(QDir(toolFolder()).isEmpty(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot));
    }

    void unreachableServiceFailsClearly_data() { addUnreachableServiceRows(); }

    void unreachableServiceFailsClearly()
    {
        QFETCH(bool, closed);
        publishWrappers(*m_key);
        // When closed, the port has nothing listening. Otherwise the live service is used, but
        // with no --ca-file its self-signed certificate is not trusted. Both cases must report the
        // same message.
        const QString service =
            closed ? QStringLiteral("https://127.0.0.1:%1").arg(closedPort()) : serviceUrl(); // no --ca-file below
        const LumoraOutcome outcome = m_lumora.run(
            {QStringLiteral("tools"), QStringLiteral("check"), QStringLiteral("--service"), service});
        QVERIFY2(outcome.failed(), qPrintable(outcome.describe()));
        const QString error = QString::fromUtf8(outcome.err);
        QVERIFY2(error.contains(QStringLiteral("Cannot reach the update service at ") + service),
                 qPrintable(outcome.describe()));
        // Neither case logs a request on the service.
        QVERIFY(m_service->requestLog().isEmpty());
        QVERIFY(!QFileInfo::exists(toolFolder() + QStringLiteral("/yt-dlp_linux")));
    }

private:
    QString toolFolder() const { return m_lumora.dataHome() + QStringLiteral("/Lumora/executable"); }
    QString settingsFile() const
    {
        return m_lumora.dataHome() + QStringLiteral("/Lumora/lumora_settings.json");
    }
    QString ytDlpMarker() const { return m_lumora.home() + QStringLiteral("/yt-dlp-runs.txt"); }
    QString ffmpegMarker() const { return m_lumora.home() + QStringLiteral("/ffmpeg-runs.txt"); }
    // StripTrailingSlash makes the value equal to the updateServiceUrl saved in the settings.
    QString serviceUrl() const { return m_service->url(QStringLiteral("/")).toString(QUrl::StripTrailingSlash); }

    bool writeSettings(const nlohmann::json &values) const
    {
        // Written as JSON with two-space indentation.
        return writeFile(settingsFile(), QByteArray::fromStdString(values.dump(2)));
    }

    // Gives an empty object when the file is missing or holds no JSON object.
    QJsonObject readSettings() const { return QJsonDocument::fromJson(readFile(settingsFile())).object(); }

    // Serves the two wrapper archives and the answer announcing them, digested and signed
    // with `key`; `digestOf` replaces the archives in the digests when given. Returns the
    // two scripts.
    std::pair<QByteArray, QByteArray> publishWrappers(const SigningKey &key, const QByteArray &digestOf = {})
    {
        // Falls back to the /usr/bin paths when no tool path is configured.
        const QByteArray ytDlp = wrapperScript(ytDlpMarker(), ytDlpProgram().isEmpty() ? QStringLiteral("/usr/bin/yt-dlp")
                                                                                        : ytDlpProgram());
        const QByteArray ffmpeg = wrapperScript(ffmpegMarker(), ffmpegProgram().isEmpty() ? QStringLiteral("/usr/bin/ffmpeg")
                                                                                           : ffmpegProgram());
        nlohmann::json answer = {{"update", false}, {"latest_version", "1.2.0"}};
        // Each answer key ("ytdlp", "ffmpeg") with the single file its archive holds.
        const std::pair<const char *, QList<ZipEntry>> tools[] = {
            {"ytdlp", {{QStringLiteral("yt-dlp_linux"), ytDlp}}}, {"ffmpeg", {{QStringLiteral("ffmpeg"), ffmpeg}}}};
        for (const auto &[tool, entries] : tools) {
            const QByteArray archive = makeZip(entries);
            // qFatal ends the whole test program.
            if (archive.isEmpty())
                qFatal("cannot build the archive");
            const QString route = QStringLiteral("/tools/") +
                                  (QLatin1String(tool) == QLatin1String("ytdlp") ? QStringLiteral("yt-dlp")
                                                                                  : QStringLiteral("ffmpeg")) +
                                  QStringLiteral(".zip");
            m_service->addBytes(route, archive, QByteArrayLiteral("application/zip"));
            // With digestOf given, both sha256 and the signature are taken over digestOf. The
            // signature then verifies, but the fetched archive does not match its digest. That is
            // the "digest of other bytes" row, which is fetched and reported as SHA-256.
            answer[tool] = {{"update", false},
                            {"latest_version", QLatin1String(tool) == QLatin1String("ytdlp") ? "2024.05.27" : "7.0.1"},
                            {"download_url", m_service->url(route).toString().toStdString()},
                            {"sha256", SigningKey::sha256Hex(digestOf.isEmpty() ? archive : digestOf).toStdString()},
                            {"signature", key.signatureBase64(digestOf.isEmpty() ? archive : digestOf).toStdString()}};
        }
        // The announcement is served once both archive routes exist.
        m_service->addBytes(QStringLiteral("/version.php"), QByteArray::fromStdString(answer.dump()),
                            QByteArrayLiteral("application/json"));
        return {ytDlp, ffmpeg};
    }

    // The child sees a machine of its own on PATH: Debian's old yt-dlp (a stand-in), the
    // system's ffmpeg and gpg, and no JavaScript runtime.
    void usePrivateMachine()
    {
        m_bin = makeTestFolder(QStringLiteral("bin"));
        // The PATH copy of yt-dlp is the old version that "check" reports as the system's.
        QVERIFY(StandIn::install(m_bin + QStringLiteral("/yt-dlp"), StandIn::ytDlp(QStringLiteral("2023.03.04"))));
        for (const QString &tool : {QStringLiteral("ffmpeg"), QStringLiteral("ffprobe"), QStringLiteral("gpg"),
                                    QStringLiteral("gpgv")}) {
            const QString path = QStandardPaths::findExecutable(tool);
            // Tools not found on this machine are left out.
            if (!path.isEmpty())
                QVERIFY(QFile::link(path, m_bin + QLatin1Char('/') + tool));
        }
        // PATH is only m_bin, so the child finds nothing else on the system's PATH.
        m_lumora.setEnvironment(QStringLiteral("PATH"), m_bin);
    }

    nlohmann::json releaseSettings() const
    {
        return {{"ytdlpReleaseUrl", m_pages->ytDlpBase().toStdString()},
                {"ytdlpNightlyReleaseUrl", m_pages->ytDlpBase(YtDlpChannel::nightly).toStdString()},
                {"denoReleaseUrl", m_pages->denoBase().toStdString()},
                {"ytdlpSigningKeyFile", m_releaseKey.publicKeyFile().toStdString()},
                {"autoUpdateTools", false}};
    }

    LumoraOutcome runReleaseUpdate(const QStringList &more = {})
    {
        // Uses the release pages named in the settings. more goes after, for example "--channel
        // nightly".
        return m_lumora.run(QStringList{QStringLiteral("tools"), QStringLiteral("update"), QStringLiteral("--ca-file"),
                                        m_identity->certificateFile} +
                            more);
    }

    LumoraOutcome runUpdate()
    {
        // Goes through the update service passed with --service.
        return m_lumora.run({QStringLiteral("tools"), QStringLiteral("update"), QStringLiteral("--service"),
                             serviceUrl(), QStringLiteral("--ca-file"), m_identity->certificateFile});
    }

    // Set once in initTestCase, which stops the class if it stays empty.
    std::optional<TlsIdentity> m_identity;
    LumoraRunner m_lumora{lumoraProgram(), kRunTimeoutMs};
    std::unique_ptr<LocalMediaServer> m_service;
    std::unique_ptr<SigningKey> m_key;
    OpenPgpTestKey m_releaseKey;
    std::unique_ptr<ReleasePages> m_pages;
    // Empty until usePrivateMachine fills it.
    QString m_bin;
};

LUMORA_TEST_MAIN(ToolsCliTest)
#include "ToolsCliTest.moc"
