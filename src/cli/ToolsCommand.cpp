#include "ToolsCommand.h"

#include "CliContext.h"
#include "ProgressDisplay.h"
#include "data/StorageService.h"
#include "net/HttpClient.h"
#include "registry/ServiceRegistry.h"
#include "services/FileService.h"
#include "startup/AppPaths.h"
#include "state/DownloadProvider.h"
#include "update/ToolBootstrap.h"
#include "update/UpdateService.h"

#include <QFile>
#include <QSslCertificate>
#include <tuple>
#include <unistd.h>

QCoro::Task<int> ToolsCommand::run(QStringList arguments)
{
    CliContext &cli = context();
    const QString action = arguments.value(0);
    const QString command = QStringLiteral("tools ") + action;
    if (action != QLatin1String("check") && action != QLatin1String("update")) {
        if (action == QLatin1String("--help") || action == QLatin1String("-h")) {
            cli.out() << "Usage: lumora tools check|update [--service URL] [--ca-file PEM]\n";
            co_return 0;
        }
        co_return cli.usageError(QStringLiteral("use 'tools check' or 'tools update'"), QStringLiteral("tools"));
    }
    QCommandLineParser parser;
    parser.setApplicationDescription(
        action == QLatin1String("check")
            ? QStringLiteral("Shows the installed tools and what the update service reports.")
            : QStringLiteral("Fetches the tools the update service marks as needed (or that are missing), "
                             "verifies their signatures and installs them."));
    parser.addHelpOption();
    parser.addOption({QStringLiteral("service"),
                      QStringLiteral("Base URL of the update service (https); stored as the setting updateServiceUrl"),
                      QStringLiteral("url")});
    parser.addOption({QStringLiteral("ca-file"),
                      QStringLiteral("PEM file of certificates to trust besides the system's"), QStringLiteral("file")});
    if (!cli.parse(parser, command, arguments.mid(1)))
        co_return cli.usageError(parser.errorText(), command);
    if (parser.isSet(QStringLiteral("help"))) {
        cli.out() << cli.helpOf(parser, command);
        co_return 0;
    }
    if (!parser.positionalArguments().isEmpty())
        co_return cli.usageError(QStringLiteral("unexpected argument '%1'").arg(parser.positionalArguments().first()), command);
    QList<QSslCertificate> certificates;
    if (parser.isSet(QStringLiteral("ca-file"))) {
        certificates = QSslCertificate::fromPath(parser.value(QStringLiteral("ca-file")), QSsl::Pem);
        if (certificates.isEmpty())
            co_return cli.usageError(QStringLiteral("no certificate in '%1'").arg(parser.value(QStringLiteral("ca-file"))),
                                 command);
    }
    if (!cli.startEngine(false))
        co_return 1;
    auto storage = cli.registry().get<StorageService>();
    auto http = cli.registry().get<HttpClient>();
    auto files = cli.registry().get<FileService>();
    http->addTrustedCertificates(certificates);
    if (parser.isSet(QStringLiteral("service")))
        storage->write(UpdateSettingsKey::serviceUrl, parser.value(QStringLiteral("service")).toStdString());
    UpdateService service(*http, *storage, *cli.registry().get<DownloadProvider>());

    const auto describeTools = [&]() {
        for (const auto &[name, own, version] :
             {std::tuple{QStringLiteral("yt-dlp"), files->ytDlpMacos(), storage->ytdlpVersion()},
              std::tuple{QStringLiteral("ffmpeg"), files->ffmpegPathMacos(), storage->ffmpegVersion()}}) {
            const bool present = QFile::exists(own);
            const QString inForce = name == QLatin1String("yt-dlp") ? files->ytDlpPath() : files->ffmpegPath();
            cli.out() << QStringLiteral("%1: %2").arg(name.leftJustified(7), present ? QStringLiteral("version ") + version
                                                                                : QStringLiteral("not installed by Lumora"))
                  << Qt::endl;
            cli.out() << QStringLiteral("         in use: %1").arg(QFile::exists(inForce) ? inForce : QStringLiteral("none"))
                  << Qt::endl;
        }
    };
    describeTools();
    if (!service.isConfigured()) {
        cli.out() << "No update service is configured (setting updateServiceUrl, or --service); "
                 "the tools above are used as they are."
              << Qt::endl;
        co_return action == QLatin1String("check") ? 0 : 1;
    }

    std::optional<UpdateInfo> answer;
    std::optional<QString> failure;
    try {
        auto checking = service.checkVersion();
        answer = co_await checking;
    } catch (const std::exception &error) {
        failure = QString::fromUtf8(error.what());
    }
    if (failure || !answer) {
        cli.err() << CliContext::program() << ": cannot reach the update service at " << service.serviceUrl() << ": "
              << failure.value_or(QStringLiteral("no usable answer")) << Qt::endl;
        co_return 1;
    }
    const UpdateDecision decision =
        decideUpdate(answer, QFile::exists(files->ytDlpMacos()), QFile::exists(files->ffmpegPathMacos()));
    cli.out() << "Reported: yt-dlp " << answer->ytdlp->latestVersion << (answer->ytdlp->needUpdate ? " (update)" : "")
          << ", ffmpeg " << answer->ffmpeg->latestVersion << (answer->ffmpeg->needUpdate ? " (update)" : "") << Qt::endl;
    if (decision.applicationUpdate) {
        cli.out() << "A new version of Lumora is available: " << answer->latestVersion << Qt::endl;
        if (!answer->releaseNotes.isEmpty())
            cli.out() << answer->releaseNotes << Qt::endl;
        cli.out() << "Get it from " << answer->downloadUrl << "; the tools are updated with it." << Qt::endl;
        co_return 0;
    }
    if (!decision.toolsNeeded) {
        cli.out() << "The tools are up to date." << Qt::endl;
        co_return 0;
    }
    QStringList needed;
    if (decision.info->ytdlp->needUpdate)
        needed << QStringLiteral("yt-dlp");
    if (decision.info->ffmpeg->needUpdate)
        needed << QStringLiteral("ffmpeg");
    cli.out() << "To fetch: " << needed.join(QStringLiteral(", ")) << Qt::endl;
    if (action == QLatin1String("check"))
        co_return 0;

    ProgressDisplay display(::isatty(STDOUT_FILENO) == 1);
    ToolBootstrap bootstrap(*http, *storage, AppPaths::resourceDirectory(), *decision.info, {});
    QObject::connect(&bootstrap, &ToolBootstrap::changed, &bootstrap, [&display, &bootstrap] {
        display.setLabel(1, bootstrap.headline() + QLatin1Char(' ') + bootstrap.counterText());
        display.setProgress(1, bootstrap.progress() * 100);
    });
    display.add(1, QStringLiteral("Lumora is downloading resources..."));
    auto running = bootstrap.start();
    co_await running;
    display.setStatus(1, bootstrap.error().isEmpty() ? QStringLiteral("done") : QStringLiteral("failed"));
    display.finish();
    if (!bootstrap.error().isEmpty()) {
        cli.err() << CliContext::program() << ": " << bootstrap.error() << Qt::endl;
        co_return 1;
    }
    describeTools();
    co_return 0;
}
