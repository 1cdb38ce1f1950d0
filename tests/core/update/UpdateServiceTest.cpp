// SPDX-License-Identifier: GPL-3.0-or-later
#include "LocalMediaServer.h"
#include "TestEnvironment.h"
#include "UpdateFixtures.h"
#include "UpdateServiceFixture.h"

#include "data/StorageService.h"
#include "data/UpdateInfo.h"
#include "net/HttpClient.h"
#include "registry/ServiceRegistry.h"
#include "startup/CoreStartup.h"
#include "update/UpdateService.h"

#include <QCoro/QCoroTask>
#include <QFile>
#include <QUrlQuery>

#include <memory>
#include <optional>

// The update check against a local HTTPS service: what the request carries, which answers
// count, what is recorded, and what an answer means for the installation.
namespace {
// Result of one check, carried out of the coroutine so that a thrown error becomes data the test
// can inspect instead of a hang.
struct CheckOutcome
{
    // Holds whatever checkVersion returned: set only when the check finished without throwing. A
    // nullopt returned by the service stays nullopt here.
    std::optional<UpdateInfo> info;
    // Set only by the HttpError handler. Any other std::exception leaves it false, and its message
    // still goes to error.
    bool httpError = false;
    QString error; // what was thrown, empty when nothing was
};

// QCoro::waitFor never returns when the awaited task throws: failures are caught here.
QCoro::Task<CheckOutcome> checkOf(UpdateService &service)
{
    // Built before the try block so that a caught failure still returns this object with its
    // defaults: no info and no flag.
    CheckOutcome outcome;
    try {
        // Both the call and the await sit inside the try, so a throw from either one reaches the
        // handlers below.
        auto checking = service.checkVersion();
        outcome.info = co_await checking;
    } catch (const HttpError &error) {
        outcome.httpError = true;
        outcome.error = QString::fromUtf8(error.what());
    } catch (const std::exception &error) {
        outcome.error = QString::fromUtf8(error.what());
    }
    co_return outcome;
}

nlohmann::json toolJson(const std::string &version, bool update)
{
    return {{"update", update},
            {"latest_version", version},
            {"download_url", "https://127.0.0.1:9/" + version + ".zip"},
            {"sha256", std::string(64, 'a')},
            {"signature", "c2lnbmF0dXJl"}};
}

// A full answer with the application fields fixed at 1.3.0 and both tool records present. The
// three flags set only the update markers, so answerJson(false, true, false) reports just a yt-dlp
// update.
nlohmann::json answerJson(bool update, bool ytdlpUpdate, bool ffmpegUpdate)
{
    return {{"update", update},
            {"latest_version", "1.3.0"},
            {"download_url", "https://127.0.0.1:9/lumora-1.3.0.zip"},
            {"release_notes", "Faster downloads"},
            {"ytdlp", toolJson("2024.05.27", ytdlpUpdate)},
            {"ffmpeg", toolJson("7.0.1", ffmpegUpdate)}};
}

// Compact serialization, used as the response body that the local server hands out.
QByteArray bytesOf(const nlohmann::json &json)
{
    return QByteArray::fromStdString(json.dump());
}

// Reads the settings file as it stands on disk rather than the storage's in-memory values. It
// returns null when the file cannot be opened, so is_object() is false either way.
nlohmann::json settingsOnDisk(const StorageService &storage)
{
    QFile file(storage.filePath());
    if (!file.open(QIODevice::ReadOnly))
        return nullptr;
    const QByteArray bytes = file.readAll();
    // No callback and allow_exceptions false: malformed content gives a discarded value instead of
    // throwing, which also fails is_object().
    return nlohmann::json::parse(bytes.constData(), bytes.constData() + bytes.size(), nullptr, false);
}
} // namespace

