#include "DownloadCommand.h"

#include "CliContext.h"
#include "DownloadWatcher.h"
#include "ProgressDisplay.h"
#include "data/LibraryStore.h"
#include "registry/ServiceRegistry.h"
#include "services/DownloadFlow.h"
#include "services/DownloadManager.h"
#include "services/FileService.h"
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
    parser.addOption({QStringLiteral("video"),
                      QStringLiteral("Video container: ") + optionValues<VideoFormat>().join(QLatin1Char('|')),
                      QStringLiteral("format")});
    parser.addOption({QStringLiteral("audio"),
                      QStringLiteral("Audio format: ") + optionValues<AudioFormat>().join(QLatin1Char('|')),
                      QStringLiteral("format")});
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
    if (parser.isSet(QStringLiteral("video")) && parser.isSet(QStringLiteral("audio")))
        co_return cli.usageError(QStringLiteral("--video and --audio exclude each other"), command);

    const auto videoFormat = optionFromValue<VideoFormat>(parser.value(QStringLiteral("video")));
    const auto audioFormat = optionFromValue<AudioFormat>(parser.value(QStringLiteral("audio")));
    const auto size = optionFromValue<VideoSize>(parser.value(QStringLiteral("size")).remove(QLatin1Char('p')));
    const auto bitrate = optionFromValue<AudioBitrate>(parser.value(QStringLiteral("bitrate")));
    if (parser.isSet(QStringLiteral("video")) && !videoFormat)
        co_return cli.usageError(QStringLiteral("unknown video format '%1'").arg(parser.value(QStringLiteral("video"))),
                                 command);
    if (parser.isSet(QStringLiteral("audio")) && !audioFormat)
        co_return cli.usageError(QStringLiteral("unknown audio format '%1'").arg(parser.value(QStringLiteral("audio"))),
                                 command);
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
    ServiceRegistry &registry = cli.registry();
    // Only downloading needs the download folder: say why it cannot be used before anything starts.
    try {
        registry.get<FileService>()->usableBaseDir();
    } catch (const std::exception &error) {
        co_return cli.failure(QString::fromUtf8(error.what()));
    }
    DownloadFlow flow(registry);
    if (videoFormat)
        flow.setVideoFormat(*videoFormat);
    if (audioFormat)
        flow.setAudioFormat(*audioFormat);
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
