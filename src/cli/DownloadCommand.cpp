// SPDX-License-Identifier: GPL-3.0-or-later
#include "DownloadCommand.h"

#include "CliContext.h"
#include "DownloadWatcher.h"
#include "FormatOptions.h"
#include "ProgressDisplay.h"
#include "data/LibraryStore.h"
#include "data/StorageService.h"
#include "registry/ServiceRegistry.h"
#include "services/DownloadFlow.h"
#include "services/DownloadManager.h"
#include "services/FailureContext.h"
#include "util/LinkUtils.h"
#include "util/TimeUtils.h"

#include <unistd.h>

QCoro::Task<int> DownloadCommand::run(QStringList arguments)
{
    CliContext &cli = context();
    const QString command = QStringLiteral("download");
    QCommandLineParser parser;
    parser.setApplicationDescription(QStringLiteral(
        "Downloads each link into the library (folders All, Download, and Video or Audio), three at a time.\n"
        "Without --video or --audio the last used format is kept; the options are saved as the last used."));
    parser.addPositionalArgument(QStringLiteral("URL"), QStringLiteral("http or https links"), QStringLiteral("URL..."));
    parser.addHelpOption();
    FormatOptions::addTo(parser);
    parser.addOption({QStringLiteral("size"),
                      QStringLiteral("Video height: ") + optionValues<VideoSize>().join(QLatin1Char('|')),
                      QStringLiteral("height")});
    parser.addOption({QStringLiteral("bitrate"),
                      QStringLiteral("Audio quality: ") + optionValues<AudioBitrate>().join(QLatin1Char('|')),
                      QStringLiteral("rate")});
    parser.addOption({QStringLiteral("from"), QStringLiteral("Start of the part to keep (hh:mm:ss)"), QStringLiteral("time")});
    parser.addOption({QStringLiteral("to"), QStringLiteral("End of the part to keep (hh:mm:ss)"), QStringLiteral("time")});
    if (!cli.parse(parser, command, arguments))
        co_return cli.usageError(parser.errorText(), command);
    if (parser.isSet(QStringLiteral("help"))) {
        cli.out() << cli.helpOf(parser, command);
        co_return 0;
    }
    const QStringList links = parser.positionalArguments();
    if (links.isEmpty())
        co_return cli.usageError(QStringLiteral("no link given"), command);
    for (const QString &link : links)
        if (!validateUrl(link))
            co_return cli.usageError(QStringLiteral("'%1' is not an http or https link").arg(link), command);
    FormatOptions formats;
    if (const QString error = formats.read(parser); !error.isEmpty())
        co_return cli.usageError(error, command);
    const auto size = optionFromValue<VideoSize>(parser.value(QStringLiteral("size")).remove(QLatin1Char('p')));
    const auto bitrate = optionFromValue<AudioBitrate>(parser.value(QStringLiteral("bitrate")));
    if (parser.isSet(QStringLiteral("size")) && !size)
        co_return cli.usageError(QStringLiteral("unknown video size '%1'").arg(parser.value(QStringLiteral("size"))),
                                 command);
    if (parser.isSet(QStringLiteral("bitrate")) && !bitrate)
        co_return cli.usageError(
            QStringLiteral("unknown audio bitrate '%1'").arg(parser.value(QStringLiteral("bitrate"))), command);
    std::optional<qint64> from;
    std::optional<qint64> to;
    for (const QString &name : {QStringLiteral("from"), QStringLiteral("to")}) {
        if (!parser.isSet(name))
            continue;
        const std::optional<qint64> seconds = readClockTime(parser.value(name));
        if (!seconds)
            co_return cli.usageError(
                QStringLiteral("--%1 takes a time as hh:mm:ss (hours up to %2)").arg(name).arg(kMaxClockHours), command);
        (name == QLatin1String("from") ? from : to) = seconds;
    }
    if (from && to && *from >= *to)
        co_return cli.usageError(QStringLiteral("--from must be earlier than --to"), command);

    if (!cli.startEngine(true))
        co_return 1;
    co_await cli.lookAtTools();
    if (!cli.checkDownloadFolder())
        co_return 1;
    ServiceRegistry &registry = cli.registry();
    DownloadFlow flow(registry);
    if (formats.video)
        flow.setVideoFormat(*formats.video);
    if (formats.audio)
        flow.setAudioFormat(*formats.audio);
    if (size)
        flow.setVideoSize(*size);
    if (bitrate)
        flow.setAudioBitrate(*bitrate);
    // A command means what it says: without --from/--to the whole media.
    flow.setUseStartTime(!from);
    flow.setUseEndTime(!to);
    if (from)
        flow.setStartTime(parser.value(QStringLiteral("from")));
    if (to)
        flow.setEndTime(parser.value(QStringLiteral("to")));

    auto store = registry.get<LibraryStore>();
    auto downloads = registry.get<DownloadManager>();
    ProgressDisplay display(::isatty(STDOUT_FILENO) == 1);
    DownloadWatcher watcher(*store, *downloads, display);
    watcher.setFailureContext(FailureContext::read(*cli.registry().get<StorageService>(), std::nullopt));
    for (const QString &link : links) {
        YdlFile record = flow.intialVideoDetail(link);
        flow.onAddListDownloadItem(record);
        watcher.watch(record.id, link);
        downloads->start(record, flow.config());
    }
    auto all = watcher.waitForAll();
    co_await all;
    co_return watcher.report(cli.out(), cli.err());
}
