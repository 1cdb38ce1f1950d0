#include "Cli.h"

#include "ProgressDisplay.h"
#include "ToolsCommand.h"
#include "data/LibraryStore.h"
#include "registry/ServiceRegistry.h"
#include "services/DownloadFlow.h"
#include "services/FileService.h"
#include "services/FolderContent.h"
#include "services/ResumeDownload.h"
#include "shell/ShellRunner.h"
#include "startup/AppPaths.h"
#include "startup/CoreStartup.h"
#include "util/LinkUtils.h"
#include "util/TextUtils.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QDir>
#include <QRegularExpression>
#include <cstdio>
#include <nlohmann/json.hpp>
#include <unistd.h>
#include <vector>

namespace {
const QString kProgram = QStringLiteral("lumora");

QString generalUsage()
{
    return QStringLiteral(
        "Usage: lumora <command> [options]\n"
        "\n"
        "Commands:\n"
        "  download URL...   download links into the library (three at a time)\n"
        "  list              list the records of a library folder\n"
        "  resume ID         resume a paused or failed download\n"
        "  remove ID         remove a record and its files\n"
        "  folders           show the library's folders and where things are kept\n"
        "  tools check       show yt-dlp, Deno and ffmpeg and whether updates are due\n"
        "  tools update      fetch, verify and install the updates that are due\n"
        "  tools rollback    go back to the yt-dlp an update replaced\n"
        "\n"
        "Run 'lumora <command> --help' for the options of a command.\n"
        "Global options: -v/--verbose prints the engine's debug lines, --version.\n");
}

QString statusName(qint64 status)
{
    try {
        return toString(downloadStatusFromValue(status)).section(QLatin1Char('.'), 1);
    } catch (const std::invalid_argument &) {
        return QStringLiteral("unknown");
    }
}

bool isClockText(const QString &text)
{
    static const QRegularExpression clock(QStringLiteral("^\\d{2,}:[0-5]\\d:[0-5]\\d$"));
    return clock.match(text).hasMatch();
}

// Parses `arguments` (the command's own, without the program and command names).
QString helpOf(const QCommandLineParser &parser, const QString &command)
{
    return parser.helpText().replace(QCoreApplication::arguments().constFirst(), kProgram + QLatin1Char(' ') + command);
}

bool parseCommand(QCommandLineParser &parser, const QString &command, const QStringList &arguments)
{
    parser.setSingleDashWordOptionMode(QCommandLineParser::ParseAsLongOptions);
    return parser.parse(QStringList{kProgram + QLatin1Char(' ') + command} + arguments);
}
} // namespace

Cli::Cli() : m_out(stdout), m_err(stderr) {}

Cli::~Cli() = default;

int Cli::usageError(const QString &message, const QString &command)
{
    m_err << kProgram << ": " << message << Qt::endl;
    m_err << (command.isEmpty() ? QStringLiteral("Run 'lumora --help' for the commands.")
                                : QStringLiteral("Run 'lumora %1 --help' for its options.").arg(command))
          << Qt::endl;
    return 2;
}

bool Cli::startEngine()
{
    m_registry = std::make_unique<ServiceRegistry>();
    try {
        if (!AppPaths::isInitialized())
            AppPaths::initResourcePath();
        CoreStartup::start(*m_registry);
        return true;
    } catch (const std::exception &error) {
        m_err << kProgram << ": " << QString::fromUtf8(error.what()) << Qt::endl;
        return false;
    }
}

