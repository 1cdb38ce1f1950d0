// SPDX-License-Identifier: GPL-3.0-or-later
#include "CookieFixtures.h"
#include "LocalMediaServer.h"
#include "MediaFixtures.h"
#include "TaskWait.h"
#include "TestEnvironment.h"
#include "cookies/CookieCheck.h"
#include "cookies/CookieSettings.h"
#include "cookies/CookieSignIn.h"
#include "data/LibraryStore.h"
#include "data/StorageService.h"
#include "model/DownloadStatus.h"
#include "model/OptionEnums.h"
#include "registry/ServiceRegistry.h"
#include "services/DownloadFlow.h"
#include "services/DownloadManager.h"
#include "startup/AppPaths.h"
#include "startup/CoreStartup.h"
#include "update/ToolLocator.h"
#include "util/LogCategories.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>

#include <memory>
#include <vector>

// Registers CookieCheck::Outcome with Qt's meta-type system, so that checkTellsTheCasesApart_data
// can use it as a column type and checkTellsTheCasesApart can read it back with QFETCH.
Q_DECLARE_METATYPE(CookieCheck::Outcome)

// Signing in with cookies, with the real yt-dlp against a local site whose members' page and
// media answer only a signed-in session: a cookies.txt and a Firefox profile sign in, a
// download refused without them succeeds when retried after signing in, "Check" tells the
// cases apart, and the cookie itself is never written anywhere but its own file.
namespace {
// Name of the cookie the local server requires on protected paths; servePage passes it to
// requireCookie together with kSecret.
const QByteArray kCookieName = "session";
// The only session value the server accepts. Every test that signs in writes it into a cookie
// source, and verifySecretKeptOut searches files, records and log lines for it to show it appears
// nowhere else.
const QByteArray kSecret = "s3cr3t-session-7f1a";

// Holds every log message since init cleared it, and verifySecretKeptOut scans it for the secret.
// It is a global because a Qt message handler is a plain function with no object to keep state in.
QStringList g_messages;

// Installed with qInstallMessageHandler in init, so messages are collected here instead of going
// to the default output; the type and context are ignored.
void keepMessage(QtMsgType, const QMessageLogContext &, const QString &message)
{
    g_messages.append(message);
}

// Returns a file's whole content, or an empty array when it cannot be opened, so an unreadable
// file counts as holding no secret.
QByteArray contentOf(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Writes an exported cookie file under the test's "exports" folder and returns its path, which
// importFile then takes.
QString writeFile(const QString &name, const QByteArray &content)
{
    return writeTestFile(QStringLiteral("exports"), name, content);
}
} // namespace

// Each test slot runs against a new registry, new app paths and a new local server built in init
// and torn down in cleanup, so no sign-in state carries over from one slot to the next.
class CookieSignInEndToEndTest : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void initTestCase()
    {
        // A skip here skips every slot. Otherwise one 2-second clip is made, and both served pages
        // share it as their media.
        if (!mediaToolsInstalled())
            QSKIP("yt-dlp, ffmpeg or ffprobe is not installed");
        m_clip = makeTestFolder(QStringLiteral("clips")) + QStringLiteral("/clip.mp4");
        QString error;
        QVERIFY2(makeVideoClip(m_clip, 2, &error), qPrintable(error));
    }

    void init()
    {
        // Cleared before the handler is installed, so the scan sees only this test's messages.
        g_messages.clear();
        // Every line the engine can write, the quiet debug ones included.
        LogCategories::enableDebug();
        // Debug logging is enabled first and the handler is installed before CoreStartup::start,
        // so messages logged during startup are collected too.
        qInstallMessageHandler(keepMessage);
        useFreshAppPaths();
        m_registry = std::make_unique<ServiceRegistry>();
        CoreStartup::start(*m_registry);
        m_store = m_registry->get<LibraryStore>();
        m_storage = m_registry->get<StorageService>();
        m_signIn = m_registry->get<CookieSignIn>();
        m_downloads = m_registry->get<DownloadManager>();
        // Built after CoreStartup::start because it takes the registry that start fills.
        m_flow = std::make_unique<DownloadFlow>(*m_registry);
        m_flow->setVideoFormat(VideoFormat::mp4);
        // The local site stands in for YouTube.
        CookieSettings(*m_storage).setSites({QStringLiteral("127.0.0.1")});
        m_server = std::make_unique<LocalMediaServer>();
        // The server must be running before servePage registers paths on it.
        QVERIFY(m_server->start());
        // Members only: the page and its media.
        servePage(QStringLiteral("members"), QStringLiteral("Members meeting"), true);
        // A public page whose media needs the session: the link resolves, the media is refused.
        servePage(QStringLiteral("preview"), QStringLiteral("Members preview"), false);
    }

