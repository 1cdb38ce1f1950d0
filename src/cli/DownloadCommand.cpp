// SPDX-License-Identifier: GPL-3.0-or-later
#include "DownloadCommand.h"

#include "BatchFile.h"
#include "CliContext.h"
#include "DownloadWatcher.h"
#include "FormatOptions.h"
#include "ProgressDisplay.h"
#include "SubtitleOptions.h"
#include "data/LibraryStore.h"
#include "data/StorageService.h"
#include "data/SubtitleSettings.h"
#include "registry/ServiceRegistry.h"
#include "services/DownloadFlow.h"
#include "services/DownloadManager.h"
#include "services/FailureContext.h"
#include "services/SponsorBlockSettings.h"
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
        "Without --video or --audio the last used format is kept; the options are saved as the last used.\n"
        "A link whose media the library holds already as asked for (format, part, subtitles, tags), with its\n"
        "file in place, is not downloaded again: the file's path is printed as for a finished download (unless\n"
        "--again). A link given twice, in any spelling that cleans to the same link, is downloaded once; a\n"
        "playlist link is not downloaded (lumora playlist downloads its entries)."));
    parser.addPositionalArgument(QStringLiteral("URL"), QStringLiteral("http or https links"), QStringLiteral("URL..."));
    parser.addOption({QStringLiteral("batch-file"),
                      QStringLiteral("Also download the links in FILE ('-' for standard input): separated by white "
                                     "space, lines starting with '#' left out; other links are skipped"),
                      QStringLiteral("FILE")});
    parser.addOption({QStringLiteral("again"),
                      QStringLiteral("Download even what the library holds already (by default its file's path is "
                                     "printed instead)")});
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
    SubtitleOptions::addTo(parser);
    parser.addOption({QStringLiteral("sponsorblock"),
                      QStringLiteral("What to do with the SponsorBlock segments of YouTube videos, instead of the "
                                     "Setting page's choice (mark them as chapters, or remove them): off|mark|remove"),
                      QStringLiteral("mode")});
    parser.addOption({QStringLiteral("sponsorblock-categories"),
                      QStringLiteral("The SponsorBlock categories to act on, separated by commas: ") +
                          SponsorBlockChoice::allCategories().join(QLatin1Char('|')) + QStringLiteral("|all"),
                      QStringLiteral("list")});
    if (!cli.parse(parser, command, arguments))
        co_return cli.usageError(parser.errorText(), command);
    if (parser.isSet(QStringLiteral("help"))) {
        cli.out() << cli.helpOf(parser, command);
        co_return 0;
    }
    // Every positional link must be http or https; a single bad one stops the whole command before
    // anything is read from the batch file or queued.
    QStringList links = parser.positionalArguments();
    for (const QString &link : std::as_const(links))
        if (!validateUrl(link))
            co_return cli.usageError(QStringLiteral("'%1' is not an http or https link").arg(link), command);
    // Batch-file links are appended after the positional ones. Unlike a bad positional link, a
    // batch entry that is not an http or https link is only reported as skipped, and the run goes
    // on.
    if (parser.isSet(QStringLiteral("batch-file"))) {
        const BatchFile file = BatchFile::read(parser.value(QStringLiteral("batch-file")));
        if (!file.error().isEmpty())
            co_return cli.usageError(file.error(), command);
        for (const QString &skipped : file.batch().skipped)
            cli.err() << CliContext::program() << ": skipped, not an http or https link: " << skipped << Qt::endl;
        links += file.batch().links;
    }
    // This fails only when neither the arguments nor the batch file gave a link, for example a
    // batch file holding nothing but '#' lines and no URL on the command line.
    if (links.isEmpty())
        co_return cli.usageError(QStringLiteral("no link given"), command);
    const bool again = parser.isSet(QStringLiteral("again"));
    FormatOptions formats;
    if (const QString error = formats.read(parser); !error.isEmpty())
        co_return cli.usageError(error, command);
    // Every 'p' is removed from the value, so "--size 720p" and "--size 720" read the same.
    const auto size = optionFromValue<VideoSize>(parser.value(QStringLiteral("size")).remove(QLatin1Char('p')));
    const auto bitrate = optionFromValue<AudioBitrate>(parser.value(QStringLiteral("bitrate")));
    // isSet tells a missing option from a wrong one: only an option that was given and matched no
    // value is an error.
    if (parser.isSet(QStringLiteral("size")) && !size)
        co_return cli.usageError(QStringLiteral("unknown video size '%1'").arg(parser.value(QStringLiteral("size"))),
                                 command);
    if (parser.isSet(QStringLiteral("bitrate")) && !bitrate)
        co_return cli.usageError(
            QStringLiteral("unknown audio bitrate '%1'").arg(parser.value(QStringLiteral("bitrate"))), command);
    std::optional<qint64> from;
    std::optional<qint64> to;
    // Both times go through readClockTime, and the loop writes the result into from or to
    // according to the option's name.
    for (const QString &name : {QStringLiteral("from"), QStringLiteral("to")}) {
        if (!parser.isSet(name))
            continue;
        const std::optional<qint64> seconds = readClockTime(parser.value(name));
        if (!seconds)
            co_return cli.usageError(
                QStringLiteral("--%1 takes a time as hh:mm:ss (hours up to %2)").arg(name).arg(kMaxClockHours), command);
        (name == QLatin1String("from") ? from : to) = seconds;
    }
    // The start must be strictly earlier than the end, so "--from 00:10:00 --to 00:10:00" is
    // refused.
    if (from && to && *from >= *to)
        co_return cli.usageError(QStringLiteral("--from must be earlier than --to"), command);
    const QString sponsorBlockName = QStringLiteral("sponsorblock");
    const QString categoriesName = QStringLiteral("sponsorblock-categories");
    // The option's value is read even when it is unset; the isSet check below is what keeps a
    // missing option from counting as an error.
    const auto sponsorBlockMode = SponsorBlockChoice::modeFromValue(parser.value(sponsorBlockName));
    if (parser.isSet(sponsorBlockName) && !sponsorBlockMode)
        co_return cli.usageError(QStringLiteral("--sponsorblock takes off, mark or remove"), command);
    // Categories are read only when the option is given. An empty or unreadable list is then an
    // error, so the command never acts on no categories at all.
    const auto categories = parser.isSet(categoriesName)
                                ? SponsorBlockChoice::categoriesFromText(parser.value(categoriesName))
                                : std::nullopt;
    if (parser.isSet(categoriesName) && (!categories || categories->isEmpty()))
        co_return cli.usageError(QStringLiteral("--sponsorblock-categories takes some of %1, or all")
                                     .arg(SponsorBlockChoice::allCategories().join(QLatin1Char(','))),
                                 command);

    // A wrong --subs is told before anything starts; whether the flags have subtitles to act on
    // depends on the settings, read once the engine runs.
    QString subtitleError;
    // The returned choice is thrown away. This call only catches a malformed --subs, using a fixed
    // choice instead of the settings, which cannot be read yet.
    SubtitleOptions::read(parser, SubtitleChoice{.languages = SubtitleChoice::Languages::own}, subtitleError);
    if (!subtitleError.isEmpty())
        co_return cli.usageError(subtitleError, command);

    // startEngine and checkDownloadFolder can each end the command with status 1. The flow is
    // built only after them, because it takes its services from the registry.
    if (!cli.startEngine(true))
        co_return 1;
    co_await cli.lookAtTools();
    if (!cli.checkDownloadFolder())
        co_return 1;
    ServiceRegistry &registry = cli.registry();
    DownloadFlow flow(registry);
    // Each setter is called only for what the command line gave. Anything left out keeps the
    // flow's own value, which is the last used format according to the help text.
    if (formats.video)
        flow.setVideoFormat(*formats.video);
    if (formats.audio)
        flow.setAudioFormat(*formats.audio);
    if (formats.noTags)
        flow.setEmbedTags(false);
    if (size)
        flow.setVideoSize(*size);
    if (bitrate)
        flow.setAudioBitrate(*bitrate);
    // A command means what it says: without --from/--to the whole media.
    flow.setUseStartTime(!from);
    flow.setUseEndTime(!to);
    // The hh:mm:ss text itself is passed on, not the parsed seconds; it was already checked above.
    if (from)
        flow.setStartTime(parser.value(QStringLiteral("from")));
    if (to)
        flow.setEndTime(parser.value(QStringLiteral("to")));
    // --subs is read a second time, now against the saved settings, and the error is checked
    // again: whether the flags have subtitles to act on depends on those settings.
    const SubtitleChoice settingsSubtitles = SubtitleSettings::load(*registry.get<StorageService>());
    // When no choice is returned, the flow keeps its own subtitle setting.
    if (const auto subtitles = SubtitleOptions::read(parser, settingsSubtitles, subtitleError))
        flow.setSubtitles(*subtitles);
    if (!subtitleError.isEmpty())
        co_return cli.usageError(subtitleError, command);

    // Either SponsorBlock option starts from the saved choice and overrides only what was given.
    // For example, --sponsorblock-categories alone keeps the saved mode and replaces only the
    // category list.
    if (sponsorBlockMode || categories) {
        SponsorBlockChoice sponsorBlock = SponsorBlockSettings(*registry.get<StorageService>()).choice();
        sponsorBlock.mode = sponsorBlockMode.value_or(sponsorBlock.mode);
        if (categories)
            sponsorBlock.categories = *categories;
        flow.setSponsorBlock(sponsorBlock);
    }

    auto store = registry.get<LibraryStore>();
    auto downloads = registry.get<DownloadManager>();
    // isatty returns 1 only when standard output is a terminal, so output piped to a file or
    // another program gets a non-terminal display.
    ProgressDisplay display(::isatty(STDOUT_FILENO) == 1);
    DownloadWatcher watcher(*store, *downloads, display);
    // The watcher calls this only when it reports a failure, so the context is read from storage
    // at that moment, once per failed link.
    watcher.setFailureContext([storage = registry.get<StorageService>()](const QString &link) {
        return FailureContext::read(*storage, std::nullopt, link);
    });
    // All in one write, in the order given; what the library holds already is shown by its path.
    const DownloadFlow::BatchResult batch = flow.queueBatch(links, again);
    // Playlist links are only reported on standard error; the last line makes the exit status at
    // least 1 for them.
    for (const QString &playlist : batch.playlists)
        cli.err() << CliContext::program() << ": not downloaded, a playlist: " << playlist
                  << " (its entries: lumora playlist URL --all)" << Qt::endl;
    // Records found already present are watched only so that report prints their paths.
    for (qint64 present : batch.present)
        watcher.watchPresent(present);
    for (qint64 id : batch.queued) {
        // If the record is already gone, the default YdlFile gives an empty url. watch stores no
        // retry link for an empty link.
        const QString link = store->getFile(id).value_or(YdlFile()).url;
        watcher.watch(id, link, link);
    }
    // The wait goes id by id and ends only after the last watched download ends.
    auto all = watcher.waitForAll();
    co_await all;
    const int status = watcher.report(cli.out(), cli.err());
    // For example, if every download succeeds (status 0) but one link was a playlist, the command
    // returns 1.
    co_return batch.playlists.isEmpty() ? status : std::max(status, 1);
}
