// SPDX-License-Identifier: GPL-3.0-or-later
#include "PlaylistCommand.h"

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
#include "services/PlaylistFlow.h"
#include "shell/PlaylistFetcher.h"
#include "startup/CoreStartup.h"
#include "update/ToolLocator.h"
#include "util/LinkUtils.h"

#include <QSet>
#include <unistd.h>

namespace {
// A range longer than this is a typing error, not a wish.
constexpr int kMaxRange = 100000;

QString entryLine(int number, const VideoInfo &entry)
{
    const QString title = entry.title.value_or(QString()).simplified();
    const bool hasLink = entry.url && !entry.url->isEmpty();
    return QStringLiteral("%1  %2  %3")
        .arg(number, 4)
        .arg(title.isEmpty() ? QStringLiteral("(no title)") : title,
             hasLink ? *entry.url : QStringLiteral("(no link: cannot be downloaded)"));
}
} // namespace

std::optional<QList<int>> PlaylistCommand::parseSelection(const QString &text)
{
    QList<int> numbers;
    QSet<int> seen;
    const auto add = [&](int number) {
        if (!seen.contains(number)) {
            seen.insert(number);
            numbers.append(number);
        }
    };
    const QStringList parts = text.split(QLatin1Char(','));
    for (const QString &rawPart : parts) {
        const QString part = rawPart.trimmed();
        bool okFirst = false;
        bool okLast = true;
        const qsizetype dash = part.indexOf(QLatin1Char('-'));
        const int first = (dash < 0 ? part : part.left(dash)).toInt(&okFirst);
        const int last = dash < 0 ? first : part.mid(dash + 1).toInt(&okLast);
        if (!okFirst || !okLast || first < 1 || last < first || last - first > kMaxRange)
            return std::nullopt;
        for (int number = first; number <= last; ++number)
            add(number);
    }
    return numbers;
}