    void cleanup()
    {
        // Guarded so cleanup does not call through a null manager; the shutdown task joins the
        // others so it is waited on below.
        if (m_downloads)
            m_tasks.push_back(m_downloads->shutdown());
        // Waits up to 20 s on each task, so no coroutine is still running when the services it
        // uses are released below.
        for (const QCoro::Task<void> &task : m_tasks)
            finishes(task, 20000);
        m_tasks.clear();
        // Released in the reverse of the order init built them: the flow, which takes the
        // registry, first, and the registry after the shared services.
        m_flow.reset();
        m_downloads.reset();
        m_signIn.reset();
        m_storage.reset();
        m_store.reset();
        m_registry.reset();
        m_server.reset();
        // Restores Qt's default handler, so later messages do not add to g_messages.
        qInstallMessageHandler(nullptr);
    }

    void withoutCookiesTheMediaIsRefused()
    {
        // The preview page is public, so the link resolves. Its media needs the session and no
        // cookie source is set, so the server answers 403 and the record fails with that code in
        // its error.
        const qint64 id = download(QStringLiteral("preview"));
        QCOMPARE(m_store->getFile(id)->status, valueOf(DownloadStatus::failed));
        QVERIFY(m_store->getFile(id)->error.contains(QLatin1String("403")));
        // Also shows that no request, page or media, carried a Cookie header.
        for (const LocalMediaServer::Request &request : m_server->requests())
            QVERIFY(request.cookie.isEmpty());
    }

    void anImportedCookiesTxtSignsIn()
    {
        m_signIn->importFile(writeFile(QStringLiteral("cookies.txt"), CookieFixtures::cookiesTxt(QStringLiteral("127.0.0.1"), kCookieName, kSecret)));
        const qint64 id = download(QStringLiteral("members"));
        verifySuccessful(id, QStringLiteral("Members meeting"));
        // The media request itself must have carried the secret. Here the page also requires it,
        // so the download could not have succeeded without it.
        QVERIFY(sessionWasSentFor(QStringLiteral("/media/members.mp4")));
        // yt-dlp wrote the jar back (--cookies FILE also dumps it): still ours only, still valid.
        QVERIFY(contentOf(m_signIn->importedPath()).contains(kSecret));
        // After yt-dlp writes the jar back, the owner can still read it, while group and others
        // cannot.
        QVERIFY(QFileInfo(m_signIn->importedPath()).permissions().testFlag(QFileDevice::ReadOwner));
        QVERIFY(!QFileInfo(m_signIn->importedPath()).permissions().testFlag(QFileDevice::ReadOther));
        QVERIFY(!QFileInfo(m_signIn->importedPath()).permissions().testFlag(QFileDevice::ReadGroup));
        verifySecretKeptOut();
    }

    void aFirefoxProfileSignsIn()
    {
        // The profile is made under the home folder's Firefox directory so that useBrowser can
        // find it by its short name. The checks show that the short name resolved to the full path
        // and that the setting stores "firefox:" followed by that path.
        const QString profile = QDir::homePath() + QStringLiteral("/.mozilla/firefox/e2e.default-release");
        QString error;
        QVERIFY2(CookieFixtures::makeFirefoxProfile(profile, QStringLiteral("127.0.0.1"), kCookieName, kSecret, &error),
                 qPrintable(error));
        const BrowserProfile chosen = m_signIn->useBrowser(QStringLiteral("firefox:e2e.default-release"));
        QCOMPARE(chosen.path, profile);
        QCOMPARE(CookieSettings(*m_storage).fromBrowser(), QStringLiteral("firefox:") + profile);

        const qint64 id = download(QStringLiteral("members"));
        verifySuccessful(id, QStringLiteral("Members meeting"));
        QVERIFY(sessionWasSentFor(QStringLiteral("/media/members.mp4")));
        verifySecretKeptOut();
    }

