// SPDX-License-Identifier: GPL-3.0-or-later
#include "LocalMediaServer.h"
#include "ReleaseFixtures.h"
#include "TestEnvironment.h"
#include "UpdateFixtures.h"
#include "UpdateServiceFixture.h"

#include "data/StorageService.h"
#include "net/HttpClient.h"
#include "registry/ServiceRegistry.h"
#include "services/FailureContext.h"
#include "shell/FailureClassifier.h"
#include "startup/AppPaths.h"
#include "update/SignatureVerifier.h"
#include "update/ToolBootstrap.h"
#include "update/ToolLocator.h"
#include "update/ToolSettings.h"
#include "update/ToolUpdateFlow.h"
#include "update/ToolUpdateRun.h"

#include <QCoro/QCoroTask>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QScopeGuard>
#include <QStandardPaths>

#include <memory>

// Declaring YtDlpChannel a metatype lets it be a QTest data column and be compared inside
// std::optional.
Q_DECLARE_METATYPE(YtDlpChannel)

// The tools from the makers' release pages, against a local HTTPS stand-in for them: what a
// check finds, what a fetch installs, every way a release is refused, rollback, the rules of
// the automatic check and the JavaScript runtime yt-dlp is given.
namespace {
// The flow's clock starts at this instant in every test, and the automatic-check rows count yt-dlp
// ages back from its date.
const QDateTime kNow(QDate(2025, 12, 1), QTime(12, 0), Qt::UTC);

// An unreadable file yields a marker instead of empty bytes, so comparing it with expected content
// fails visibly instead of matching an empty expectation.
QByteArray readFile(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<missing>");
}

// Turns a throwing task into one that returns the exception's message, with an empty string
// meaning success. The task's value is stored through result only on success; if the task throws,
// result is left as it was.
QCoro::Task<QString> errorOf(QCoro::Task<QString> task, QString *result)
{
    try {
        *result = co_await task;
    } catch (const std::exception &error) {
        co_return QString::fromUtf8(error.what());
    }
    co_return QString();
}

// Builds a zip whose first entry, "deno", is a program that reports the given version. The extra
// entries follow it, which lets the traversal row add a path that climbs upward.
QByteArray denoArchive(const QString &version, const QList<ZipEntry> &extra = {})
{
    return makeZip(QList<ZipEntry>{{QStringLiteral("deno"), StandIn::deno(version)}} + extra);
}
} // namespace

