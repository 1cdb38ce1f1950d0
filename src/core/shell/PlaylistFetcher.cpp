// SPDX-License-Identifier: GPL-3.0-or-later
#include "shell/PlaylistFetcher.h"

#include "shell/CommandLine.h"
#include "shell/DownloadCommands.h"
#include "shell/PrivateCookieJar.h"
#include "shell/ProcessRunner.h"
#include "util/LogCategories.h"

#include <QDebug>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <memory>
#include <optional>

namespace {
bool isWebLink(const QString &link)
{
    const QString scheme = link.section(QLatin1Char(':'), 0, 0).toLower();
    return scheme == QLatin1String("http") || scheme == QLatin1String("https");
}

// Our own copy of the tool may have lost its execute bit (unpacked from an archive).
void makeRunnable(const QString &path)
{
    const QFileInfo info(path);
    // A missing tool fails the query here, before any folder is made.
    if (!info.isFile())
        throw PlaylistFetchError(QStringLiteral("yt-dlp is missing: it is neither at %1 nor installed").arg(path));
    if (!info.isExecutable())
        QFile::setPermissions(path, QFile::permissions(path) | QFileDevice::ExeOwner | QFileDevice::ExeUser);
}
} // namespace

PlaylistFetcher::PlaylistFetcher(ToolPaths tools, QObject *parent) : QObject(parent), m_tools(std::move(tools))
{
    // Each complete line from the tool is logged and passed on through outputLine.
    connect(&m_lines, &LineChannel::line, this, [this](const QString &line) {
        qCDebug(lcEngine).noquote() << QStringLiteral("Event: ") + line;
        Q_EMIT outputLine(line);
    });
}

PlaylistFetcher::~PlaylistFetcher()
{
    // Destroying the fetcher kills a query still running, so its awaiting fetch ends with a
    // failure.
    cancel();
}

QString PlaylistFetcher::buildCommandPlaylist(const QString &ytDlpPath, const QString &link, const QString &outputName,
                                              int start, const QString &jsRuntime, const CookieChoice &cookies)
{
    QString command = CommandLine::quote(ytDlpPath) + QLatin1Char(' ') + CommandLine::quote(link) +
                      QStringLiteral(" --no-update --flat-playlist --no-clean-info --write-info --skip-download");
    // A page covers positions start to start-1+pageSize. Start 1 gives --playlist-end 50 with no
    // --playlist-start; start 51 gives 51 to 100.
    if (start > 1)
        command += QStringLiteral(" --playlist-start %1").arg(start);
    command += QStringLiteral(" --playlist-end %1 -o ").arg(start - 1 + pageSize) + CommandLine::quote(outputName);
    if (!jsRuntime.isEmpty())
        command += QStringLiteral(" --js-runtimes ") + CommandLine::quote(jsRuntime);
    // The cookie options come last and depend on the link's site.
    command += DownloadCommands::cookieArguments(cookies, link);
    return command;
}

QCoro::Task<PlaylistPage> PlaylistFetcher::fetchPlaylist(QString link, int start)
{
    // A start below 1 is treated as 1.
    if (start < 1)
        start = 1;
    // Only web links reach the tool, so the link can never read as one of its options.
    if (!isWebLink(link))
        throw PlaylistFetchError(QStringLiteral("Not an http or https link: ") + link);
    // One query per fetcher at a time; m_runner is set only while the tool runs.
    if (m_runner)
        throw PlaylistFetchError(QStringLiteral("A playlist query is already running"));
    makeRunnable(m_tools.ytDlp);

    // Private to this query and removed with it, whatever happens below.
    QTemporaryDir folder(QDir::tempPath() + QStringLiteral("/lumora-playlist-XXXXXX"));
    if (!folder.isValid())
        throw PlaylistFetchError(QStringLiteral("Cannot make a temporary folder: ") + folder.errorString());
    const QString outputName = folder.filePath(QStringLiteral("playlist.json"));
    // This is the file yt-dlp derives from outputName by turning ".json" into ".info.json".
    const QString infoPath = folder.filePath(QStringLiteral("playlist.info.json"));

    // This is held in an optional so it can be released at a chosen point after the run. A failure
    // to copy the cookies is rethrown as a fetch error.
    std::optional<PrivateCookieJar> cookies;
    try {
        cookies.emplace(m_tools.cookies, link);
    } catch (const std::runtime_error &error) {
        throw PlaylistFetchError(QString::fromUtf8(error.what()));
    }
    auto runner = std::make_unique<ProcessRunner>(folder.path(), &m_lines);
    // m_runner is a non-owning QPointer, so isFetching() turns false as soon as the runner below
    // is destroyed.
    m_runner = runner.get();
    std::optional<QString> failure;
    try {
        auto running = runner->run(buildCommandPlaylist(m_tools.ytDlp, link, outputName, start, m_tools.jsRuntime, cookies->choice()));
        co_await running;
    } catch (const ShellError &error) {
        failure = QString::fromUtf8(error.what());
    }
    // The runner goes first, then the cookie jar. The jar must outlive the process, since its
    // destructor folds back the cookies yt-dlp writes when it ends.
    runner.reset();
    cookies.reset();
    // A tool failure, or a kill by cancel(), is thrown only after both cleanups above have run.
    if (failure) {
        qCDebug(lcEngine).noquote() << QStringLiteral("Playlist query failed: ") + *failure;
        throw PlaylistFetchError(*failure);
    }

    QFile info(infoPath);
    if (!info.open(QIODevice::ReadOnly))
        throw PlaylistFetchError(QStringLiteral("yt-dlp wrote no playlist info for ") + link);
    const QByteArray json = info.readAll();
    info.close();
    // The info file is removed as soon as it is read; the folder goes with it anyway when the
    // coroutine ends.
    info.remove();
    try {
        // The JSON is parsed with the page's start; a malformed file becomes a PlaylistFetchError
        // like every other failure.
        co_return PlaylistPage::fromInfoJson(json, start);
    } catch (const PlaylistFormatError &error) {
        throw PlaylistFetchError(QString::fromUtf8(error.what()));
    }
}

void PlaylistFetcher::cancel()
{
    if (m_runner)
        m_runner->kill();
}