QCoro::Task<int> Cli::run(QStringList arguments)
{
    arguments.removeFirst();
    arguments.removeAll(QStringLiteral("-v"));
    arguments.removeAll(QStringLiteral("--verbose"));
    if (arguments.isEmpty())
        co_return usageError(QStringLiteral("no command given"));
    const QString command = arguments.takeFirst();
    if (command == QLatin1String("--help") || command == QLatin1String("-h") || command == QLatin1String("help")) {
        m_out << generalUsage();
        co_return 0;
    }
    if (command == QLatin1String("--version")) {
        m_out << kProgram << ' ' << QStringLiteral(LUMORA_VERSION) << Qt::endl;
        co_return 0;
    }
    if (command == QLatin1String("download"))
        co_return co_await download(arguments);
    if (command == QLatin1String("list"))
        co_return list(arguments);
    if (command == QLatin1String("resume"))
        co_return co_await resume(arguments);
    if (command == QLatin1String("remove"))
        co_return remove(arguments);
    if (command == QLatin1String("folders"))
        co_return folders(arguments);
    if (command == QLatin1String("tools"))
        co_return co_await tools(arguments);
    co_return usageError(QStringLiteral("unknown command '%1'").arg(command));
}

void Cli::watchRunner(qint64 id, ProgressDisplay &display)
{
    const QString tag = QString::number(id);
    if (!m_registry->contains<ShellRunner>(tag))
        return;
    auto runner = m_registry->get<ShellRunner>(tag);
    QObject::connect(runner.get(), &ShellRunner::progress, runner.get(),
                     [&display, id](double percent) { display.setProgress(id, percent); });
}

int Cli::reportOutcome(const QList<qint64> &ids, const QMap<qint64, QString> &rejected)
{
    auto store = m_registry->get<LibraryStore>();
    int failures = 0;
    for (qint64 id : ids) {
        const std::optional<YdlFile> record = store->getFile(id);
        if (record && record->status == valueOf(DownloadStatus::successful)) {
            m_out << record->path << Qt::endl;
            continue;
        }
        ++failures;
        QString error;
        if (!record)
            error = rejected.value(id, QStringLiteral("the record was removed"));
        else if (record->status == valueOf(DownloadStatus::paused))
            error = QStringLiteral("paused");
        else
            error = record->error.isEmpty() ? statusName(record->status) : record->error;
        m_err << kProgram << ": download " << id << " failed: " << error << Qt::endl;
    }
    return failures == 0 ? 0 : 1;
}