class ReleaseUpdateTest : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    // Runs once for the whole class: it prepares the fixture and makes two separate signing keys.
    // The second key only signs releases that must be refused.
    void initTestCase()
    {
        QString error;
        QVERIFY2(m_fixture.prepare(&error), qPrintable(error));
        QVERIFY2(m_key.create(makeTestFolder(QStringLiteral("release-key")), &error), qPrintable(error));
        QVERIFY2(m_otherKey.create(makeTestFolder(QStringLiteral("other-key")), &error), qPrintable(error));
    }

    // Runs before every test. It starts the server, connects fresh release pages to storage, makes
    // a system folder the locator's only search path, and binds the flow's clock to m_now so a
    // test moves time by assigning to it.
    void init()
    {
        QVERIFY(m_fixture.start());
        m_pages = std::make_unique<ReleasePages>(m_fixture.server(), m_key);
        m_pages->configure(m_fixture.storage());
        // The machine: Debian's old yt-dlp, no JavaScript runtime.
        m_system = makeTestFolder(QStringLiteral("system-bin"));
        QVERIFY(StandIn::install(m_system + QStringLiteral("/yt-dlp"), StandIn::ytDlp(QStringLiteral("2023.03.04"))));
        // The locator and the flow come from the fixture's registry, so the tests act on the same
        // objects the running program would use.
        m_locator = m_fixture.registry().get<ToolLocator>();
        m_locator->setSearchPath({m_system});
        m_flow = m_fixture.registry().get<ToolUpdateFlow>();
        m_now = kNow;
        m_flow->setClock([this] { return m_now; });
    }

    // Drops the test's references in the reverse order of init before stopping the fixture.
    void cleanup()
    {
        m_flow.reset();
        m_locator.reset();
        m_pages.reset();
        m_fixture.stop();
    }

    // The check must find the old system yt-dlp, the newest published release and no runtime. It
    // marks yt-dlp and Deno due but not ffmpeg, and the fetch then installs both programs into the
    // tool folder.
    void firstStartInstallsYtDlpAndDeno()
    {
        const QByteArray ytDlp = StandIn::ytDlp(QStringLiteral("2025.11.12"));
        const QByteArray deno = StandIn::deno(QStringLiteral("2.5.6"));
        m_pages->publishYtDlp({QStringLiteral("2025.11.12"), ytDlp});
        m_pages->publishDeno(QStringLiteral("2.5.6"), denoArchive(QStringLiteral("2.5.6")));

        // checkIfDue gives no value when no automatic check is due; here one must be due.
        const std::optional<ToolCheck> check = QCoro::waitFor(m_flow->checkIfDue());
        QVERIFY2(check, "an old yt-dlp without a runtime must be checked at the first start");
        QVERIFY2(check->error.isEmpty(), qPrintable(check->error));
        QVERIFY(!check->fromService);
        const ToolStatus *yt = check->tool(QStringLiteral("yt-dlp"));
        const ToolStatus *runtime = check->tool(QStringLiteral("Deno"));
        const ToolStatus *ffmpeg = check->tool(QStringLiteral("ffmpeg"));
        QVERIFY(yt && runtime && ffmpeg);
        QCOMPARE(yt->version, QStringLiteral("2023.03.04"));
        QCOMPARE(yt->path, m_system + QStringLiteral("/yt-dlp"));
        QVERIFY(!yt->lumoraCopy);
        QCOMPARE(yt->newest, QStringLiteral("2025.11.12"));
        QVERIFY(yt->updateDue);
        QVERIFY(runtime->path.isEmpty());
        QCOMPARE(runtime->newest, QStringLiteral("2.5.6"));
        QVERIFY(runtime->updateDue);
        QVERIFY(!ffmpeg->updateDue);
        // The lists came through the redirects, nothing else was fetched yet.
        const QStringList checkRequests = m_fixture.server().requestLog();
        // The check fetched only the checksum list, through the "latest" path, and its signature,
        // at the versioned path that the redirect led to. The program itself is not downloaded
        // until the fetch.
        QVERIFY2(checkRequests.contains(QStringLiteral("GET /yt-dlp/yt-dlp/releases/latest/download/SHA2-256SUMS")) &&
                     checkRequests.contains(QStringLiteral("GET /yt-dlp/yt-dlp/releases/download/2025.11.12/SHA2-256SUMS.sig")),
                 qPrintable(checkRequests.join(QLatin1Char('\n'))));
        QVERIFY(!checkRequests.contains(QStringLiteral("GET /yt-dlp/yt-dlp/releases/download/2025.11.12/yt-dlp_linux")));

        // fetch runs the bootstrap that the check asks for and returns its error, which is empty
        // on success.
        QString error = fetch(*check);
        QVERIFY2(error.isEmpty(), qPrintable(error));
        QCOMPARE(readFile(m_locator->ownYtDlp()), ytDlp);
        QCOMPARE(readFile(m_locator->ownDeno()), deno);
        QVERIFY(QFileInfo(m_locator->ownYtDlp()).isExecutable());
        QVERIFY(QFileInfo(m_locator->ownDeno()).isExecutable());
        // After a first install the folder holds only the two programs: no temporary file and no
        // .previous copy.
        QCOMPARE(toolFolderEntries(), (QStringList{QStringLiteral("deno"), QStringLiteral("yt-dlp_linux")}));
        QCOMPARE(m_fixture.storage().ytdlpVersion(), QStringLiteral("2025.11.12"));
        // Downloads now run Lumora's yt-dlp with Lumora's Deno.
        const ToolPaths paths = m_locator->toolPaths();
        QCOMPARE(paths.ytDlp, m_locator->ownYtDlp());
        // jsRuntime has the form kind, colon, path; here it is "deno:" followed by the program's
        // own Deno path.
        QCOMPARE(paths.jsRuntime, QStringLiteral("deno:") + m_locator->ownDeno());

        // Nothing is due any more, and the next automatic check waits a day.
        const ToolCheck again = QCoro::waitFor(m_flow->check());
        QVERIFY2(again.error.isEmpty(), qPrintable(again.error));
        QVERIFY(!again.toolsDue());
        QVERIFY(again.tool(QStringLiteral("yt-dlp"))->lumoraCopy);
        // The Deno version is read as the installed program prints it, with the "deno " prefix,
        // unlike the bare published version.
        QCOMPARE(again.tool(QStringLiteral("Deno"))->version, QStringLiteral("deno 2.5.6"));
        QVERIFY(!m_flow->isAutomaticCheckDue());
    }

    void updateKeepsThePreviousCopyAndRollbackRestoresIt()
    {
        const QByteArray first = StandIn::ytDlp(QStringLiteral("2025.11.12"));
        const QByteArray second = StandIn::ytDlp(QStringLiteral("2025.12.01"));
        m_pages->publishYtDlp({QStringLiteral("2025.11.12"), first});
        m_pages->publishDeno(QStringLiteral("2.5.6"), denoArchive(QStringLiteral("2.5.6")));
        QString error = fetch(QCoro::waitFor(m_flow->check()));
        QVERIFY2(error.isEmpty(), qPrintable(error));
        // A first install has nothing to keep, so no .previous file exists yet.
        QVERIFY(!QFileInfo::exists(m_locator->ownYtDlp() + QStringLiteral(".previous")));

        m_pages->publishYtDlp({QStringLiteral("2025.12.01"), second});
        const ToolCheck check = QCoro::waitFor(m_flow->check());
        QVERIFY2(check.error.isEmpty(), qPrintable(check.error));
        QVERIFY(check.tool(QStringLiteral("yt-dlp"))->updateDue);
        // version describes the copy in use while newest describes the release; the update is due
        // because newest is later.
        QCOMPARE(check.tool(QStringLiteral("yt-dlp"))->version, QStringLiteral("2025.11.12"));
        QVERIFY(!check.tool(QStringLiteral("Deno"))->updateDue);
        error = fetch(check);
        QVERIFY2(error.isEmpty(), qPrintable(error));
        QCOMPARE(readFile(m_locator->ownYtDlp()), second);
        // The second install moves the first copy to ownYtDlp() plus ".previous" rather than
        // deleting it.
        QCOMPARE(readFile(m_locator->ownYtDlp() + QStringLiteral(".previous")), first);
        QCOMPARE(m_fixture.storage().ytdlpVersion(), QStringLiteral("2025.12.01"));

        QString version;
        // rollback returns the version it restored, which errorOf captures. Here it swaps the
        // current and .previous files.
        error = QCoro::waitFor(errorOf(m_flow->rollback(QStringLiteral("yt-dlp")), &version));
        QVERIFY2(error.isEmpty(), qPrintable(error));
        QCOMPARE(version, QStringLiteral("2025.11.12"));
        QCOMPARE(readFile(m_locator->ownYtDlp()), first);
        // The rolled-back copy is kept, so a second rollback undoes the first.
        QCOMPARE(readFile(m_locator->ownYtDlp() + QStringLiteral(".previous")), second);
        // The stored version and the locator both follow the rollback, not only the file on disk.
        QCOMPARE(m_fixture.storage().ytdlpVersion(), QStringLiteral("2025.11.12"));
        QCOMPARE(m_locator->ytDlp().version, QStringLiteral("2025.11.12"));
        QCOMPARE(toolFolderEntries(), (QStringList{QStringLiteral("deno"), QStringLiteral("yt-dlp_linux"),
                                                   QStringLiteral("yt-dlp_linux.previous")}));

        // Deno was never replaced: there is nothing to go back to.
        error = QCoro::waitFor(errorOf(m_flow->rollback(QStringLiteral("deno")), &version));
        // Rolling back a tool that has no .previous copy throws, with a message that names the
        // tool.
        QVERIFY2(error.contains(QStringLiteral("no previous copy of deno")), qPrintable(error));
    }

    void channelChangeInstallsTheNewestOfThatChannel()
    {
        const QString stableVersion = QStringLiteral("2025.11.12");
        const QString nightlyVersion = QStringLiteral("2025.11.30.232843");
        const QByteArray stable = StandIn::ytDlp(stableVersion);
        const QByteArray nightly = StandIn::ytDlp(nightlyVersion);
        // A node on the search path gives yt-dlp a runtime it accepts, as in the "node 22" row
        // further down.
        QVERIFY(StandIn::install(m_system + QStringLiteral("/node"), StandIn::node(QStringLiteral("22.11.0"))));
        m_pages->publishYtDlp({stableVersion, stable});
        m_pages->publishYtDlp({nightlyVersion, nightly, QStringLiteral("yt-dlp_linux"), true, {}, nullptr,
                               YtDlpChannel::nightly});
        QCOMPARE(fetch(QCoro::waitFor(m_flow->check())), QString());
        QCOMPARE(readFile(m_locator->ownYtDlp()), stable);
        ToolSettings settings(m_fixture.storage());
        QCOMPARE(settings.installedYtdlpChannel(), YtDlpChannel::stable);

        // To nightly: its newest build, from its own pages, checked the same way.
        settings.setYtdlpChannel(YtDlpChannel::nightly);
        // The request count so far, so later lines inspect only what this check and fetch
        // requested.
        const qsizetype earlier = m_fixture.server().requestLog().size();
        ToolCheck check = QCoro::waitFor(m_flow->check());
        QVERIFY2(check.error.isEmpty(), qPrintable(check.error));
        QCOMPARE(check.ytDlpChannel, YtDlpChannel::nightly);
        // ytDlpCopyChannel is the channel the installed copy came from, which now differs from the
        // chosen channel.
        QCOMPARE(check.ytDlpCopyChannel, std::optional<YtDlpChannel>(YtDlpChannel::stable));
        QCOMPARE(check.tool(QStringLiteral("yt-dlp"))->newest, nightlyVersion);
        QVERIFY(check.tool(QStringLiteral("yt-dlp"))->updateDue);
        QCOMPARE(fetch(check), QString());
        const QStringList requests = m_fixture.server().requestLog().mid(earlier);
        // The list, its signature and the program all come from the nightly channel's own paths.
        for (const QString &file : {QStringLiteral("SHA2-256SUMS"), QStringLiteral("SHA2-256SUMS.sig"),
                                    QStringLiteral("yt-dlp_linux")})
            QVERIFY2(requests.contains(QStringLiteral("GET ") + m_pages->ytDlpFilePath(file, YtDlpChannel::nightly)),
                     qPrintable(requests.join(QLatin1Char('\n'))));
        // No nightly request went under the stable pages' path, so the two channels never mix
        // sources.
        QVERIFY2(requests.filter(QStringLiteral("/yt-dlp/yt-dlp/")).isEmpty(), qPrintable(requests.join(QLatin1Char('\n'))));
        QCOMPARE(readFile(m_locator->ownYtDlp()), nightly);
        QCOMPARE(readFile(m_locator->ownYtDlp() + QStringLiteral(".previous")), stable);
        QCOMPARE(m_fixture.storage().ytdlpVersion(), nightlyVersion);
        QCOMPARE(settings.installedYtdlpChannel(), YtDlpChannel::nightly);
        // The channel of the .previous copy is recorded too, so that a rollback can restore the
        // channel along with the file.
        QCOMPARE(settings.previousYtdlpChannel(), YtDlpChannel::stable);
        QVERIFY(!QCoro::waitFor(m_flow->check()).toolsDue());

        // Back to stable: its newest release, although the nightly in use is later.
        settings.setYtdlpChannel(YtDlpChannel::stable);
        check = QCoro::waitFor(m_flow->check());
        QVERIFY2(check.error.isEmpty(), qPrintable(check.error));
        QCOMPARE(check.tool(QStringLiteral("yt-dlp"))->newest, stableVersion);
        QVERIFY(check.tool(QStringLiteral("yt-dlp"))->updateDue);
        // The note explains the cross-channel update by naming the channel of the copy in use.
        QVERIFY2(check.tool(QStringLiteral("yt-dlp"))->note.contains(QStringLiteral("from the nightly channel")),
                 qPrintable(check.tool(QStringLiteral("yt-dlp"))->note));
        QCOMPARE(fetch(check), QString());
        QCOMPARE(readFile(m_locator->ownYtDlp()), stable);
        QCOMPARE(readFile(m_locator->ownYtDlp() + QStringLiteral(".previous")), nightly);
        QCOMPARE(m_locator->ytDlp().version, stableVersion);
        QCOMPARE(settings.installedYtdlpChannel(), YtDlpChannel::stable);
        QCOMPARE(settings.previousYtdlpChannel(), YtDlpChannel::nightly);
        QVERIFY(!QCoro::waitFor(m_flow->check()).toolsDue());

        // A rollback brings the nightly back, and its channel with it: stable is due again.
        QString version;
        // The rollback swaps the recorded installed and previous channels along with the files.
        QCOMPARE(QCoro::waitFor(errorOf(m_flow->rollback(QStringLiteral("yt-dlp")), &version)), QString());
        QCOMPARE(version, nightlyVersion);
        QCOMPARE(settings.installedYtdlpChannel(), YtDlpChannel::nightly);
        QCOMPARE(settings.previousYtdlpChannel(), YtDlpChannel::stable);
        // Nightly is installed again while stable is still chosen, so the check marks stable due.
        QVERIFY(QCoro::waitFor(m_flow->check()).tool(QStringLiteral("yt-dlp"))->updateDue);
    }

    // "Update yt-dlp", then "Try yt-dlp's nightly build" on a failed download's row: after each
    // install the tool state is the new one, so a download that still fails is not offered the
    // same update again; with the newest nightly in use it is offered Retry.
    void aFailedRowAfterAnInstallOffersTheNextStep()
    {
        const QString stableVersion = QStringLiteral("2025.11.12");
        const QString nightlyVersion = QStringLiteral("2025.11.30.232843");
        QVERIFY(StandIn::install(m_system + QStringLiteral("/node"), StandIn::node(QStringLiteral("22.11.0"))));
        m_pages->publishYtDlp({stableVersion, StandIn::ytDlp(stableVersion)});
        m_pages->publishYtDlp({nightlyVersion, StandIn::ytDlp(nightlyVersion), QStringLiteral("yt-dlp_linux"), true, {},
                               nullptr, YtDlpChannel::nightly});
        const QString link = QStringLiteral("https://www.youtube.com/watch?v=abcdefghijk");
        // The lambda reads the failure context from storage, the flow's last check and the link
        // each time it is called. Each call therefore reflects the state after the latest run.
        const auto rowAction = [&] {
            return FailureClassifier::actionFor(FailureKind::outOfDate,
                                                FailureContext::read(m_fixture.storage(), m_flow->lastCheck(), link));
        };

        // ToolUpdateRun::run checks and installs, returning an empty string on success. Afterwards
        // lastCheck describes the tool as now installed, so it no longer shows the update as due.
        QCOMPARE(QCoro::waitFor(ToolUpdateRun::run(*m_flow)), QString());
        QCOMPARE(m_locator->ytDlp().version, stableVersion);
        QVERIFY(!m_flow->lastCheck()->tool(QStringLiteral("yt-dlp"))->updateDue);
        QCOMPARE(m_flow->lastCheck()->tool(QStringLiteral("yt-dlp"))->version, stableVersion);
        // With the newest stable in use, an out-of-date failure is offered the nightly build next
        // instead of the same update.
        QCOMPARE(rowAction(), FailureAction::tryNightly);

        // chooseNightly changes the stored channel, so the next run installs the newest nightly.
        FailureContext::chooseNightly(m_fixture.storage());
        QCOMPARE(QCoro::waitFor(ToolUpdateRun::run(*m_flow)), QString());
        QCOMPARE(m_locator->ytDlp().version, nightlyVersion);
        QVERIFY(!m_flow->lastCheck()->toolsDue());
        // Nothing newer exists for this row to install, so it is offered Retry.
        QCOMPARE(rowAction(), FailureAction::retry);
    }

    // Each row stays within one channel, and the update is due only when the copy in use is older
    // than the published one. Nightly versions carry a time after the date, so on the same day a
    // copy ending .232843 beats a published .101010, and an equal build is not due either.
    void sameChannelCheckNeverDowngrades_data()
    {
        QTest::addColumn<YtDlpChannel>("channel");
        QTest::addColumn<QString>("installed");
        QTest::addColumn<QString>("published");
        QTest::addColumn<bool>("due");
        QTest::newRow("stable, newer in use") << YtDlpChannel::stable << QStringLiteral("2025.12.01")
                                              << QStringLiteral("2025.11.12") << false;
        QTest::newRow("stable, older in use") << YtDlpChannel::stable << QStringLiteral("2025.11.12")
                                              << QStringLiteral("2025.12.01") << true;
        QTest::newRow("nightly, later build in use") << YtDlpChannel::nightly << QStringLiteral("2025.11.30.232843")
                                                     << QStringLiteral("2025.11.30.101010") << false;
        QTest::newRow("nightly, newer day in use") << YtDlpChannel::nightly << QStringLiteral("2025.12.01.000512")
                                                   << QStringLiteral("2025.11.30.232843") << false;
        QTest::newRow("nightly, older build in use") << YtDlpChannel::nightly << QStringLiteral("2025.11.30.101010")
                                                     << QStringLiteral("2025.11.30.232843") << true;
        QTest::newRow("nightly, same build in use") << YtDlpChannel::nightly << QStringLiteral("2025.11.30.232843")
                                                    << QStringLiteral("2025.11.30.232843") << false;
    }

    void sameChannelCheckNeverDowngrades()
    {
        QFETCH(YtDlpChannel, channel);
        QFETCH(QString, installed);
        QFETCH(QString, published);
        QFETCH(bool, due);
        // Lumora's copy from the channel followed.
        QVERIFY(StandIn::install(m_locator->ownYtDlp(), StandIn::ytDlp(installed)));
        QVERIFY(StandIn::install(m_system + QStringLiteral("/node"), StandIn::node(QStringLiteral("22.11.0"))));
        ToolSettings settings(m_fixture.storage());
        settings.setYtdlpChannel(channel);
        settings.recordYtdlpInstall(channel, false);
        PublishedYtDlp release{published, StandIn::ytDlp(published)};
        release.channel = channel;
        m_pages->publishYtDlp(release);

        const ToolCheck check = QCoro::waitFor(m_flow->check());
        QVERIFY2(check.error.isEmpty(), qPrintable(check.error));
        QCOMPARE(check.tool(QStringLiteral("yt-dlp"))->newest, published);
        QCOMPARE(check.tool(QStringLiteral("yt-dlp"))->updateDue, due);
        // ytDlpRelease holds a release only when an update is due.
        QCOMPARE(check.ytDlpRelease.has_value(), due);
        // The check read the pages of the chosen channel, whichever that is.
        QVERIFY(!m_fixture.server().requestLog().filter(ReleasePages::ytDlpBasePath(channel)).isEmpty());
    }

    void refusedReleaseInstallsNothing_data()
    {
        // fault names how the published release is broken. mentions is text the check or fetch
        // error must contain. A "nightly " prefix runs the same fault on the nightly channel.
        QTest::addColumn<QString>("fault");
        QTest::addColumn<QString>("mentions");
        QTest::newRow("list signed by another key") << QStringLiteral("other signer") << QStringLiteral("does not verify");
        QTest::newRow("nightly list signed by another key")
            << QStringLiteral("nightly other signer") << QStringLiteral("does not verify");
        QTest::newRow("nightly digest differs") << QStringLiteral("nightly digest") << QStringLiteral("SHA-256 digest of yt-dlp_linux");
        QTest::newRow("list without the program's line") << QStringLiteral("unlisted") << QStringLiteral("no line for yt-dlp_linux");
        QTest::newRow("digest differs") << QStringLiteral("digest") << QStringLiteral("SHA-256 digest of yt-dlp_linux");
        QTest::newRow("program does not run") << QStringLiteral("broken") << QStringLiteral("does not run");
        QTest::newRow("download cut off") << QStringLiteral("cut") << QStringLiteral("closed before the answer was complete");
        QTest::newRow("download hangs") << QStringLiteral("hang") << QStringLiteral("nothing arrived");
        QTest::newRow("redirect to plain http") << QStringLiteral("http") << QStringLiteral("plain http");
        QTest::newRow("Deno digest differs") << QStringLiteral("deno digest") << QStringLiteral("SHA-256 digest of deno-");
        QTest::newRow("Deno archive leads out of its folder")
            << QStringLiteral("deno traversal") << QStringLiteral("leads out of its folder");
    }

    void refusedReleaseInstallsNothing()
    {
        QFETCH(QString, fault);
        QFETCH(QString, mentions);
        // Lumora's yt-dlp of an earlier release is in use.
        const QByteArray installed = StandIn::ytDlp(QStringLiteral("2025.10.22"));
        QVERIFY(StandIn::install(m_locator->ownYtDlp(), installed));
        // Faults starting with "deno" leave the system without a runtime and publish the installed
        // yt-dlp, so Deno is the tool due and yt-dlp is not.
        const bool denoFault = fault.startsWith(QLatin1String("deno"));
        if (!denoFault) // yt-dlp has a runtime: only yt-dlp is due
            QVERIFY(StandIn::install(m_system + QStringLiteral("/node"), StandIn::node(QStringLiteral("22.11.0"))));

        // Deno faults publish the installed version. Every other fault publishes a newer one,
        // whose bytes are a program that fails to run for the "broken" row.
        PublishedYtDlp release{denoFault ? QStringLiteral("2025.10.22") : QStringLiteral("2025.11.12"),
                                 fault == QLatin1String("broken") ? StandIn::broken()
                                                                  : StandIn::ytDlp(QStringLiteral("2025.11.12"))};
        if (denoFault)
            release.program = installed;
        // The nightly faults: the user has just chosen nightly builds.
        if (fault.startsWith(QLatin1String("nightly "))) {
            // Strips the eight-character "nightly " prefix so the rest of the fault is handled
            // like its stable row.
            fault.remove(0, 8);
            ToolSettings(m_fixture.storage()).setYtdlpChannel(YtDlpChannel::nightly);
            release.channel = YtDlpChannel::nightly;
            // A nightly version with a time part, so it is newer than the installed copy.
            release.version = QStringLiteral("2025.11.12.232843");
        }
        if (fault == QLatin1String("other signer"))
            release.signer = &m_otherKey;
        if (fault == QLatin1String("unlisted"))
            release.listed = false;
        if (fault == QLatin1String("digest"))
            release.listedBytes = QByteArrayLiteral("another build");
        m_pages->publishYtDlp(release);
        const QString programRoute = m_pages->ytDlpFilePath(QStringLiteral("yt-dlp_linux"), release.channel);
        if (fault == QLatin1String("cut"))
            m_fixture.server().setCutOffAfter(programRoute, 40);
        if (fault == QLatin1String("hang")) {
            // The server pauses for 30 seconds at byte 40, far longer than the 1.5-second transfer
            // timeout, so the client gives up while waiting.
            m_fixture.http().setTransferTimeout(std::chrono::milliseconds(1500));
            m_fixture.server().setPausesAt(programRoute, {40}, 30000);
        }
        // Declared outside the branch so the plain server lives through the check, and its request
        // log can still be read at the end.
        LocalMediaServer plain;
        if (fault == QLatin1String("http")) {
            // The newest list sits on a plain server; the https page sends the client there.
            QVERIFY(plain.start());
            // The final check that this server logged no request shows the client refused the
            // redirect to plain http without following it.
            plain.addBytes(QStringLiteral("/SHA2-256SUMS"), "x", QByteArrayLiteral("text/plain"));
            m_fixture.server().addRedirect(QStringLiteral("/yt-dlp/yt-dlp/releases/latest/download/SHA2-256SUMS"),
                                           plain.url(QStringLiteral("/SHA2-256SUMS")));
        }
        QByteArray archive = denoArchive(QStringLiteral("2.5.6"));
        if (fault == QLatin1String("deno traversal"))
            archive = denoArchive(QStringLiteral("2.5.6"), {{QStringLiteral("../../evil"), "escaped"}});
        // For the "deno digest" row, the listed digest is taken from the bytes "other" instead of
        // the archive.
        m_pages->publishDeno(QStringLiteral("2.5.6"), archive,
                             fault == QLatin1String("deno digest") ? std::optional<QByteArray>("other") : std::nullopt);

        const ToolCheck check = QCoro::waitFor(m_flow->check());
        // The fetch runs only if the check found something due. The two errors are joined with '|'
        // so the expected text may appear in either one.
        const QString fetchError = check.toolsDue() ? fetch(check) : QString();
        const QString said = check.error + QLatin1Char('|') + fetchError;
        QVERIFY2(said.contains(mentions), qPrintable(said));

        // The tool in use stays; nothing new, nothing half-written is left.
        QCOMPARE(readFile(m_locator->ownYtDlp()), installed);
        // Only the installed yt-dlp remains: no Deno, no .previous copy and no partial download.
        QCOMPARE(toolFolderEntries(), QStringList{QStringLiteral("yt-dlp_linux")});
        // The archive entry "../../evil" must land neither in the resource directory nor in the
        // folder above it.
        QVERIFY(!QFileInfo::exists(AppPaths::resourceDirectory() + QStringLiteral("/evil")));
        QVERIFY(!QFileInfo::exists(QFileInfo(AppPaths::resourceDirectory()).absolutePath() + QStringLiteral("/evil")));
        // The stored version and channel are untouched by the refused release, and downloads still
        // use the program's own copy.
        QCOMPARE(m_fixture.storage().ytdlpVersion(), QStringLiteral("0.0.0"));
        QCOMPARE(ToolSettings(m_fixture.storage()).installedYtdlpChannel(), YtDlpChannel::stable);
        QCOMPARE(m_locator->toolPaths().ytDlp, m_locator->ownYtDlp());
        QVERIFY(plain.requestLog().isEmpty());
    }

    void automaticCheckFollowsTheAgeOfYtDlp_data()
    {
        // The system yt-dlp's version is kNow's date minus ageDays. The rows make a check due at
        // 31 days but not at 29, due for a day-old copy without a runtime, due with no yt-dlp at
        // all, and not due with automatic updates off.
        QTest::addColumn<int>("ageDays"); // -1: no yt-dlp at all
        QTest::addColumn<bool>("runtime");
        QTest::addColumn<bool>("automatic");
        QTest::addColumn<bool>("due");
        QTest::newRow("31 days old, with a runtime") << 31 << true << true << true;
        QTest::newRow("29 days old, with a runtime") << 29 << true << true << false;
        QTest::newRow("a day old, no runtime") << 1 << false << true << true;
        QTest::newRow("no yt-dlp, with a runtime") << -1 << true << true << true;
        QTest::newRow("31 days old, automatic updates off") << 31 << true << false << false;
    }

    void automaticCheckFollowsTheAgeOfYtDlp()
    {
        QFETCH(int, ageDays);
        QFETCH(bool, runtime);
        QFETCH(bool, automatic);
        QFETCH(bool, due);
        // Removes the yt-dlp that init installed, so each row has only its own or none.
        QFile::remove(m_system + QStringLiteral("/yt-dlp"));
        if (ageDays >= 0)
            QVERIFY(StandIn::install(m_system + QStringLiteral("/yt-dlp"),
                                     StandIn::ytDlp(kNow.date().addDays(-ageDays).toString(QStringLiteral("yyyy.MM.dd")))));
        if (runtime)
            QVERIFY(StandIn::install(m_system + QStringLiteral("/node"), StandIn::node(QStringLiteral("22.11.0"))));
        ToolSettings(m_fixture.storage()).setAutoUpdateTools(automatic);
        m_pages->publishYtDlp({QStringLiteral("2025.11.30"), StandIn::ytDlp(QStringLiteral("2025.11.30"))});

        const std::optional<ToolCheck> check = QCoro::waitFor(m_flow->checkIfDue());
        QCOMPARE(check.has_value(), due);
        // A check that is not due makes no request at all. A due one records checkedAt.
        QCOMPARE(m_fixture.server().requestLog().isEmpty(), !due);
        QCOMPARE(ToolSettings(m_fixture.storage()).checkedAt().isValid(), due);
    }

    void automaticChecksComeAtMostOnceADay()
    {
        // The first check fails: the release page is down.
        m_fixture.server().addStatus(QStringLiteral("/yt-dlp/yt-dlp/releases/latest/download/SHA2-256SUMS"), 503);
        std::optional<ToolCheck> check = QCoro::waitFor(m_flow->checkIfDue());
        QVERIFY(check);
        QVERIFY2(check->error.contains(QStringLiteral("503")), qPrintable(check->error));
        const qsizetype afterFirst = m_fixture.server().requests().size();
        QVERIFY(afterFirst > 0);

        // Not again the same day, failed or not.
        for (const int hours : {1, 23}) {
            m_now = kNow.addSecs(hours * 3600);
            QVERIFY2(!QCoro::waitFor(m_flow->checkIfDue()), qPrintable(QString::number(hours)));
        }
        // The refused calls sent nothing, so the request count is unchanged.
        QCOMPARE(m_fixture.server().requests().size(), afterFirst);

        // The next day it is tried again, and the page is back.
        m_pages->publishYtDlp({QStringLiteral("2025.11.30"), StandIn::ytDlp(QStringLiteral("2025.11.30"))});
        // At 25 hours the day has passed, so the check is due again.
        m_now = kNow.addSecs(25 * 3600);
        check = QCoro::waitFor(m_flow->checkIfDue());
        QVERIFY(check);
        QVERIFY(check->tool(QStringLiteral("yt-dlp"))->updateDue);
        QVERIFY(m_fixture.server().requests().size() > afterFirst);
        // checkedAt records the clock's time at this check.
        QCOMPARE(ToolSettings(m_fixture.storage()).checkedAt(), m_now);
    }

    void runtimeIsWhatYtDlpAccepts_data()
    {
        // Each row puts runtimes on the search path and installs a yt-dlp that accepts node only
        // from nodeMinimum. kind is the runtime the locator picks, and passed is whether toolPaths
        // hands it on.
        QTest::addColumn<QString>("node");        // version of a node on PATH, empty: none
        QTest::addColumn<QString>("deno");        // version of a deno on PATH, empty: none
        QTest::addColumn<QString>("ytDlp");       // version of the yt-dlp in use
        QTest::addColumn<QString>("nodeMinimum"); // the oldest node that yt-dlp accepts
        QTest::addColumn<QString>("kind");        // runtime found, empty: none
        QTest::addColumn<bool>("passed");         // reaches yt-dlp as --js-runtimes
        QTest::addColumn<QString>("note");
        const QString current = QStringLiteral("2026.08.19");
        const QString node22 = QStringLiteral("22.0.0");
        QTest::newRow("node 20 is unsupported") << QStringLiteral("20.20.2") << QString() << current << node22 << QString()
                                                << false << QStringLiteral("(\"JS runtimes: node-20.20.2 (unsupported)\")");
        QTest::newRow("node 22") << QStringLiteral("22.11.0") << QString() << current << node22 << QStringLiteral("node")
                                 << true << QString();
        QTest::newRow("deno 2.2 is unsupported, node 22 serves")
            << QStringLiteral("22.11.0") << QStringLiteral("2.2.0") << current << node22 << QStringLiteral("node") << true
            << QStringLiteral("deno-2.2.0 (unsupported)");
        QTest::newRow("deno 2.5 before node 22") << QStringLiteral("22.11.0") << QStringLiteral("2.5.6") << current << node22
                                                 << QStringLiteral("deno") << true << QString();
        // The rule is the yt-dlp's, not Lumora's: one that asks more refuses what another accepts.
        QTest::newRow("a yt-dlp that wants node 24") << QStringLiteral("22.11.0") << QString() << current
                                                     << QStringLiteral("24.0.0") << QString() << false
                                                     << QStringLiteral("node-22.11.0 (unsupported)");
        // The locator still picks node for an older yt-dlp, but passes nothing to it, as the other
        // test explains.
        QTest::newRow("yt-dlp before 2025.11.12 is given none")
            << QStringLiteral("22.11.0") << QString() << QStringLiteral("2025.10.22") << node22 << QStringLiteral("node")
            << false << QString();
    }

    void runtimeIsWhatYtDlpAccepts()
    {
        QFETCH(QString, node);
        QFETCH(QString, deno);
        QFETCH(QString, ytDlp);
        QFETCH(QString, nodeMinimum);
        QFETCH(QString, kind);
        QFETCH(bool, passed);
        QFETCH(QString, note);
        // These minimums are what the installed yt-dlp program accepts; they decide the verdict
        // instead of any rule of the locator's.
        StandIn::RuntimeMinimums minimums;
        minimums.node = nodeMinimum;
        QVERIFY(StandIn::install(m_system + QStringLiteral("/yt-dlp"), StandIn::ytDlp(ytDlp, {}, minimums)));
        if (!node.isEmpty())
            QVERIFY(StandIn::install(m_system + QStringLiteral("/node"), StandIn::node(node)));
        if (!deno.isEmpty())
            QVERIFY(StandIn::install(m_system + QStringLiteral("/deno"), StandIn::deno(deno)));
        // refresh re-reads the search path after the programs are installed.
        QCoro::waitFor(m_locator->refresh());

        QCOMPARE(m_locator->ytDlp().version, ytDlp);
        QCOMPARE(m_locator->runtime().has_value(), !kind.isEmpty());
        // expected is kind, colon and path, for example "node:" followed by the system folder and
        // "/node".
        const QString expected = kind.isEmpty() ? QString() : kind + QLatin1Char(':') + m_system + QLatin1Char('/') + kind;
        if (m_locator->runtime())
            QCOMPARE(m_locator->runtime()->argument(), expected);
        // jsRuntime stays empty whenever the runtime is not passed, even if one was found.
        QCOMPARE(m_locator->toolPaths().jsRuntime, passed ? expected : QString());
        if (!note.isEmpty())
            QVERIFY2(m_locator->runtimeNotes().join(QLatin1Char('\n')).contains(note),
                     qPrintable(m_locator->runtimeNotes().join(QLatin1Char('\n'))));
    }

    void denoIsFetchedWhenYtDlpRefusesTheNodeFound()
    {
        // Lumora's current yt-dlp on a machine whose only runtime is Node 20.
        const QByteArray ytDlp = StandIn::ytDlp(QStringLiteral("2026.08.19"));
        // The copy in use is also the newest published one, so yt-dlp is not due; Deno is due only
        // because yt-dlp refuses node 20.
        QVERIFY(StandIn::install(m_locator->ownYtDlp(), ytDlp));
        QVERIFY(StandIn::install(m_system + QStringLiteral("/node"), StandIn::node(QStringLiteral("20.20.2"))));
        m_pages->publishYtDlp({QStringLiteral("2026.08.19"), ytDlp});
        m_pages->publishDeno(QStringLiteral("2.5.6"), denoArchive(QStringLiteral("2.5.6")));

        const ToolCheck check = QCoro::waitFor(m_flow->check());
        QVERIFY2(check.error.isEmpty(), qPrintable(check.error));
        QVERIFY(!check.tool(QStringLiteral("yt-dlp"))->updateDue);
        QVERIFY(check.tool(QStringLiteral("Deno"))->updateDue);
        QVERIFY2(check.runtimeNotes.join(QLatin1Char('\n')).contains(QStringLiteral("node-20.20.2 (unsupported)")),
                 qPrintable(check.runtimeNotes.join(QLatin1Char('\n'))));
        QCOMPARE(fetch(check), QString());
        // After the fetch, downloads use the fetched Deno in place of the refused node.
        QCOMPARE(m_locator->toolPaths().jsRuntime, QStringLiteral("deno:") + m_locator->ownDeno());
    }

    void newYtDlpJudgesTheRuntimeItsPredecessorCouldNot_data()
    {
        QTest::addColumn<QString>("node");
        QTest::addColumn<bool>("denoFetched");
        QTest::newRow("node 20 is refused: Deno comes too") << QStringLiteral("20.20.2") << true;
        QTest::newRow("node 22 is accepted: no Deno") << QStringLiteral("22.11.0") << false;
    }

    // The old system yt-dlp cannot judge node, so the check does not mark Deno due. The new yt-dlp
    // installed by the fetch then judges node, and Deno is fetched only when node is refused.
    void newYtDlpJudgesTheRuntimeItsPredecessorCouldNot()
    {
        QFETCH(QString, node);
        QFETCH(bool, denoFetched);
        // A yt-dlp from before --js-runtimes cannot say which runtime it would take.
        QVERIFY(StandIn::install(m_system + QStringLiteral("/yt-dlp"), StandIn::ytDlp(QStringLiteral("2025.10.22"))));
        QVERIFY(StandIn::install(m_system + QStringLiteral("/node"), StandIn::node(node)));
        m_pages->publishYtDlp({QStringLiteral("2026.08.19"), StandIn::ytDlp(QStringLiteral("2026.08.19"))});
        m_pages->publishDeno(QStringLiteral("2.5.6"), denoArchive(QStringLiteral("2.5.6")));

        const ToolCheck check = QCoro::waitFor(m_flow->check());
        QVERIFY2(check.error.isEmpty(), qPrintable(check.error));
        QVERIFY(check.toolsDue());
        QVERIFY(!check.tool(QStringLiteral("Deno"))->updateDue);
        QCOMPARE(fetch(check), QString());
        QCOMPARE(QFileInfo::exists(m_locator->ownDeno()), denoFetched);
        const QString runtime = denoFetched ? QString(QStringLiteral("deno:") + m_locator->ownDeno())
                                            : QString(QStringLiteral("node:") + m_system + QStringLiteral("/node"));
        QCOMPARE(m_locator->toolPaths().jsRuntime, runtime);
    }

    void runtimeIsJudgedAgainWhenAToolChanges()
    {
        // The yt-dlp program writes its arguments to this file one per line, and asked counts the
        // "-v" lines.
        const QString calls = makeTestFolder(QStringLiteral("calls")) + QStringLiteral("/yt-dlp.txt");
        const QString ytDlp = m_system + QStringLiteral("/yt-dlp");
        const QString node = m_system + QStringLiteral("/node");
        QVERIFY(StandIn::install(ytDlp, StandIn::ytDlp(QStringLiteral("2026.08.19"), calls)));
        QVERIFY(StandIn::install(node, StandIn::node(QStringLiteral("20.20.2"))));
        QCoro::waitFor(m_locator->refresh());
        // The current yt-dlp refuses node 20, so no runtime is chosen.
        QVERIFY(!m_locator->runtime());
        // How often yt-dlp was asked with -v.
        const auto asked = [&calls] { return QString::fromUtf8(readFile(calls)).split(QLatin1Char('\n')).count(QStringLiteral("-v")); };
        QCOMPARE(asked(), 1);

        // Nothing changed: the verdict is remembered, yt-dlp is not asked again.
        QCoro::waitFor(m_locator->refresh());
        QCOMPARE(asked(), 1);
        QVERIFY(m_locator->toolPaths().jsRuntime.isEmpty());

        // A newer node at the same place is judged again, and accepted.
        QVERIFY(StandIn::install(node, StandIn::node(QStringLiteral("24.1.0"))));
        QVERIFY(m_locator->toolPaths().jsRuntime.isEmpty()); // not before yt-dlp has said so
        QCoro::waitFor(m_locator->refresh());
        // The replaced node makes refresh ask yt-dlp again, which brings the count to two.
        QCOMPARE(asked(), 2);
        QCOMPARE(m_locator->toolPaths().jsRuntime, QStringLiteral("node:") + node);

        // Another yt-dlp, which asks more of node, is asked again, and refuses it.
        StandIn::RuntimeMinimums stricter;
        // A minimum that no installed node meets.
        stricter.node = QStringLiteral("100.0.0");
        QVERIFY(StandIn::install(ytDlp, StandIn::ytDlp(QStringLiteral("2026.08.19"), calls, stricter)));
        // Replacing yt-dlp drops the earlier verdict at once, even before refresh asks again.
        QVERIFY(m_locator->toolPaths().jsRuntime.isEmpty());
        QCoro::waitFor(m_locator->refresh());
        QCOMPARE(asked(), 3);
        QVERIFY(!m_locator->runtime());
        QVERIFY(m_locator->toolPaths().jsRuntime.isEmpty());
    }

    void silentRuntimeIsSkippedOnce()
    {
        QVERIFY(StandIn::install(m_system + QStringLiteral("/yt-dlp"), StandIn::ytDlp(QStringLiteral("2026.08.19"))));
        const QString starts = makeTestFolder(QStringLiteral("silent")) + QStringLiteral("/starts.txt");
        // This deno records each start in the starts file and never answers --version. The locator
        // gives up after runtimeProbeSeconds and uses node instead.
        QVERIFY(StandIn::install(m_system + QStringLiteral("/deno"), StandIn::silentRuntime(starts)));
        QVERIFY(StandIn::install(m_system + QStringLiteral("/node"), StandIn::node(QStringLiteral("22.11.0"))));
        const QString skipped = QStringLiteral("deno at %1/deno was skipped: it did not answer --version (deno did not "
                                               "finish within %2 seconds)")
                                    .arg(m_system)
                                    .arg(ToolLocator::runtimeProbeSeconds);
        m_pages->publishYtDlp({QStringLiteral("2026.08.19"), StandIn::ytDlp(QStringLiteral("2026.08.19"))});
        // Both checks must report the skip. The starts file holds a single line, so the second
        // check did not start the silent program again.
        for (int round = 0; round < 2; ++round) {
            const ToolCheck check = QCoro::waitFor(m_flow->check());
            QVERIFY2(check.runtimeNotes.contains(skipped), qPrintable(check.runtimeNotes.join(QLatin1Char('\n'))));
            // The Deno row's path shows node, since that row describes whichever runtime was
            // chosen.
            QCOMPARE(check.tool(QStringLiteral("Deno"))->path, m_system + QStringLiteral("/node"));
            // The silent one was started by the first check only.
            QCOMPARE(QString::fromUtf8(readFile(starts)), QStringLiteral("--version\n"));
        }
        QCOMPARE(m_locator->toolPaths().jsRuntime, QStringLiteral("node:") + m_system + QStringLiteral("/node"));
    }

    void checksDoNotOverlap()
    {
        m_pages->publishYtDlp({QStringLiteral("2025.11.12"), StandIn::ytDlp(QStringLiteral("2025.11.12"))});
        m_pages->publishDeno(QStringLiteral("2.5.6"), denoArchive(QStringLiteral("2.5.6")));
        // The window's timer and the About page ask at the same time.
        auto first = m_flow->check();
        auto second = m_flow->check();
        QVERIFY(m_flow->isChecking());
        const ToolCheck one = QCoro::waitFor(std::move(first));
        const ToolCheck two = QCoro::waitFor(std::move(second));
        QVERIFY2(one.error.isEmpty(), qPrintable(one.error));
        QCOMPARE(two.tools.size(), one.tools.size());
        QCOMPARE(two.tool(QStringLiteral("yt-dlp"))->newest, one.tool(QStringLiteral("yt-dlp"))->newest);
        QCOMPARE(m_fixture.server().requestLog().count(
                     QStringLiteral("GET /yt-dlp/yt-dlp/releases/latest/download/SHA2-256SUMS")),
                 1);
    }

    void shippedKeyIsYtDlpsReleaseKey()
    {
        // The shipped keyring holds yt-dlp's release key and no other.
        QFile shipped(QStringLiteral(":/keys/yt-dlp-release-keyring.gpg"));
        QVERIFY(shipped.open(QIODevice::ReadOnly));
        const QString folder = makeTestFolder(QStringLiteral("shipped-keyring"));
        const QString keyring = folder + QStringLiteral("/keyring.gpg");
        QVERIFY(writeFile(keyring, shipped.readAll()));
        // --homedir in a test folder and show-only list the keyring's keys without touching any
        // user keyring. The fingerprint is the tenth colon-separated field of each "fpr:" line.
        QProcess gpg;
        gpg.start(QStringLiteral("gpg"), {QStringLiteral("--homedir"), folder, QStringLiteral("--batch"),
                                          QStringLiteral("--with-colons"), QStringLiteral("--import-options"),
                                          QStringLiteral("show-only"), QStringLiteral("--import"), keyring});
        QVERIFY(gpg.waitForFinished(60000));
        QStringList fingerprints;
        for (const QString &line : QString::fromUtf8(gpg.readAllStandardOutput()).split(QLatin1Char('\n')))
            if (line.startsWith(QLatin1String("fpr:")))
                fingerprints.append(line.section(QLatin1Char(':'), 9, 9));
        QCOMPARE(fingerprints, QStringList{QStringLiteral("AC0CBBE6848D6A873464AF4E57CF65933B5A7581")});

        // Checking a release under it needs gpgv alone: with only gpgv on PATH, a list signed
        // by anyone else is refused by gpgv itself.
        const QString bin = makeTestFolder(QStringLiteral("gpgv-only"));
        // The link makes gpgv the only program on PATH, so this part needs gpgv installed on the
        // machine.
        QVERIFY(QFile::link(QStandardPaths::findExecutable(QStringLiteral("gpgv")), bin + QStringLiteral("/gpgv")));
        m_fixture.storage().write(ToolSettingsKey::ytdlpSigningKeyFile, "");
        m_pages->publishYtDlp({QStringLiteral("2025.11.12"), StandIn::ytDlp(QStringLiteral("2025.11.12"))});
        const QByteArray path = qgetenv("PATH");
        // The guard restores PATH even when a check below ends the test early.
        const auto restorePath = qScopeGuard([path] { qputenv("PATH", path); });
        qputenv("PATH", bin.toLocal8Bit());
        const ToolCheck check = QCoro::waitFor(m_flow->check());
        QVERIFY2(check.error.contains(QStringLiteral("does not verify")), qPrintable(check.error));
        // The refusal must come from verification itself, not from a missing gpg program.
        QVERIFY2(!check.error.contains(QStringLiteral("not installed")), qPrintable(check.error));
        QVERIFY(!check.ytDlpRelease);
    }

