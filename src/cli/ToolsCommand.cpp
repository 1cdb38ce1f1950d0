// SPDX-License-Identifier: GPL-3.0-or-later
#include "ToolsCommand.h"

#include "CliContext.h"
#include "ProgressDisplay.h"
#include "data/StorageService.h"
#include "net/HttpClient.h"
#include "registry/ServiceRegistry.h"
#include "update/SignatureVerifier.h"
#include "update/ToolBootstrap.h"
#include "update/ToolCheck.h"
#include "update/ToolLocator.h"
#include "update/ToolSettings.h"
#include "update/ToolUpdateFlow.h"
#include "update/UpdateService.h"

#include <QCommandLineParser>
#include <QSslCertificate>
#include <optional>
#include <unistd.h>

namespace {
// The help of one action, or of all three when `action` is empty.
QString usage(const QString &action = {})
{
    // One action's help: the name usage() matches, its synopsis line and its indented description.
    struct Part
    {
        const char *action;
        const char *synopsis;
        const char *description;
    };
    // The table order sets the order of the combined help.
    static const Part parts[] = {
        {"check", "lumora tools check [--service URL] [--ca-file PEM]",
         "  check     shows yt-dlp, Deno and ffmpeg: the version in use, where it comes from, the newest\n"
         "            release and whether an update is due, and the release channel yt-dlp follows\n"},
        {"update", "lumora tools update [--channel <channel>] [--service URL] [--ca-file PEM]",
         "  update    fetches, verifies and installs what is due\n"
         "            --channel <channel>  yt-dlp's builds to follow: stable|nightly\n"
         "            Nightly builds carry fixes for the sites days before a stable release. The channel\n"
         "            is kept as the setting ytdlpChannel; changing it installs the newest release of the\n"
         "            chosen channel, even one older than the copy in use.\n"},
        {"rollback", "lumora tools rollback [yt-dlp|deno]",
         "  rollback  goes back to the copy an update replaced (yt-dlp unless deno is named)\n"},
    };
    QString synopsis;
    QString descriptions;
    for (const Part &part : parts) {
        if (!action.isEmpty() && action != QLatin1String(part.action))
            continue;
        // The first synopsis taken gets "Usage: " and later ones are indented by seven spaces to
        // line up under it.
        synopsis += (synopsis.isEmpty() ? QStringLiteral("Usage: ") : QStringLiteral("       ")) +
                    QLatin1String(part.synopsis) + QLatin1Char('\n');
        descriptions += QLatin1String(part.description);
    }
    // The note on where tools come from without an update service is added to every help, whole or
    // per action.
    return synopsis + QLatin1Char('\n') + descriptions +
           QStringLiteral("\n"
                          "Without an update service (setting updateServiceUrl) the tools come from the makers' release\n"
                          "pages: yt-dlp's signed releases, and Deno when the yt-dlp in use accepts none of the JavaScript\n"
                          "runtimes found here.\n");
}

// "none" when no tool was found. Otherwise the version (or "version unknown"), whether Lumora's
// copy or the system's is used, and the path.
QString inUse(const ToolStatus &status)
{
    if (status.path.isEmpty())
        return QStringLiteral("none");
    return QStringLiteral("%1, %2 (%3)")
        .arg(status.version.isEmpty() ? QStringLiteral("version unknown") : status.version,
             status.lumoraCopy ? QStringLiteral("Lumora's copy") : QStringLiteral("the system's"), status.path);
}
} // namespace

// Writes a block per checked tool: in use, newest and whether an update is due with any note. The
// nine-space indent lines up under the name padded to eight plus a space. yt-dlp gets a channel
// line only when the release pages are used. The notes on unused JavaScript runtimes follow Deno's
// block.
void ToolsCommand::describe(const ToolCheck &check)
{
    QTextStream &out = context().out();
    for (const ToolStatus &status : check.tools) {
        out << status.name.leftJustified(8) << " in use: " << inUse(status) << Qt::endl;
        if (status.name == QLatin1String("yt-dlp") && !check.fromService) {
            // When the copy in use came from a channel other than the chosen one, both channels
            // are shown.
            out << QString(9, QLatin1Char(' ')) << "channel: " << YtDlpChannels::name(check.ytDlpChannel);
            if (check.ytDlpCopyChannel && *check.ytDlpCopyChannel != check.ytDlpChannel)
                out << " (the copy in use is from " << YtDlpChannels::name(*check.ytDlpCopyChannel) << ')';
            out << Qt::endl;
        }
        out << QString(9, QLatin1Char(' ')) << "newest: "
              << (status.newest.isEmpty() ? QStringLiteral("not known") : status.newest) << Qt::endl;
        out << QString(9, QLatin1Char(' ')) << "update: "
              << (status.updateDue ? "due" : status.checkFailed ? "not known" : "no");
        if (!status.note.isEmpty())
            out << " (" << status.note << ')';
        out << Qt::endl;
        if (status.name == QLatin1String("Deno"))
            for (const QString &note : check.runtimeNotes)
                out << QString(9, QLatin1Char(' ')) << "not used: " << note << Qt::endl;
    }
}

