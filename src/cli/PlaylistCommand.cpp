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
#include "services/NewPlaylistEntries.h"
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

// Builds one listing row: the number right-aligned in four columns, the title with its whitespace
// runs and line breaks collapsed to single spaces (or "(no title)"), then the link or a note that
// the entry cannot be downloaded. Entry 7 titled " A  B " with link L gives "   7  A B  L".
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

// Splits the text at commas, trims each part and reads it as one number or as "first-last" split
// at its first dash. Numbers keep the order in which they first appear, and `seen` drops repeats,
// so "3,1,5-7,1" gives 3, 1, 5, 6, 7. Any bad part rejects the whole text. Bad parts are an empty
// part, "-5" (empty left half), "5-", "5-6-7" (the right half "6-7" fails), 0, "7-5", or a span
// wider than kMaxRange.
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
        // A part without a dash has no second half to read, so only the first half's flag can fail
        // it.
        bool okLast = true;
        const qsizetype dash = part.indexOf(QLatin1Char('-'));
        const int first = (dash < 0 ? part : part.left(dash)).toInt(&okFirst);
        const int last = dash < 0 ? first : part.mid(dash + 1).toInt(&okLast);
        // first is at least 1 and last is at least first, so last - first cannot overflow.
        // "1-100001" passes with a difference of exactly kMaxRange, and "1-100002" fails. Each
        // part adds at least one number, so a list that is returned is never empty.
        if (!okFirst || !okLast || first < 1 || last < first || last - first > kMaxRange)
            return std::nullopt;
        for (int number = first; number <= last; ++number)
            add(number);
    }
    return numbers;
}