    void aRefusedDownloadSucceedsWhenRetriedAfterSigningIn()
    {
        // The first attempt fails with no cookie source, exactly as in
        // withoutCookiesTheMediaIsRefused.
        const qint64 id = download(QStringLiteral("preview"));
        QCOMPARE(m_store->getFile(id)->status, valueOf(DownloadStatus::failed));

        m_signIn->importFile(writeFile(QStringLiteral("cookies.txt"), CookieFixtures::cookiesTxt(QStringLiteral("127.0.0.1"), kCookieName, kSecret)));
        // Resume reuses the failed record's id. Its wait task is kept in m_tasks so that cleanup
        // still waits on it if finishes gives up here.
        QVERIFY(m_downloads->resume(id));
        m_tasks.push_back(m_downloads->waitForEnd(id));
        QVERIFY(finishes(m_tasks.back()));
        verifySuccessful(id, QStringLiteral("Members preview"));
        verifySecretKeptOut();
    }

    // Each row names a cookie source to set up in checkTellsTheCasesApart and the outcome that
    // CookieCheck::run must report for the members page.
    void checkTellsTheCasesApart_data()
    {
        QTest::addColumn<QString>("source");
        QTest::addColumn<CookieCheck::Outcome>("outcome");
        QTest::newRow("right cookies.txt") << QStringLiteral("file") << CookieCheck::Outcome::works;
        QTest::newRow("expired session") << QStringLiteral("stale file") << CookieCheck::Outcome::signedOut;
        QTest::newRow("firefox profile") << QStringLiteral("firefox") << CookieCheck::Outcome::works;
        QTest::newRow("firefox profile gone") << QStringLiteral("gone firefox") << CookieCheck::Outcome::notFound;
        QTest::newRow("copy damaged since") << QStringLiteral("damaged file") << CookieCheck::Outcome::unreadableFile;
    }

    void checkTellsTheCasesApart()
    {
        QFETCH(QString, source);
        QFETCH(CookieCheck::Outcome, outcome);
        const QString host = QStringLiteral("127.0.0.1");
        // "file", "stale file" and "damaged file" go through importFile; "firefox" and "gone
        // firefox" go through useBrowser.
        if (source.endsWith(QLatin1String(" file")) || source == QLatin1String("file")) {
            // The stale row imports a value that differs from kSecret, so the server refuses it as
            // it would a signed-out session.
            const QByteArray value = source == QLatin1String("stale file") ? QByteArray("expired-0000") : kSecret;
            m_signIn->importFile(writeFile(QStringLiteral("cookies.txt"), CookieFixtures::cookiesTxt(host, kCookieName, value)));
            if (source == QLatin1String("damaged file")) {
                // The damaged row overwrites the imported copy after the import, so the check
                // reads a file that is not in cookies.txt form.
                QFile copy(m_signIn->importedPath());
                QVERIFY(copy.open(QIODevice::WriteOnly | QIODevice::Truncate));
                copy.write("session=nothing like a cookies file\n");
            }
        } else {
            const QString profile = QDir::homePath() + QStringLiteral("/.mozilla/firefox/check.default");
            QVERIFY(CookieFixtures::makeFirefoxProfile(profile, host, kCookieName, kSecret));
            m_signIn->useBrowser(QStringLiteral("firefox:") + profile);
            // Removing the profile after useBrowser leaves the setting pointing at a folder that
            // no longer exists, which the check must report as notFound.
            if (source == QLatin1String("gone firefox"))
                QVERIFY(QDir(profile).removeRecursively());
        }
        // The check runs with the tool paths directly, outside DownloadFlow and DownloadManager.
        const ToolPaths tools = CoreStartup::currentToolPaths(*m_registry->get<ToolLocator>());
        auto checking = CookieCheck::run(tools, m_server->url(QStringLiteral("/watch/members")).toString());
        // Blocks until the check coroutine gives its result.
        const CookieCheck::Result result = QCoro::waitFor(checking);
        // On a mismatch, the failure shows the result's message and detail.
        QVERIFY2(result.outcome == outcome, qPrintable(result.message() + QStringLiteral(" / ") + result.detail));
        QVERIFY(!result.message().contains(QString::fromLatin1(kSecret)));
        QVERIFY(!result.detail.contains(QString::fromLatin1(kSecret)));
        // A check keeps nothing.
        QVERIFY(m_store->getAllFiles().isEmpty());
    }