private:
    // Runs the fetch a check asks for; returns its error.
    QString fetch(const ToolCheck &check)
    {
        // makeFetch builds a bootstrap for whatever the check marked due. The test awaits its
        // start and then reads its error, which is empty on success.
        std::unique_ptr<ToolBootstrap> bootstrap = m_flow->makeFetch(check);
        QCoro::waitFor(bootstrap->start());
        return bootstrap->error();
    }

    QStringList toolFolderEntries() const
    {
        // Hidden entries are listed too, so leftover dot-files would show, and sorting by name
        // fixes the order for comparison.
        return QDir(m_locator->toolFolder()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot, QDir::Name);
    }

    // Owns the server, storage and registry used by every test.
    UpdateServiceFixture m_fixture;
    OpenPgpTestKey m_key;
    OpenPgpTestKey m_otherKey;
    // Recreated for each test in init, with the class's own key as signer.
    std::unique_ptr<ReleasePages> m_pages;
    std::shared_ptr<ToolLocator> m_locator;
    std::shared_ptr<ToolUpdateFlow> m_flow;
    QString m_system;
    // Read by the flow's clock, so tests move time by assigning to it.
    QDateTime m_now;
};

LUMORA_TEST_MAIN(ReleaseUpdateTest)
#include "ReleaseUpdateTest.moc"