// Every usage error below is found before the engine starts. These are the argument count, the
// link's scheme, --select with --all, the format options, the --select text and --new with
// --no-folder. A rejected command line therefore starts nothing.
QCoro::Task<int> PlaylistCommand::run(QStringList arguments)
{
    CliContext &cli = context();
    const QString command = QStringLiteral("playlist");
    QCommandLineParser parser;
    parser.setApplicationDescription(QStringLiteral(
        "Lists the entries of a playlist with their numbers; with --select or --all, downloads those entries\n"
        "(one download each, in the order given) into the folder under Playlist made for this link (a new one,\n"
        "named after the playlist, the first time). An entry listed twice is downloaded once, and an entry the\n"
        "library holds already (as asked for) joins the folder without a second download.\n"
        "With --new, only the entries the playlist's folder does not hold yet."));
    parser.addPositionalArgument(QStringLiteral("URL"), QStringLiteral("the playlist's http or https link"));
    parser.addHelpOption();
    parser.addOption({QStringLiteral("select"), QStringLiteral("Entries to download, e.g. 1,3,5-9 (in this order)"),
                      QStringLiteral("numbers")});
    parser.addOption({QStringLiteral("all"), QStringLiteral("Download every entry")});
    FormatOptions::addTo(parser);
    parser.addOption({QStringLiteral("no-folder"), QStringLiteral("Do not gather the downloads in a new folder")});
    parser.addOption({QStringLiteral("new"), QStringLiteral("Only the entries not yet in the playlist's folder")});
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
    // Stays empty with --all as well as when only listing. runNew reads an empty value as "every
    // new entry".
    std::optional<QList<int>> chosenNumbers;
    if (select) {
        chosenNumbers = parseSelection(parser.value(QStringLiteral("select")));
        if (!chosenNumbers)
            co_return cli.usageError(QStringLiteral("--select takes entry numbers such as 1,3,5-9"), command);
    }
    // With neither --select nor --all the command only lists. The engine is started according to
    // this, and the download folder is checked only when something will be downloaded.
    const bool downloading = all || select;
    const bool onlyNew = parser.isSet(QStringLiteral("new"));
    if (onlyNew && parser.isSet(QStringLiteral("no-folder")))
        co_return cli.usageError(QStringLiteral("--new compares with the playlist's folder: it cannot go with --no-folder"),
                                 command);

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
    // --new takes its own path: runNew fetches the whole playlist at once instead of paging, since
    // it must compare every entry with the folder.
    if (onlyNew) {
        auto listing = runNew(playlist, link, chosenNumbers, downloading);
        co_return co_await listing;
    }

    // Pages of 50 until the playlist ends or what is asked for is at hand.
    const int wanted = chosenNumbers ? *std::max_element(chosenNumbers->cbegin(), chosenNumbers->cend()) : 0;
    QList<VideoInfo> entries;
    try {
        auto first = playlist.fetchPlaylist(link);
        PlaylistPage page = co_await first;
        // In download mode nothing is printed while paging; the title and rows appear only when
        // listing.
        if (!downloading)
            cli.out() << playlist.playlistTitle() << Qt::endl;
        while (true) {
            for (const VideoInfo &entry : std::as_const(page.entries)) {
                entries.append(entry);
                // The row number is the running count over all pages, so the first entry of the
                // second page is 51.
                if (!downloading)
                    cli.out() << entryLine(int(entries.size()), entry) << Qt::endl;
            }
            const bool enough = select && entries.size() >= wanted;
            // Stops when the highest selected number is covered, when a page comes back empty, or
            // when the page shows the playlist has no more. --all and plain listing always read to
            // the end.
            if (enough || page.entries.isEmpty() || !page.mayHaveMore(PlaylistFetcher::pageSize))
                break;
            // The 1-based position of the next entry wanted, e.g. 51 after 50 entries.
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
            // A number past the end fails the whole command before any download is started. With
            // 30 entries, --select 2,40 reports "the playlist has 30 entries; there is no entry
            // 40".
            if (number > entries.size())
                co_return cli.failure(QStringLiteral("the playlist has %1 entries; there is no entry %2")
                                          .arg(entries.size())
                                          .arg(number));
            selection.append(entries.at(number - 1));
        }
    }
    // Entries without a link are only named on the error stream here. They stay in `selection` and
    // are handed to onSelectedPlaylist like the others.
    for (int index = 0; index < selection.size(); ++index) {
        if (!selection.at(index).url || selection.at(index).url->isEmpty())
            cli.err() << CliContext::program() << ": entry \"" << selection.at(index).title.value_or(QString())
                      << "\" has no link and is skipped" << Qt::endl;
    }

    const bool intoFolder = !parser.isSet(QStringLiteral("no-folder"));
    // Runs only from followDownloads, inside its try, after the watcher is set up. A
    // std::exception thrown while adding the entries becomes a failure there. The folder is named
    // from the library when the store finds it, else by the playlist title.
    const auto start = [&]() -> Started {
        const PlaylistFlow::Added added = playlist.onSelectedPlaylist(selection, intoFolder);
        if (added.folderId) {
            const std::optional<YdlFolder> folder = store->getFolderById(*added.folderId);
            cli.out() << "Folder " << *added.folderId << ": "
                      << (folder ? folder->name : playlist.playlistTitle()) << Qt::endl;
        }
        tellLinked(added.linked);
        // Entries already in the library come back as `linked` and are watched as present, not as
        // new downloads.
        return {added.queued, added.linked};
    };
    auto following = followDownloads(start);
    co_return co_await following;
}

// One line per record id, in the order onSelectedPlaylist or addNewEntries returned them.
void PlaylistCommand::tellLinked(const QList<qint64> &linked)
{
    for (qint64 id : linked)
        context().out() << "Record " << id << " holds an entry already: not downloaded again"
                        << Qt::endl;
}

// Shared by both download paths. It builds the display (redrawn bars only when stdout is a
// terminal) and a watcher that reads failure context for a link from storage. It calls `start`,
// then watches present records as already held and queued ones with their stored link. It waits
// for every download to end, and the watcher's report gives the exit status.
QCoro::Task<int> PlaylistCommand::followDownloads(std::function<Started()> start)
{
    CliContext &cli = context();
    auto store = cli.registry().get<LibraryStore>();
    auto downloads = cli.registry().get<DownloadManager>();
    ProgressDisplay display(::isatty(STDOUT_FILENO) == 1);
    DownloadWatcher watcher(*store, *downloads, display);
    watcher.setFailureContext([storage = cli.registry().get<StorageService>()](const QString &link) {
        return FailureContext::read(*storage, std::nullopt, link);
    });
    Started started;
    try {
        started = start();
    } catch (const std::exception &error) {
        co_return cli.failure(QString::fromUtf8(error.what()));
    }
    for (qint64 id : std::as_const(started.present))
        watcher.watchPresent(id);
    for (qint64 id : std::as_const(started.queued)) {
        // A record the store cannot find is watched with an empty link; the link is passed as both
        // the watcher's label and its link.
        const QString link = store->getFile(id) ? store->getFile(id)->url : QString();
        watcher.watch(id, link, link);
    }
    auto finished = watcher.waitForAll();
    co_await finished;
    co_return watcher.report(cli.out(), cli.err());
}