QCoro::Task<int> ToolsCommand::run(QStringList arguments)
{
    CliContext &cli = context();
    QTextStream &out = cli.out();
    QTextStream &err = cli.err();
    const QString program = CliContext::program();
    // The first argument picks the action. With no arguments it is empty and falls into the
    // unknown-action error, which returns 2.
    const QString action = arguments.value(0);
    const QString command = QStringLiteral("tools ") + action;
    if (action == QLatin1String("--help") || action == QLatin1String("-h")) {
        out << usage();
        co_return 0;
    }
    if (action != QLatin1String("check") && action != QLatin1String("update") && action != QLatin1String("rollback")) {
        err << program << ": use 'tools check', 'tools update' or 'tools rollback'" << Qt::endl;
        err << "Run 'lumora tools --help' for what they do." << Qt::endl;
        co_return 2;
    }
    QCommandLineParser parser;
    parser.addHelpOption();
    if (action == QLatin1String("rollback")) {
        parser.addPositionalArgument(QStringLiteral("tool"), QStringLiteral("yt-dlp (the default) or deno"));
    } else {
        parser.addOption({QStringLiteral("service"),
                          QStringLiteral("Base URL of the update service (https); stored as the setting updateServiceUrl"),
                          QStringLiteral("url")});
        parser.addOption({QStringLiteral("ca-file"), QStringLiteral("PEM file of certificates to trust besides the system's"),
                          QStringLiteral("file")});
        // Only update takes --channel; check takes just --service and --ca-file, and rollback
        // takes a positional tool.
        if (action == QLatin1String("update"))
            parser.addOption({QStringLiteral("channel"),
                              QStringLiteral("yt-dlp's release channel to follow: stable or nightly; stored as the "
                                             "setting ytdlpChannel"),
                              QStringLiteral("channel")});
    }
    // The action word is left out of what the parser reads.
    if (!cli.parse(parser, command, arguments.mid(1)))
        co_return cli.usageError(parser.errorText(), command);
    if (parser.isSet(QStringLiteral("help"))) {
        out << usage(action);
        co_return 0;
    }
    const QStringList positional = parser.positionalArguments();
    if (action == QLatin1String("rollback")) {
        // Rollback defaults to yt-dlp. It runs before any option of check or update is looked at,
        // and it needs no certificates or channel.
        const QString tool = positional.value(0, QStringLiteral("yt-dlp"));
        if (positional.size() > 1 || (tool != QLatin1String("yt-dlp") && tool != QLatin1String("deno")))
            co_return cli.usageError(QStringLiteral("rollback takes yt-dlp or deno"), command);
        if (!cli.startEngine(false))
            co_return 1;
        auto restoring = rollback(cli.registry(), tool);
        co_return co_await restoring;
    }
    if (!positional.isEmpty())
        co_return cli.usageError(QStringLiteral("unexpected argument '%1'").arg(positional.first()), command);
    // The channel and the certificate file are validated before the engine starts, so these usage
    // errors leave the settings untouched.
    std::optional<YtDlpChannel> channel;
    if (action == QLatin1String("update") && parser.isSet(QStringLiteral("channel"))) {
        channel = YtDlpChannels::fromName(parser.value(QStringLiteral("channel")));
        if (!channel)
            co_return cli.usageError(
                QStringLiteral("--channel takes stable or nightly, not '%1'").arg(parser.value(QStringLiteral("channel"))),
                command);
    }
    QList<QSslCertificate> certificates;
    if (parser.isSet(QStringLiteral("ca-file"))) {
        // A missing file and a file without any PEM certificate both leave the list empty and give
        // the same error.
        certificates = QSslCertificate::fromPath(parser.value(QStringLiteral("ca-file")), QSsl::Pem);
        if (certificates.isEmpty())
            co_return cli.usageError(QStringLiteral("no certificate in '%1'").arg(parser.value(QStringLiteral("ca-file"))),
                                 command);
    }
    if (!cli.startEngine(false))
        co_return 1;
    ServiceRegistry *registry = &cli.registry();
    auto storage = registry->get<StorageService>();
    // The extra certificates and the service URL are set before the check below, so its requests
    // already use them. The URL stays stored as a setting for later runs.
    registry->get<HttpClient>()->addTrustedCertificates(certificates);
    if (parser.isSet(QStringLiteral("service")))
        storage->write(UpdateSettingsKey::serviceUrl, parser.value(QStringLiteral("service")).toStdString());
    // The channel is stored even when an update service decides what is installed; the message
    // after the check says so.
    if (channel)
        ToolSettings(*storage).setYtdlpChannel(*channel);
    auto flow = registry->get<ToolUpdateFlow>();

    auto checking = flow->check();
    const ToolCheck check = co_await checking;
    if (channel && check.fromService)
        err << program << ": the update service decides which yt-dlp is installed; the channel is kept for when "
            << "the release pages are used" << Qt::endl;
    // With a service but no answer nothing is described, and the command ends with 1.
    if (check.fromService && !check.answer) {
        err << program << ": " << check.error << Qt::endl;
        co_return 1;
    }
    describe(check);
    // A newer Lumora takes precedence: the tools are not fetched, even for update, and the command
    // returns 0.
    if (check.applicationUpdate) {
        out << "A new version of Lumora is available: " << check.answer->latestVersion << Qt::endl;
        if (!check.answer->releaseNotes.isEmpty())
            out << check.answer->releaseNotes << Qt::endl;
        out << "Get it from " << check.answer->downloadUrl << "; the tools are updated with it." << Qt::endl;
        co_return 0;
    }
    // An error that still leaves tools due is printed, and the command goes on; check then returns
    // 1 because of it.
    if (!check.error.isEmpty())
        err << program << ": " << check.error << Qt::endl;
    if (!check.toolsDue()) {
        if (check.error.isEmpty())
            out << "The tools are up to date." << Qt::endl;
        // Returns 0 only when nothing is due and no error was reported.
        co_return check.error.isEmpty() ? 0 : 1;
    }
    QStringList due;
    for (const ToolStatus &status : check.tools)
        if (status.updateDue)
            due.append(status.name);
    out << "To fetch: " << due.join(QStringLiteral(", ")) << Qt::endl;
    if (action == QLatin1String("check"))
        co_return check.error.isEmpty() ? 0 : 1;

    // The whole fetch is shown as one row, id 1. Each change of the bootstrap updates its label
    // (download or processing stage with the counter) and its progress, scaled from 0..1 to
    // percent.
    ProgressDisplay display(::isatty(STDOUT_FILENO) == 1);
    std::unique_ptr<ToolBootstrap> fetch = flow->makeFetch(check);
    ToolBootstrap *running = fetch.get();
    QObject::connect(running, &ToolBootstrap::changed, running, [&display, running] {
        const QString stage = running->unpacking() ? QStringLiteral("Processing")
                                                   : QStringLiteral("Lumora is downloading resources...");
        display.setLabel(1, stage + QLatin1Char(' ') + running->counterText());
        display.setProgress(1, running->progress() * 100);
    });
    // The row is added before start so the updates from `changed` have a row to draw.
    display.add(1, QStringLiteral("Lumora is downloading resources..."));
    auto fetching = running->start();
    co_await fetching;
    // The row ends as "done" or "failed", and finish leaves the bar in place with the cursor below
    // it.
    display.setStatus(1, running->error().isEmpty() ? QStringLiteral("done") : QStringLiteral("failed"));
    display.finish();
    if (!running->error().isEmpty()) {
        err << program << ": " << running->error() << Qt::endl;
        co_return 1;
    }
    // The flow looked at the tools again once they were installed.
    const ToolLocator &locator = flow->locator();
    // These values are read from the locator after installation, not from the check made before
    // the fetch.
    out << "yt-dlp in use: " << locator.ytDlp().version << " (" << locator.ytDlp().path << ')' << Qt::endl;
    if (const auto &runtime = locator.runtime())
        out << "JavaScript runtime: " << runtime->kind << ' ' << runtime->version << " (" << runtime->path << ')'
              << Qt::endl;
    if (!locator.ffmpegPath().isEmpty())
        out << "ffmpeg in use: " << locator.ffmpegPath() << Qt::endl;
    co_return 0;
}

// Only a ToolVerificationError is turned into a message and exit status 1. On success the restored
// version is printed and the command returns 0.
QCoro::Task<int> ToolsCommand::rollback(ServiceRegistry &registry, QString tool)
{
    QTextStream &out = context().out();
    QTextStream &err = context().err();
    auto flow = registry.get<ToolUpdateFlow>();
    std::optional<QString> failure;
    QString version;
    try {
        auto restoring = flow->rollback(tool);
        version = co_await restoring;
    } catch (const ToolVerificationError &error) {
        failure = QString::fromUtf8(error.what());
    }
    if (failure) {
        err << CliContext::program() << ": " << *failure << Qt::endl;
        co_return 1;
    }
    out << tool << " is back at " << version << Qt::endl;
    co_return 0;
}