QCoro::Task<int> Cli::download(const QStringList &arguments)
{
    const QString command = QStringLiteral("download");
    QCommandLineParser parser;
    parser.setApplicationDescription(QStringLiteral(
        "Downloads each link into the library (folders All, Download, and Video or Audio), three at a time.\n"
        "Without --video or --audio the last used format is kept; the options are saved as the last used."));
    parser.addPositionalArgument(QStringLiteral("URL"), QStringLiteral("http or https links"), QStringLiteral("URL..."));
    parser.addHelpOption();
    parser.addOption({QStringLiteral("video"), QStringLiteral("Video container: ") + optionValues<VideoFormat>().join(QLatin1Char('|')),
                      QStringLiteral("format")});
    parser.addOption({QStringLiteral("audio"), QStringLiteral("Audio format: ") + optionValues<AudioFormat>().join(QLatin1Char('|')),
                      QStringLiteral("format")});
    parser.addOption({QStringLiteral("size"), QStringLiteral("Video height: ") + optionValues<VideoSize>().join(QLatin1Char('|')),
                      QStringLiteral("height")});
    parser.addOption({QStringLiteral("bitrate"),
                      QStringLiteral("Audio quality: ") + optionValues<AudioBitrate>().join(QLatin1Char('|')),
                      QStringLiteral("rate")});
    parser.addOption({QStringLiteral("from"), QStringLiteral("Start of the part to keep (hh:mm:ss)"), QStringLiteral("time")});
    parser.addOption({QStringLiteral("to"), QStringLiteral("End of the part to keep (hh:mm:ss)"), QStringLiteral("time")});
    if (!parseCommand(parser, command, arguments))
        co_return usageError(parser.errorText(), command);
    if (parser.isSet(QStringLiteral("help"))) {
        m_out << helpOf(parser, command);
        co_return 0;
    }
    const QStringList links = parser.positionalArguments();
    if (links.isEmpty())
        co_return usageError(QStringLiteral("no link given"), command);
    for (const QString &link : links)
        if (!validateUrl(link))
            co_return usageError(QStringLiteral("'%1' is not an http or https link").arg(link), command);
    if (parser.isSet(QStringLiteral("video")) && parser.isSet(QStringLiteral("audio")))
        co_return usageError(QStringLiteral("--video and --audio exclude each other"), command);

    const auto videoFormat = optionFromValue<VideoFormat>(parser.value(QStringLiteral("video")));
    const auto audioFormat = optionFromValue<AudioFormat>(parser.value(QStringLiteral("audio")));
    const auto size = optionFromValue<VideoSize>(parser.value(QStringLiteral("size")).remove(QLatin1Char('p')));
    const auto bitrate = optionFromValue<AudioBitrate>(parser.value(QStringLiteral("bitrate")));
    if (parser.isSet(QStringLiteral("video")) && !videoFormat)
        co_return usageError(QStringLiteral("unknown video format '%1'").arg(parser.value(QStringLiteral("video"))), command);
    if (parser.isSet(QStringLiteral("audio")) && !audioFormat)
        co_return usageError(QStringLiteral("unknown audio format '%1'").arg(parser.value(QStringLiteral("audio"))), command);
    if (parser.isSet(QStringLiteral("size")) && !size)
        co_return usageError(QStringLiteral("unknown video size '%1'").arg(parser.value(QStringLiteral("size"))), command);
    if (parser.isSet(QStringLiteral("bitrate")) && !bitrate)
        co_return usageError(QStringLiteral("unknown audio bitrate '%1'").arg(parser.value(QStringLiteral("bitrate"))), command);
    for (const QString &name : {QStringLiteral("from"), QStringLiteral("to")})
        if (parser.isSet(name) && !isClockText(parser.value(name)))
            co_return usageError(QStringLiteral("--%1 takes a time as hh:mm:ss").arg(name), command);

    if (!startEngine())
        co_return 1;
    DownloadFlow flow(*m_registry);
    if (videoFormat)
        flow.setVideoFormat(*videoFormat);
    if (audioFormat)
        flow.setAudioFormat(*audioFormat);
    if (size)
        flow.setVideoSize(*size);
    if (bitrate)
        flow.setAudioBitrate(*bitrate);
    // A command means what it says: without --from/--to the whole media.
    flow.setUseStartTime(!parser.isSet(QStringLiteral("from")));
    flow.setUseEndTime(!parser.isSet(QStringLiteral("to")));
    if (parser.isSet(QStringLiteral("from")))
        flow.setStartTime(parser.value(QStringLiteral("from")));
    if (parser.isSet(QStringLiteral("to")))
        flow.setEndTime(parser.value(QStringLiteral("to")));

    ProgressDisplay display(::isatty(STDOUT_FILENO) == 1);
    QMap<qint64, QString> rejected;
    QObject::connect(&flow, &DownloadFlow::downloadRejected, &flow,
                     [&rejected](qint64 id, const QString &error) { rejected.insert(id, error); });
    QObject::connect(&flow, &DownloadFlow::fileUpdated, &flow, [&display](const YdlFile &file) {
        display.setLabel(file.id, file.title.isEmpty() ? file.summary().title : file.title);
        display.setStatus(file.id, statusName(file.status));
    });

    QList<qint64> ids;
    std::vector<QCoro::Task<void>> runs;
    for (const QString &link : links) {
        YdlFile record = flow.intialVideoDetail(link);
        flow.onAddListDownloadItem(record);
        ids.append(record.id);
        display.add(record.id, link);
        runs.push_back(flow.dowloadVideo(record));
        watchRunner(record.id, display);
    }
    for (auto &run : runs)
        co_await run;
    display.finish();
    co_return reportOutcome(ids, rejected);
}