// Fetches the whole playlist, then compares it with the files of the folder remembered for this
// link. `fresh` holds 0-based indexes into whole.entries. Listing shows them numbered from 1,
// which is the same numbering the paged listing uses. Downloading takes either all of them or the
// chosen numbers, each of which must map to a fresh entry.
QCoro::Task<int> PlaylistCommand::runNew(PlaylistFlow &playlist, QString link, std::optional<QList<int>> chosenNumbers,
                                         bool downloading)
{
    CliContext &cli = context();
    auto store = cli.registry().get<LibraryStore>();
    PlaylistPage whole;
    try {
        auto listing = playlist.fetchWholePlaylist(link);
        whole = co_await listing;
    } catch (const PlaylistFetchError &error) {
        co_return cli.failure(QStringLiteral("cannot list the playlist: ") + error.detail());
    }
    // Read after the listing: what the window added to the folder meanwhile counts.
    const std::optional<YdlFolder> folder = store->folderOfPlaylist(link);
    // Without a folder the entries are compared with an empty file list.
    const QList<qsizetype> fresh = NewPlaylistEntries::positions(
        whole.entries, folder ? store->getAllFileInParentFolder(folder->id) : QList<YdlFile>());
    if (!downloading) {
        cli.out() << whole.title << Qt::endl;
        if (!folder)
            cli.out() << "No folder remembers this playlist yet: every entry is new." << Qt::endl;
        for (qsizetype position : fresh)
            cli.out() << entryLine(int(position + 1), whole.entries.at(position)) << Qt::endl;
        if (fresh.isEmpty())
            cli.out() << "No new entries." << Qt::endl;
        co_return 0;
    }

    QList<VideoInfo> selection;
    // --all with --new: every new entry, in playlist order.
    if (!chosenNumbers) {
        for (qsizetype position : fresh)
            selection.append(whole.entries.at(position));
    } else {
        // Unlike the paged path, here a chosen entry without a link fails the whole command
        // instead of being skipped with a note.
        for (int number : std::as_const(*chosenNumbers)) {
            if (number > whole.entries.size())
                co_return cli.failure(QStringLiteral("the playlist has %1 entries; there is no entry %2")
                                          .arg(whole.entries.size())
                                          .arg(number));
            const VideoInfo &chosen = whole.entries.at(number - 1);
            if (!chosen.url || chosen.url->isEmpty())
                co_return cli.failure(QStringLiteral("entry %1 has no link: it cannot be downloaded").arg(number));
            // An entry that repeats an earlier one is that media: new when the earlier one is.
            const qsizetype first = NewPlaylistEntries::firstOfSameMedia(whole.entries, number - 1);
            if (!fresh.contains(first))
                co_return cli.failure(QStringLiteral("entry %1 is not new: its folder holds it already").arg(number));
            if (first != number - 1)
                cli.out() << "Entry " << number << " is the same as entry " << first + 1 << Qt::endl;
            selection.append(whole.entries.at(first));
        }
    }
    // Only reachable without --select: each chosen number either adds an entry or ends the
    // command.
    if (selection.isEmpty()) {
        cli.out() << "No new entries." << Qt::endl;
        co_return 0;
    }
    const auto start = [&]() -> Started {
        // A new folder is made only here, inside `start`. No folder is created when nothing is new
        // or when a chosen number was refused above.
        const qint64 folderId = folder ? folder->id : playlist.makePlaylistFolder();
        cli.out() << "Folder " << folderId << ": " << (folder ? folder->name : playlist.playlistTitle()) << Qt::endl;
        const PlaylistFlow::Added added = playlist.addNewEntries(folderId, selection);
        tellLinked(added.linked);
        return {added.queued, added.linked};
    };
    auto following = followDownloads(start);
    co_return co_await following;
}