    void aLinkOfAnotherSiteGetsNoCookies()
    {
        m_signIn->importFile(writeFile(QStringLiteral("cookies.txt"), CookieFixtures::cookiesTxt(QStringLiteral("127.0.0.1"), kCookieName, kSecret)));
        // The same server under another name: not one of the sites.
        CookieSettings(*m_storage).setSites({QStringLiteral("media.example")});
        const qint64 id = download(QStringLiteral("preview"));
        QCOMPARE(m_store->getFile(id)->status, valueOf(DownloadStatus::failed));
        // The recorded command must not pass a cookie file to yt-dlp.
        QVERIFY(!m_store->getFile(id)->commandInfo.contains(QLatin1String("--cookies")));
        for (const LocalMediaServer::Request &request : m_server->requests())
            QVERIFY(request.cookie.isEmpty());
    }

private:
    // The media always requires the session, and the page requires it only when pageNeedsSession
    // is set. With "members" (true), both page and media refuse a request without the session.
    // With "preview" (false), the page loads but the media is refused.
    void servePage(const QString &slug, const QString &title, bool pageNeedsSession)
    {
        const QString media = QStringLiteral("/media/") + slug + QStringLiteral(".mp4");
        const QString page = QStringLiteral("/watch/") + slug;
        m_server->addFile(media, m_clip, QByteArrayLiteral("video/mp4"));
        m_server->requireCookie(media, kCookieName, kSecret);
        m_server->addVideoPage(page, VideoPage{.title = title, .durationSeconds = 2, .contentPath = media});
        if (pageNeedsSession)
            m_server->requireCookie(page, kCookieName, kSecret);
    }

    // DownloadFlow reports the new record's id through the pointer. Each task is kept in m_tasks
    // so cleanup waits on any that has not finished. If no id was set, the flow task is waited on
    // again and 0 is returned.
    qint64 download(const QString &slug)
    {
        qint64 id = 0;
        m_tasks.push_back(m_flow->onDownloadVideo(m_server->url(QStringLiteral("/watch/") + slug).toString(), &id));
        if (!finishes(m_tasks.back()))
            qWarning("the download did not end");
        if (id > 0)
            m_tasks.push_back(m_downloads->waitForEnd(id));
        finishes(m_tasks.back());
        return id;
    }

    // The saved file must be named after the page title and be over 10000 bytes, which rules out
    // an empty file.
    void verifySuccessful(qint64 id, const QString &title)
    {
        const std::optional<YdlFile> record = m_store->getFile(id);
        QVERIFY(record);
        QVERIFY2(record->status == valueOf(DownloadStatus::successful), qPrintable(record->error));
        QCOMPARE(QFileInfo(record->path).completeBaseName(), title);
        QVERIFY(QFileInfo(record->path).size() > 10000);
    }

    // True only when a request for this exact path carried a cookie containing the secret.
    bool sessionWasSentFor(const QString &path) const
    {
        for (const LocalMediaServer::Request &request : m_server->requests()) {
            if (request.path == path && request.cookie.contains(kSecret))
                return true;
        }
        return false;
    }

    // The cookie is in its own file (or the browser's) and nowhere else: not in the daily
    // error log, the library database, a record, the settings or the debug lines.
    void verifySecretKeptOut()
    {
        // Flushed first so that pending settings are on disk before the files are read.
        m_storage->flush();
        // Walks every file, hidden ones included, under the resource directory in every subfolder.
        // Only the imported jar, the one place the secret may be, is skipped.
        QDirIterator files(AppPaths::resourceDirectory(), QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
        int looked = 0;
        while (files.hasNext()) {
            const QString path = files.next();
            if (path == m_signIn->importedPath())
                continue;
            ++looked;
            QVERIFY2(!contentOf(path).contains(kSecret), qPrintable(path));
        }
        QVERIFY(looked >= 2); // the library and the settings at least
        // The record's text fields are checked too, because they hold the command lines and error
        // text stored with each download.
        for (const YdlFile &record : m_store->getAllFiles()) {
            for (const QString &field : {record.error, record.metaData(), record.commandInfo, record.commandDownload,
                                         record.commnadFormatAndCut}) {
                QVERIFY2(!field.contains(QString::fromLatin1(kSecret)), qPrintable(field.left(300)));
            }
        }
        // Debug lines were enabled in init, so this covers the most detailed logging the engine
        // does.
        for (const QString &message : g_messages)
            QVERIFY2(!message.contains(QString::fromLatin1(kSecret)), qPrintable(message));
    }

    QString m_clip;
    std::unique_ptr<ServiceRegistry> m_registry;
    std::shared_ptr<LibraryStore> m_store;
    std::shared_ptr<StorageService> m_storage;
    std::shared_ptr<CookieSignIn> m_signIn;
    std::shared_ptr<DownloadManager> m_downloads;
    std::unique_ptr<DownloadFlow> m_flow;
    std::unique_ptr<LocalMediaServer> m_server;
    std::vector<QCoro::Task<void>> m_tasks;
};

LUMORA_TEST_MAIN(CookieSignInEndToEndTest)
#include "CookieSignInEndToEndTest.moc"