int Cli::list(const QStringList &arguments)
{
    const QString command = QStringLiteral("list");
    QCommandLineParser parser;
    parser.setApplicationDescription(QStringLiteral("Lists the records of a library folder, newest first "
                                                    "(default: Download, which holds every record)."));
    parser.addHelpOption();
    parser.addOption({QStringLiteral("folder"), QStringLiteral("Folder id (see 'lumora folders')"), QStringLiteral("id"),
                      QString::number(RootFolderId::download)});
    parser.addOption({QStringLiteral("json"), QStringLiteral("Print a JSON array")});
    if (!parseCommand(parser, command, arguments))
        return usageError(parser.errorText(), command);
    if (parser.isSet(QStringLiteral("help"))) {
        m_out << helpOf(parser, command);
        return 0;
    }
    if (!parser.positionalArguments().isEmpty())
        return usageError(QStringLiteral("unexpected argument '%1'").arg(parser.positionalArguments().first()), command);
    bool ok = false;
    const qint64 folderId = parser.value(QStringLiteral("folder")).toLongLong(&ok);
    if (!ok || folderId <= 0)
        return usageError(QStringLiteral("--folder takes a folder id"), command);
    if (!startEngine())
        return 1;
    auto store = m_registry->get<LibraryStore>();
    if (!store->getFolderById(folderId)) {
        m_err << kProgram << ": there is no folder " << folderId << Qt::endl;
        return 1;
    }
    const FolderContent content = FolderContent::read(*store, folderId);
    if (parser.isSet(QStringLiteral("json"))) {
        nlohmann::ordered_json rows = nlohmann::ordered_json::array();
        for (const YdlFile &file : content.files) {
            rows.push_back({{"id", file.id},
                            {"title", (file.title.isEmpty() ? file.summary().title : file.title).toStdString()},
                            {"status", statusName(file.status).toStdString()},
                            {"percentDownloaded", file.percentDownloaded},
                            {"format", file.format.toStdString()},
                            {"videoQuality", file.videoQuality.toStdString()},
                            {"duration", file.duration},
                            {"url", file.url.toStdString()},
                            {"path", file.path.toStdString()},
                            {"error", file.error.toStdString()},
                            {"updatedAt", file.updatedAt.toStdString()}});
        }
        m_out << QString::fromStdString(rows.dump(2)) << Qt::endl;
        return 0;
    }
    for (const YdlFile &file : content.files) {
        const QString title = file.title.isEmpty() ? file.summary().title : file.title;
        m_out << QStringLiteral("%1  %2 %3%  %4  %5")
                     .arg(file.id, 5)
                     .arg(statusName(file.status).leftJustified(11))
                     .arg(file.percentDownloaded, 5, 'f', 1)
                     .arg(file.format.leftJustified(4), title.isEmpty() ? file.url : title)
              << Qt::endl;
    }
    for (const YdlFolder &folder : content.folders)
        m_out << QStringLiteral("%1  folder       %2").arg(folder.id, 5).arg(folder.name) << Qt::endl;
    return 0;
}

QCoro::Task<int> Cli::resume(const QStringList &arguments)
{
    const QString command = QStringLiteral("resume");
    QCommandLineParser parser;
    parser.setApplicationDescription(QStringLiteral("Resumes a paused or failed download."));
    parser.addPositionalArgument(QStringLiteral("ID"), QStringLiteral("record id (see 'lumora list')"));
    parser.addHelpOption();
    if (!parseCommand(parser, command, arguments))
        co_return usageError(parser.errorText(), command);
    if (parser.isSet(QStringLiteral("help"))) {
        m_out << helpOf(parser, command);
        co_return 0;
    }
    bool ok = false;
    const qint64 id = parser.positionalArguments().value(0).toLongLong(&ok);
    if (parser.positionalArguments().size() != 1 || !ok || id <= 0)
        co_return usageError(QStringLiteral("give one record id"), command);
    if (!startEngine())
        co_return 1;
    auto store = m_registry->get<LibraryStore>();
    const std::optional<YdlFile> record = store->getFile(id);
    if (!record) {
        m_err << kProgram << ": there is no record " << id << Qt::endl;
        co_return 1;
    }
    if (record->status != valueOf(DownloadStatus::paused) && record->status != valueOf(DownloadStatus::failed)) {
        m_err << kProgram << ": record " << id << " is " << statusName(record->status)
              << "; only paused or failed downloads resume" << Qt::endl;
        co_return 1;
    }
    DownloadFlow flow(*m_registry);
    ProgressDisplay display(::isatty(STDOUT_FILENO) == 1);
    display.add(id, record->title.isEmpty() ? record->url : record->title);
    QObject::connect(&flow, &DownloadFlow::fileUpdated, &flow, [&display](const YdlFile &file) {
        display.setLabel(file.id, file.title.isEmpty() ? file.summary().title : file.title);
        display.setStatus(file.id, statusName(file.status));
    });
    QMap<qint64, QString> rejected;
    auto run = handleResume(*m_registry, *record, [&flow](YdlFile file) { flow.onUpdateFile(file); });
    watchRunner(id, display);
    co_await run;
    display.finish();
    if (!store->getFile(id))
        rejected.insert(id, QStringLiteral("the link could not be resolved; the record was removed"));
    co_return reportOutcome({id}, rejected);
}

