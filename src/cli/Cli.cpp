// SPDX-License-Identifier: GPL-3.0-or-later
#include "Cli.h"

#include "CookiesCommand.h"
#include "DownloadCommand.h"
#include "FoldersCommand.h"
#include "ListCommand.h"
#include "LumoraVersion.h"
#include "PlaylistCommand.h"
#include "RemoveCommand.h"
#include "ResumeCommand.h"
#include "ToolsCommand.h"
#include "registry/ServiceRegistry.h"
#include "services/DownloadManager.h"
#include "update/ToolInstaller.h"

#include <memory>

namespace {
// Printed for "lumora --help", "-h" or "help" given as the first word.
QString generalUsage()
{
    return QStringLiteral(
        "Usage: lumora <command> [options]\n"
        "\n"
        "Commands:\n"
        "  download URL...   download links into the library (three at a time)\n"
        "  playlist URL      list a playlist's entries, or download chosen ones into a new folder\n"
        "  list              list the records of a library folder\n"
        "  resume ID         resume a paused or failed download\n"
        "  remove ID         remove a record and its files\n"
        "  folders           show the library's folders and where things are kept\n"
        "  tools check       show yt-dlp, Deno and ffmpeg and whether updates are due\n"
        "  tools update      fetch, verify and install the updates that are due\n"
        "  tools rollback    go back to the yt-dlp an update replaced\n"
        "  cookies           sign in with a browser's cookies or a cookies.txt: from-browser, import,\n"
        "                    check, forget\n"
        "\n"
        "Run 'lumora <command> --help' for the options of a command.\n"
        "\n"
        "Options:\n"
        "  -v, --verbose     print the engine's debug lines\n"
        "  -h, --help        show this help\n"
        "      --version     show the version\n");
}

// Each command gets the shared context. Null for any other name, which run() reports as a usage
// error.
std::unique_ptr<CliCommand> commandNamed(const QString &name, CliContext &context)
{
    if (name == QLatin1String("download"))
        return std::make_unique<DownloadCommand>(context);
    if (name == QLatin1String("playlist"))
        return std::make_unique<PlaylistCommand>(context);
    if (name == QLatin1String("list"))
        return std::make_unique<ListCommand>(context);
    if (name == QLatin1String("resume"))
        return std::make_unique<ResumeCommand>(context);
    if (name == QLatin1String("remove"))
        return std::make_unique<RemoveCommand>(context);
    if (name == QLatin1String("folders"))
        return std::make_unique<FoldersCommand>(context);
    if (name == QLatin1String("tools"))
        return std::make_unique<ToolsCommand>(context);
    if (name == QLatin1String("cookies"))
        return std::make_unique<CookiesCommand>(context);
    return nullptr;
}
} // namespace

QCoro::Task<int> Cli::run(QStringList arguments)
{
    // Drops the program name.
    arguments.removeFirst();
    // The verbose flags are removed wherever they stand, before the command name is taken. So
    // "lumora -v list" and "lumora list -v" both reach ListCommand without them.
    // CliContext::verbose() reads them from the process arguments instead.
    arguments.removeAll(QStringLiteral("-v"));
    arguments.removeAll(QStringLiteral("--verbose"));
    // Only the program name and verbose flags were given: exit status 2.
    if (arguments.isEmpty())
        co_return m_context.usageError(QStringLiteral("no command given"));
    const QString name = arguments.takeFirst();
    // Help is recognised only as the first word. "lumora list --help" goes on to the command,
    // which prints its own help.
    if (name == QLatin1String("--help") || name == QLatin1String("-h") || name == QLatin1String("help")) {
        m_context.out() << generalUsage();
        co_return 0;
    }
    if (name == QLatin1String("--version")) {
        m_context.out() << CliContext::program() << ' ' << QStringLiteral(LUMORA_VERSION) << Qt::endl;
        co_return 0;
    }
    // The unique_ptr keeps the command alive across the co_await below.
    const std::unique_ptr<CliCommand> command = commandNamed(name, m_context);
    if (!command)
        co_return m_context.usageError(QStringLiteral("unknown command '%1'").arg(name));
    auto running = command->run(std::move(arguments));
    // The command's status passes through endOutput(), which turns 0 into 1 when standard output
    // could not be written. The help and version paths above return 0 without this check.
    const int status = co_await running;
    co_return m_context.endOutput(status);
}

// Partial tool files are discarded even when no engine was started.
QCoro::Task<void> Cli::stop()
{
    // A tool update ends here too: what it fetched so far goes, the tools in use stay.
    ToolInstaller::discardPartialFiles();
    // Nothing to stop when no command started the engine, or when startEngine failed and reset the
    // registry.
    if (!m_context.hasEngine() || !m_context.registry().contains<DownloadManager>())
        co_return;
    auto stopping = m_context.registry().get<DownloadManager>()->shutdown();
    co_await stopping;
}