// Each test function gets a freshly started fixture and UpdateService from init(). cleanup() tears
// them down in the reverse order.
class UpdateServiceTest : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    // Runs once, before any test. A failed prepare() reports the text it wrote into error.
    void initTestCase()
    {
        // Nothing of these tests may leave the machine.
        QString error;
        QVERIFY2(m_fixture.prepare(&error), qPrintable(error));
    }

    // Runs before every test function and before every data row of a data-driven test.
    void init()
    {
        QVERIFY(m_fixture.start());
        // The service is built on the fixture's HTTP client and storage, which must outlive it.
        m_service = std::make_unique<UpdateService>(m_fixture.http(), m_fixture.storage());
        // A trailing slash on the base is allowed.
        m_fixture.storage().write(UpdateSettingsKey::serviceUrl,
                                  m_fixture.server().url(QStringLiteral("/api/")).toString().toStdString());
    }

    void cleanup()
    {
        // The service goes first because it refers to the fixture's client and storage, which
        // stop() tears down.
        m_service.reset();
        m_fixture.stop();
    }

    // ----- reading an answer -----

    void latestVersionFallsBackToToolVersions_data()
    {
        // Each row holds a raw answer and the latestVersion that fromJson should produce from it.
        QTest::addColumn<QByteArray>("json");
        QTest::addColumn<QString>("latestVersion");
        // latest_version wins whenever it is present, even with both tool versions alongside it.
        QTest::newRow("all three") << QByteArray("{\"latest_version\":\"3.0\",\"ytdlp_version\":\"2\",\"ffmpeg_version\":\"1\"}")
                                   << QStringLiteral("3.0");
        QTest::newRow("yt-dlp's") << QByteArray("{\"ytdlp_version\":\"2024.05.27\",\"ffmpeg_version\":\"7.0\"}")
                                  << QStringLiteral("2024.05.27");
        QTest::newRow("ffmpeg's") << QByteArray("{\"ffmpeg_version\":\"7.0\"}") << QStringLiteral("7.0");
        // A null is skipped like a missing key, so the search falls through to ffmpeg_version and
        // gives "6.1".
        QTest::newRow("null counts as absent")
            << QByteArray("{\"latest_version\":null,\"ytdlp_version\":null,\"ffmpeg_version\":\"6.1\"}")
            << QStringLiteral("6.1");
        // An empty latest_version is present, so ytdlp_version "2" is not consulted and the result
        // is empty.
        QTest::newRow("an empty text is a value") << QByteArray("{\"latest_version\":\"\",\"ytdlp_version\":\"2\"}")
                                                  << QString();
        QTest::newRow("none") << QByteArray("{}") << QString();
    }

    void latestVersionFallsBackToToolVersions()
    {
        QFETCH(QByteArray, json);
        QFETCH(QString, latestVersion);
        // Every row is valid JSON, so parse() does not throw here and only fromJson's reading is
        // under test.
        const UpdateInfo info = UpdateInfo::fromJson(nlohmann::json::parse(json.toStdString()));
        QCOMPARE(info.latestVersion, latestVersion);
    }

    void absentKeysTakeTheirDefaults()
    {
        // An empty object: every flag and text takes its default, and both tool pointers stay
        // null.
        const UpdateInfo info = UpdateInfo::fromJson(nlohmann::json::object());
        QCOMPARE(info.needUpdate, false);
        QVERIFY(info.latestVersion.isEmpty());
        QVERIFY(info.downloadUrl.isEmpty());
        QVERIFY(info.releaseNotes.isEmpty());
        QVERIFY(info.sha256.isEmpty());
        QVERIFY(info.signature.isEmpty());
        QVERIFY(!info.ytdlp);
        QVERIFY(!info.ffmpeg);
    }

    void wholeAnswerIsRead()
    {
        // The application update flag and the yt-dlp flag are true, while the ffmpeg flag is
        // false.
        const UpdateInfo info = UpdateInfo::fromJson(answerJson(true, true, false));
        QCOMPARE(info.needUpdate, true);
        QCOMPARE(info.latestVersion, QStringLiteral("1.3.0"));
        QCOMPARE(info.downloadUrl, QStringLiteral("https://127.0.0.1:9/lumora-1.3.0.zip"));
        QCOMPARE(info.releaseNotes, QStringLiteral("Faster downloads"));
        QVERIFY(info.ytdlp && info.ffmpeg);
        QCOMPARE(info.ytdlp->needUpdate, true);
        QCOMPARE(info.ytdlp->latestVersion, QStringLiteral("2024.05.27"));
        QCOMPARE(info.ytdlp->downloadUrl, QStringLiteral("https://127.0.0.1:9/2024.05.27.zip"));
        QCOMPARE(info.ytdlp->sha256, QString(64, QLatin1Char('a')));
        QCOMPARE(info.ytdlp->signature, QStringLiteral("c2lnbmF0dXJl"));
        QCOMPARE(info.ffmpeg->needUpdate, false);
        QCOMPARE(info.ffmpeg->latestVersion, QStringLiteral("7.0.1"));
        // Tool records come back without nested tools of their own.
        QVERIFY(!info.ytdlp->ytdlp && !info.ytdlp->ffmpeg);
    }

    // Each row is either a top-level value that is not an object, or a known key holding the wrong
    // type, including a field inside a tool record.
    void valuesOfTheWrongTypeAreRefused_data()
    {
        QTest::addColumn<QByteArray>("json");
        QTest::newRow("array") << QByteArray("[1,2]");
        QTest::newRow("text") << QByteArray("\"update\"");
        QTest::newRow("update as text") << QByteArray("{\"update\":\"yes\"}");
        QTest::newRow("url as number") << QByteArray("{\"download_url\":5}");
        QTest::newRow("tool as text") << QByteArray("{\"ytdlp\":\"2024.05.27\"}");
        QTest::newRow("inner field wrong") << QByteArray("{\"ffmpeg\":{\"sha256\":[]}}");
    }

    void valuesOfTheWrongTypeAreRefused()
    {
        QFETCH(QByteArray, json);
        // Passes only if fromJson throws UpdateAnswerError; parsing the rows themselves succeeds.
        QVERIFY_THROWS_EXCEPTION(UpdateAnswerError, UpdateInfo::fromJson(nlohmann::json::parse(json.toStdString())));
    }

    void copyWithReplacesOnlyTheGivenTools()
    {
        const UpdateInfo original = UpdateInfo::fromJson(answerJson(false, false, false));
        // Copied by value, because the record is shared as a pointer to const and cannot be
        // changed in place.
        UpdateInfo newFfmpeg = *original.ffmpeg;
        newFfmpeg.needUpdate = true;
        newFfmpeg.latestVersion = QStringLiteral("7.1");

        // The first argument replaces ffmpeg and the second replaces yt-dlp; nullopt keeps the
        // existing record, so here only ffmpeg changes.
        const UpdateInfo copy = original.copyWith(newFfmpeg, std::nullopt);
        QCOMPARE(copy.needUpdate, original.needUpdate);
        QCOMPARE(copy.latestVersion, original.latestVersion);
        QCOMPARE(copy.downloadUrl, original.downloadUrl);
        QCOMPARE(copy.releaseNotes, original.releaseNotes);
        QVERIFY(copy.ffmpeg && copy.ytdlp);
        QCOMPARE(copy.ffmpeg->latestVersion, QStringLiteral("7.1"));
        QCOMPARE(copy.ffmpeg->needUpdate, true);
        QCOMPARE(copy.ytdlp->latestVersion, QStringLiteral("2024.05.27"));
        QCOMPARE(copy.ytdlp->needUpdate, false);
        // The original is left as it was.
        QCOMPARE(original.ffmpeg->latestVersion, QStringLiteral("7.0.1"));
        QCOMPARE(original.ffmpeg->needUpdate, false);

        UpdateInfo newYtdlp = *original.ytdlp;
        newYtdlp.downloadUrl = QStringLiteral("https://127.0.0.1:9/other.zip");
        // The other slot: yt-dlp is replaced and ffmpeg keeps the original 7.0.1.
        const UpdateInfo both = original.copyWith(std::nullopt, newYtdlp);
        QCOMPARE(both.ytdlp->downloadUrl, QStringLiteral("https://127.0.0.1:9/other.zip"));
        QCOMPARE(both.ffmpeg->latestVersion, QStringLiteral("7.0.1"));
    }

    void toStringShowsTheRecordAndItsTools()
    {
        // Only two fields are set; everything else keeps its defaults, so releaseNotes prints as
        // nothing after the colon.
        UpdateInfo tool;
        tool.latestVersion = QStringLiteral("7.0");
        tool.downloadUrl = QStringLiteral("https://h/f.zip");
        UpdateInfo info;
        info.needUpdate = true;
        info.latestVersion = QStringLiteral("1.3.0");
        info.downloadUrl = QStringLiteral("https://h/app");
        info.releaseNotes = QStringLiteral("notes");
        // Only ffmpeg is set; yt-dlp prints as null. The nested record is printed inline with the
        // same two-space indent as the outer one.
        info.ffmpeg = std::make_shared<const UpdateInfo>(tool);
        QCOMPARE(info.toString(), QStringLiteral("UpdateInfo{\n"
                                                 "  needUpdate: true,\n"
                                                 "  latestVersion: 1.3.0,\n"
                                                 "  downloadUrl: https://h/app,\n"
                                                 "  releaseNotes: notes,\n"
                                                 "  ytdlp: null,\n"
                                                 "  ffmpeg: UpdateInfo{\n"
                                                 "  needUpdate: false,\n"
                                                 "  latestVersion: 7.0,\n"
                                                 "  downloadUrl: https://h/f.zip,\n"
                                                 "  releaseNotes: ,\n"
                                                 "  ytdlp: null,\n"
                                                 "  ffmpeg: null\n"
                                                 "}\n"
                                                 "}"));
    }

    // ----- asking the service -----

    void requestCarriesTheInstallationsVersions()
    {
        // The base written in init() ends in "/api/", so the expected path /api/version.php shows
        // the service adds no doubled slash.
        m_fixture.server().addBytes(QStringLiteral("/api/version.php"),
                                    bytesOf(answerJson(false, false, false)),
                                    QByteArrayLiteral("application/json"));
        // waitFor drives the coroutine until it finishes; checkOf makes sure it does finish even
        // when the check throws.
        auto first = QCoro::waitFor(checkOf(*m_service));
        QVERIFY2(first.error.isEmpty(), qPrintable(first.error));
        QVERIFY(first.info);

        // At first start no tool version is known.
        QCOMPARE(m_fixture.server().requests().size(), 1);
        // Copied by value and reused for the second request below.
        LocalMediaServer::Request request = m_fixture.server().requests().first();
        QCOMPARE(request.method, QByteArrayLiteral("GET"));
        QCOMPARE(request.path, QStringLiteral("/api/version.php"));
        // The complete query of a first check: the installation's version, "0.0.0" for both
        // unknown tools, the platform and the app name. queryOf ignores parameter order.
        QCOMPARE(queryOf(request), (QMap<QString, QString>{{QStringLiteral("current_version"), QStringLiteral("1.2.0")},
                                                           {QStringLiteral("ytdlp_version"), QStringLiteral("0.0.0")},
                                                           {QStringLiteral("ffmpeg_version"), QStringLiteral("0.0.0")},
                                                           {QStringLiteral("os"), QStringLiteral("Linux")},
                                                           {QStringLiteral("app_name"), QStringLiteral("lumora")}}));

        // The next check sends the versions stored since.
        m_fixture.storage().setYtdlpVersion(QStringLiteral("2023.12.30"));
        // Stored between the checks: the service reads the versions again at each check rather
        // than keeping the ones from its first request.
        m_fixture.storage().setFfmpegVersion(QStringLiteral("6.1-static"));
        auto second = QCoro::waitFor(checkOf(*m_service));
        QVERIFY2(second.error.isEmpty(), qPrintable(second.error));
        QCOMPARE(m_fixture.server().requests().size(), 2);
        request = m_fixture.server().requests().at(1);
        const QMap<QString, QString> query = queryOf(request);
        QCOMPARE(query.value(QStringLiteral("ytdlp_version")), QStringLiteral("2023.12.30"));
        QCOMPARE(query.value(QStringLiteral("ffmpeg_version")), QStringLiteral("6.1-static"));
        QCOMPARE(query.value(QStringLiteral("current_version")), QStringLiteral("1.2.0"));
        // The log line starts with the method and path, followed by the query.
        QVERIFY(m_fixture.server().requestLog().at(1).startsWith(QStringLiteral("GET /api/version.php?")));
    }

    void usableAnswerIsReturnedAndNothingRecorded()
    {
        m_fixture.server().addBytes(QStringLiteral("/api/version.php"),
                                    bytesOf(answerJson(false, true, false)),
                                    QByteArrayLiteral("application/json"));
        // The answer reports only a yt-dlp update, and it comes back as parsed.
        const CheckOutcome outcome = QCoro::waitFor(checkOf(*m_service));
        QVERIFY2(outcome.error.isEmpty(), qPrintable(outcome.error));
        QVERIFY(outcome.info && outcome.info->ytdlp && outcome.info->ffmpeg);
        QCOMPARE(outcome.info->latestVersion, QStringLiteral("1.3.0"));
        QCOMPARE(outcome.info->ytdlp->needUpdate, true);
        QCOMPARE(outcome.info->ytdlp->latestVersion, QStringLiteral("2024.05.27"));
        QCOMPARE(outcome.info->ffmpeg->needUpdate, false);

        // A version is recorded only once its tool is installed: the next check asks again.
        QCOMPARE(m_fixture.storage().ytdlpVersion(), QStringLiteral("0.0.0"));
        QCOMPARE(m_fixture.storage().ffmpegVersion(), QStringLiteral("0.0.0"));
        // flush() writes the pending settings, so the file read next reflects the storage's state.
        m_fixture.storage().flush();
        const nlohmann::json onDisk = settingsOnDisk(m_fixture.storage());
        // Fails too if the file could not be opened or parsed; see settingsOnDisk.
        QVERIFY(onDisk.is_object());
        QVERIFY(!onDisk.contains("ytdlpVersion"));
        QVERIFY(!onDisk.contains("ffmpegVersion"));
    }

    void unusableAnswersGiveNone_data()
    {
        QTest::addColumn<int>("status");
        QTest::addColumn<QByteArray>("body");
        // A usable answer, served unchanged under bad statuses and used as the base for the
        // variants below.
        const QByteArray good = bytesOf(answerJson(false, true, true));
        // Each variant removes a tool record, nulls it, or turns it into text; the rows show that
        // an answer needs both records as objects.
        nlohmann::json withoutYtdlp = answerJson(false, true, true);
        withoutYtdlp.erase("ytdlp");
        nlohmann::json withoutFfmpeg = answerJson(false, true, true);
        withoutFfmpeg.erase("ffmpeg");
        nlohmann::json nullFfmpeg = answerJson(false, true, true);
        nullFfmpeg["ffmpeg"] = nullptr;
        nlohmann::json textTool = answerJson(false, true, true);
        textTool["ytdlp"] = "2024.05.27";
        // The status alone rules the answer out, even though the body would be usable.
        QTest::newRow("status 500 with a good body") << 500 << good;
        QTest::newRow("status 404") << 404 << good;
        QTest::newRow("not JSON") << 200 << QByteArray("<html>maintenance</html>");
        // Cut in half, so the JSON cannot be parsed.
        QTest::newRow("cut-off JSON") << 200 << good.left(good.size() / 2);
        QTest::newRow("JSON array") << 200 << QByteArray("[{\"ytdlp\":{},\"ffmpeg\":{}}]");
        QTest::newRow("without ytdlp") << 200 << bytesOf(withoutYtdlp);
        QTest::newRow("without ffmpeg") << 200 << bytesOf(withoutFfmpeg);
        QTest::newRow("ffmpeg null") << 200 << bytesOf(nullFfmpeg);
        QTest::newRow("tool as text") << 200 << bytesOf(textTool);
        // Status 200 with nothing to parse.
        QTest::newRow("empty body") << 200 << QByteArray();
    }

    void unusableAnswersGiveNone()
    {
        QFETCH(int, status);
        QFETCH(QByteArray, body);
        // The fifth argument sets the HTTP status the server answers with.
        m_fixture.server().addBytes(QStringLiteral("/api/version.php"), body,
                                    QByteArrayLiteral("application/json"), status);
        const CheckOutcome outcome = QCoro::waitFor(checkOf(*m_service));
        // An unusable answer returns nullopt without throwing, unlike the transport failures
        // tested next.
        QVERIFY2(outcome.error.isEmpty(), qPrintable(outcome.error));
        QVERIFY(!outcome.info);
        // Exactly one request was made: an unusable answer is not retried.
        QCOMPARE(m_fixture.server().requests().size(), 1);
        // Nothing is recorded from an answer that does not count.
        QCOMPARE(m_fixture.storage().ytdlpVersion(), QStringLiteral("0.0.0"));
        QCOMPARE(m_fixture.storage().ffmpegVersion(), QStringLiteral("0.0.0"));
    }

    // The shared rows provide the bool column "closed", fetched below.
    void transportFailureThrowsHttpError_data() { addUnreachableServiceRows(); }

    void transportFailureThrowsHttpError()
    {
        QFETCH(bool, closed);
        m_fixture.server().addBytes(QStringLiteral("/api/version.php"),
                                    bytesOf(answerJson(false, true, true)),
                                    QByteArrayLiteral("application/json"));
        // Declared before service, so it is destroyed after it. Per the comment below, it does not
        // trust the server's self-signed certificate.
        HttpClient untrusting;
        std::unique_ptr<UpdateService> service;
        if (closed) {
            // This test only: the base points at a closed local port. init() writes the usual URL
            // again before the next test.
            m_fixture.storage().write(UpdateSettingsKey::serviceUrl,
                                      QStringLiteral("https://127.0.0.1:%1").arg(closedPort()).toStdString());
            service = std::make_unique<UpdateService>(m_fixture.http(), m_fixture.storage());
        } else {
            // The server's certificate is self-signed: without trusting it the link is refused.
            service = std::make_unique<UpdateService>(untrusting, m_fixture.storage());
        }
        const CheckOutcome outcome = QCoro::waitFor(checkOf(*service));
        // Both cases must throw HttpError, and its message is shown if they do not.
        QVERIFY2(outcome.httpError, qPrintable(outcome.error));
        QVERIFY(!outcome.info);
        QVERIFY(!outcome.error.isEmpty());
        QCOMPARE(m_fixture.storage().ytdlpVersion(), QStringLiteral("0.0.0"));
        // No request got through.
        QVERIFY(m_fixture.server().requests().isEmpty());
    }

    void noServiceConfiguredGivesNoneWithoutRequest_data()
    {
        QTest::addColumn<QString>("setting");
        // A null string means the key is never written; a blank row writes two spaces, which must
        // count as no service as well.
        QTest::newRow("setting absent") << QString();
        QTest::newRow("setting blank") << QStringLiteral("  ");
    }

    void noServiceConfiguredGivesNoneWithoutRequest()
    {
        QFETCH(QString, setting);
        // A fresh installation: the settings hold no service.
        useFreshAppPaths();
        ServiceRegistry registry;
        // Fills a separate registry with its own storage and HTTP client, so the URL written by
        // init() into the fixture's storage does not apply here.
        CoreStartup::start(registry);
        auto storage = registry.get<StorageService>();
        // isNull() tells the absent row apart from the blank one, which is written.
        if (!setting.isNull())
            storage->write(UpdateSettingsKey::serviceUrl, setting.toStdString());
        UpdateService service(*registry.get<HttpClient>(), *storage);
        QVERIFY(!service.isConfigured());
        // An answer is served anyway, so an empty request list below proves that no request was
        // sent.
        m_fixture.server().addBytes(QStringLiteral("/api/version.php"),
                                    bytesOf(answerJson(false, true, true)),
                                    QByteArrayLiteral("application/json"));

        const CheckOutcome outcome = QCoro::waitFor(checkOf(service));
        QVERIFY2(outcome.error.isEmpty(), qPrintable(outcome.error));
        QVERIFY(!outcome.info);
        QVERIFY(m_fixture.server().requests().isEmpty());
        QCOMPARE(storage->ytdlpVersion(), QStringLiteral("0.0.0"));
    }

    // ----- what an answer means -----

    void decideUpdate_data()
    {
        QTest::addColumn<QByteArray>("answer"); // empty: no answer
        QTest::addColumn<bool>("ytDlpPresent");
        QTest::addColumn<bool>("ffmpegPresent");
        QTest::addColumn<bool>("applicationUpdate");
        QTest::addColumn<bool>("toolsNeeded");
        QTest::addColumn<bool>("ytdlpNeeded");
        QTest::addColumn<bool>("ffmpegNeeded");
        // An answer that reports no update at all.
        const QByteArray nothing = bytesOf(answerJson(false, false, false));
        // A missing tool is needed even when no update is reported for it. toolsNeeded is true
        // whenever either tool flag ends up true.
        QTest::newRow("first start, no tools, nothing reported")
            << nothing << false << false << false << true << true << true;
        // Only the absent tool is marked as needed.
        QTest::newRow("only ffmpeg missing") << nothing << true << false << false << true << false << true;
        QTest::newRow("only yt-dlp missing") << nothing << false << true << false << true << true << false;
        QTest::newRow("both present, nothing reported") << nothing << true << true << false << false << false << false;
        // A reported update is kept when the file is present.
        QTest::newRow("yt-dlp update reported, file present")
            << bytesOf(answerJson(false, true, false)) << true << true << false << true << true << false;
        QTest::newRow("ffmpeg update reported, file present")
            << bytesOf(answerJson(false, false, true)) << true << true << false << true << false << true;
        // The reported ffmpeg update and the missing yt-dlp are both marked.
        QTest::newRow("ffmpeg update reported, yt-dlp missing")
            << bytesOf(answerJson(false, false, true)) << false << true << false << true << true << true;
        // A new program comes with its tools: nothing else is done, the records stay as sent.
        QTest::newRow("application update, no tools")
            << bytesOf(answerJson(true, false, false)) << false << false << true << false << false << false;
        // The tool flags stay as the answer sent them (yt-dlp still true), but toolsNeeded is
        // false because the application update takes precedence.
        QTest::newRow("application update, tool update reported")
            << bytesOf(answerJson(true, true, false)) << true << true << true << false << true << false;
    }

    void decideUpdate()
    {
        QFETCH(QByteArray, answer);
        QFETCH(bool, ytDlpPresent);
        QFETCH(bool, ffmpegPresent);
        QFETCH(bool, applicationUpdate);
        QFETCH(bool, toolsNeeded);
        QFETCH(bool, ytdlpNeeded);
        QFETCH(bool, ffmpegNeeded);
        // Every row carries an answer, so parse() and fromJson() both succeed here.
        const UpdateInfo info = UpdateInfo::fromJson(nlohmann::json::parse(answer.toStdString()));

        // The leading :: calls the free function; without it the name would resolve to this
        // class's decideUpdate slot.
        const UpdateDecision decision = ::decideUpdate(info, ytDlpPresent, ffmpegPresent);
        QCOMPARE(decision.applicationUpdate, applicationUpdate);
        QCOMPARE(decision.toolsNeeded, toolsNeeded);
        // For these rows the decision always carries both tool records.
        QVERIFY(decision.info && decision.info->ytdlp && decision.info->ffmpeg);
        QCOMPARE(decision.info->ytdlp->needUpdate, ytdlpNeeded);
        QCOMPARE(decision.info->ffmpeg->needUpdate, ffmpegNeeded);
        // Everything else of the answer is kept.
        QCOMPARE(decision.info->needUpdate, info.needUpdate);
        QCOMPARE(decision.info->latestVersion, info.latestVersion);
        QCOMPARE(decision.info->downloadUrl, info.downloadUrl);
        QCOMPARE(decision.info->releaseNotes, info.releaseNotes);
        QCOMPARE(decision.info->ytdlp->downloadUrl, info.ytdlp->downloadUrl);
        QCOMPARE(decision.info->ytdlp->sha256, info.ytdlp->sha256);
        QCOMPARE(decision.info->ytdlp->signature, info.ytdlp->signature);
        QCOMPARE(decision.info->ffmpeg->latestVersion, info.ffmpeg->latestVersion);
        QCOMPARE(decision.info->ffmpeg->downloadUrl, info.ffmpeg->downloadUrl);
    }

    void decideUpdateWithoutAnswerDoesNothing()
    {
        // Without an answer, tool presence changes nothing.
        for (const bool present : {false, true}) {
            // nullopt stands for no answer: the decision has no info and requests nothing.
            const UpdateDecision decision = ::decideUpdate(std::nullopt, present, present);
            QVERIFY(!decision.info);
            QVERIFY(!decision.applicationUpdate);
            QVERIFY(!decision.toolsNeeded);
        }
    }

private:
    // Decodes the query into a map, so comparisons do not depend on parameter order. A repeated
    // key keeps its last value.
    static QMap<QString, QString> queryOf(const LocalMediaServer::Request &request)
    {
        QMap<QString, QString> items;
        const QUrlQuery query(request.query);
        for (const auto &[key, value] : query.queryItems(QUrl::FullyDecoded))
            items.insert(key, value);
        return items;
    }

    // Holds the local server, the HTTP client and the storage shared by the tests; it lives across
    // all tests and is started and stopped around each one.
    UpdateServiceFixture m_fixture;
    // Recreated by init() for every test and destroyed by cleanup().
    std::unique_ptr<UpdateService> m_service;
};

// The test entry point is supplied by this macro.
LUMORA_TEST_MAIN(UpdateServiceTest)
#include "UpdateServiceTest.moc"