int Cli::remove(const QStringList &arguments)
{
    const QString command = QStringLiteral("remove");
    QCommandLineParser parser;
    parser.setApplicationDescription(
        QStringLiteral("Removes a record from the library with its downloaded file (or its unfinished work)."));
    parser.addPositionalArgument(QStringLiteral("ID"), QStringLiteral("record id (see 'lumora list')"));
    parser.addHelpOption();
    if (!parseCommand(parser, command, arguments))
        return usageError(parser.errorText(), command);
    if (parser.isSet(QStringLiteral("help"))) {
        m_out << helpOf(parser, command);
        return 0;
    }
    bool ok = false;
    const qint64 id = parser.positionalArguments().value(0).toLongLong(&ok);
    if (parser.positionalArguments().size() != 1 || !ok || id <= 0)
        return usageError(QStringLiteral("give one record id"), command);
    if (!startEngine())
        return 1;
    auto store = m_registry->get<LibraryStore>();
    auto files = m_registry->get<FileService>();
    const std::optional<YdlFile> record = store->getFile(id);
    if (!record) {
        m_err << kProgram << ": there is no record " << id << Qt::endl;
        return 1;
    }
    try {
        if (record->status != valueOf(DownloadStatus::successful))
            QDir(files->baseDir() + QLatin1Char('/') + QString::number(id)).removeRecursively();
        store->deleteFile(id);
        if (!record->path.isEmpty())
            files->deleteFile(record->path);
    } catch (const std::exception &error) {
        m_err << kProgram << ": " << QString::fromUtf8(error.what()) << Qt::endl;
        return 1;
    }
    m_out << "Removed " << id << Qt::endl;
    return 0;
}

int Cli::folders(const QStringList &arguments)
{
    if (!arguments.isEmpty() && arguments.first() != QLatin1String("--help"))
        return usageError(QStringLiteral("'folders' takes no arguments"), QStringLiteral("folders"));
    if (!arguments.isEmpty()) {
        m_out << "Usage: lumora folders\nShows the library's folders and where the library, the downloads and the "
                 "tools are.\n";
        return 0;
    }
    if (!startEngine())
        return 1;
    auto store = m_registry->get<LibraryStore>();
    auto files = m_registry->get<FileService>();
    m_out << "Library:         " << store->databasePath() << Qt::endl;
    m_out << "Download folder: " << files->baseDir() << Qt::endl;
    m_out << "yt-dlp:          " << files->ytDlpPath() << Qt::endl;
    m_out << "ffmpeg:          " << files->ffmpegPath() << Qt::endl << Qt::endl;
    for (const YdlFolder &folder : store->getAllFolders())
        m_out << QStringLiteral("%1  %2  %3 files")
                     .arg(folder.id, 4)
                     .arg(getNameL10n(folder.name).leftJustified(14))
                     .arg(store->numberOfItemsInFolder(folder.id))
              << Qt::endl;
    return 0;
}

QCoro::Task<int> Cli::tools(const QStringList &arguments)
{
    ToolsCommand command(m_out, m_err, [this]() -> ServiceRegistry * { return startEngine() ? m_registry.get() : nullptr; });
    co_return co_await command.run(arguments);
}