QCoro::Task<int> PlaylistCommand::run(QStringList arguments)
{
    CliContext &cli = context();
    const QString command = QStringLiteral("playlist");
    QCommandLineParser parser;
    parser.setApplicationDescription(QStringLiteral(
        "Lists the entries of a playlist with their numbers; with --select or --all, downloads those entries\n"
        "(one download each, in the order given) into a new folder under Playlist named after the playlist."));
    parser.addPositionalArgument(QStringLiteral("URL"), QStringLiteral("the playlist's http or https link"));
    parser.addHelpOption();
    parser.addOption({QStringLiteral("select"), QStringLiteral("Entries to download, e.g. 1,3,5-9 (in this order)"),
                      QStringLiteral("numbers")});
    parser.addOption({QStringLiteral("all"), QStringLiteral("Download every entry")});
    FormatOptions::addTo(parser);
    parser.addOption({QStringLiteral("no-folder"), QStringLiteral("Do not gather the downloads in a new folder")});
    if (!cli.parse(parser, command, arguments))
        co_return cli.usageError(parser.errorText(), command);
    if (parser.isSet(QStringLiteral("help"))) {
        cli.out() << cli.helpOf(parser, command);
        co_return 0;
    }
    const QStringList positional = parser.positionalArguments();
    if (positional.size() != 1)
        co_return cli.usageError(positional.isEmpty() ? QStringLiteral("no link given")
                                                      : QStringLiteral("give one playlist link"),
                                 command);
    const QString link = positional.first();
    if (!validateUrl(link))
        co_return cli.usageError(QStringLiteral("'%1' is not an http or https link").arg(link), command);
    const bool all = parser.isSet(QStringLiteral("all"));
    const bool select = parser.isSet(QStringLiteral("select"));
    if (all && select)
        co_return cli.usageError(QStringLiteral("--select and --all exclude each other"), command);
    FormatOptions formats;
    if (const QString error = formats.read(parser); !error.isEmpty())
        co_return cli.usageError(error, command);
    std::optional<QList<int>> chosenNumbers;
    if (select) {
        chosenNumbers = parseSelection(parser.value(QStringLiteral("select")));
        if (!chosenNumbers)
            co_return cli.usageError(QStringLiteral("--select takes entry numbers such as 1,3,5-9"), command);
    }
    const bool downloading = all || select;

    if (!cli.startEngine(downloading))
        co_return 1;
    if (downloading && !cli.checkDownloadFolder())
        co_return 1;
    // Listing runs yt-dlp too: it needs the JavaScript runtime as much as a download does.
    co_await cli.lookAtTools();
    ServiceRegistry &registry = cli.registry();
    auto store = registry.get<LibraryStore>();
    DownloadFlow flow(registry);
    if (formats.video)
        flow.setVideoFormat(*formats.video);
    if (formats.audio)
        flow.setAudioFormat(*formats.audio);
    if (formats.noTags)
        flow.setEmbedTags(false);
    PlaylistFlow playlist(*store, flow, CoreStartup::currentToolPaths(*registry.get<ToolLocator>()));

    // Pages of 50 until the playlist ends or what is asked for is at hand.
    const int wanted = chosenNumbers ? *std::max_element(chosenNumbers->cbegin(), chosenNumbers->cend()) : 0;
    QList<VideoInfo> entries;
    try {
        auto first = playlist.fetchPlaylist(link);
        PlaylistPage page = co_await first;
        if (!downloading)
            cli.out() << playlist.playlistTitle() << Qt::endl;
        while (true) {
            for (const VideoInfo &entry : std::as_const(page.entries)) {
                entries.append(entry);
                if (!downloading)
                    cli.out() << entryLine(int(entries.size()), entry) << Qt::endl;
            }
            const bool enough = select && entries.size() >= wanted;
            if (enough || page.entries.isEmpty() || !page.mayHaveMore(PlaylistFetcher::pageSize))
                break;
            auto next = playlist.fetchMore(link, int(entries.size()) + 1);
            page = co_await next;
        }
    } catch (const PlaylistFetchError &error) {
        co_return cli.failure(QStringLiteral("cannot list the playlist: ") + error.detail());
    }
    if (!downloading) {
        if (entries.isEmpty())
            cli.out() << "The playlist has no entries." << Qt::endl;
        co_return 0;
    }

    QList<VideoInfo> selection;
    if (all) {
        selection = entries;
    } else {
        for (int number : std::as_const(*chosenNumbers)) {
            if (number > entries.size())
                co_return cli.failure(QStringLiteral("the playlist has %1 entries; there is no entry %2")
                                          .arg(entries.size())
                                          .arg(number));
            selection.append(entries.at(number - 1));
        }
    }
    for (int index = 0; index < selection.size(); ++index) {
        if (!selection.at(index).url || selection.at(index).url->isEmpty())
            cli.err() << CliContext::program() << ": entry \"" << selection.at(index).title.value_or(QString())
                      << "\" has no link and is skipped" << Qt::endl;
    }

    auto downloads = registry.get<DownloadManager>();
    ProgressDisplay display(::isatty(STDOUT_FILENO) == 1);
    DownloadWatcher watcher(*store, *downloads, display);
    watcher.setFailureContext(FailureContext::read(*cli.registry().get<StorageService>(), std::nullopt));
    QList<qint64> ids;
    try {
        ids = playlist.onSelectedPlaylist(selection, !parser.isSet(QStringLiteral("no-folder")));
    } catch (const std::exception &error) {
        co_return cli.failure(QString::fromUtf8(error.what()));
    }
    if (!ids.isEmpty() && !parser.isSet(QStringLiteral("no-folder"))) {
        if (const auto record = store->getFile(ids.first()); record && !record->parentFolders().isEmpty())
            cli.out() << "Folder " << record->parentFolders().first() << ": " << playlist.playlistTitle() << Qt::endl;
    }
    for (qint64 id : std::as_const(ids))
        watcher.watch(id, store->getFile(id) ? store->getFile(id)->url : QString());
    auto finished = watcher.waitForAll();
    co_await finished;
    co_return watcher.report(cli.out(), cli.err());
}
