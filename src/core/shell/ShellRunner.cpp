// SPDX-License-Identifier: GPL-3.0-or-later
#include "shell/ShellRunner.h"

#include "data/LibraryCopies.h"
#include "data/LibraryStore.h"
#include "model/DownloadNotice.h"
#include "model/VideoInfo.h"
#include "shell/ChapterCut.h"
#include "shell/CommandLine.h"
#include "shell/DownloadCommands.h"
#include "shell/FailureClassifier.h"
#include "shell/MediaCheck.h"
#include "shell/OutputNaming.h"
#include "shell/PrivateCookieJar.h"
#include "shell/ProcessRunner.h"
#include "shell/RemovedSegments.h"
#include "shell/SponsorBlockArguments.h"
#include "shell/SubtitleArguments.h"
#include "shell/SubtitleFiles.h"
#include "shell/ToolPin.h"
#include "shell/WorkFolder.h"
#include "shell/YtDlpOutput.h"
#include "util/CookieText.h"
#include "util/Detached.h"
#include "util/ErrorLog.h"
#include "util/LogCategories.h"

#include <QDebug>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QScopeGuard>
#include <cmath>
#include <nlohmann/json.hpp>

namespace {
class PreparationError : public std::runtime_error
{
public:
    using std::runtime_error::runtime_error;
};

// yt-dlp writes the cookies it sent into the metadata; they stay in the cookies' own file,
// out of the library and the work folder. The media step gets the cookies again itself.
QByteArray keepCookiesOut(const QString &infoFile, const QByteArray &metadata)
{
    const QByteArray clean = CookieText::metadataWithoutCookies(metadata);
    if (clean != metadata) {
        QSaveFile file(infoFile);
        if (!file.open(QIODevice::WriteOnly) || file.write(clean) != clean.size() || !file.commit())
            throw PreparationError(QStringLiteral("Cannot write %1: %2").arg(infoFile, file.errorString()).toStdString());
    }
    return clean;
}

// yt-dlp lists a feed or a channel page as a playlist even with --no-playlist; such metadata
// is no one media, and downloading it would give one file named after the playlist.
bool isPlaylistInfo(const QByteArray &metadata)
{
    const nlohmann::json object = nlohmann::json::parse(metadata.constData(), metadata.constData() + metadata.size(),
                                                        nullptr, false);
    if (!object.is_object())
        return false;
    const auto type = object.find("_type");
    return type != object.end() && type->is_string() &&
           (type->get<std::string>() == "playlist" || type->get<std::string>() == "multi_video");
}

// A new link that failed for one of these reasons is a good link: its record stays, failed,
// with the action that fixes it on its row (sign in, wait, update yt-dlp, try again). Only a
// link yt-dlp cannot read as media (unsupported, removed, refused for other reasons) goes.
bool keepsNewRecord(FailureKind kind)
{
    switch (kind) {
    case FailureKind::network:
    case FailureKind::diskFull:
    case FailureKind::signInNeeded:
    case FailureKind::rateLimited:
    case FailureKind::outOfDate:
    case FailureKind::noJsRuntime:
    case FailureKind::notStarted:
        return true;
    default:
        return false;
    }
}

void requireTool(const QString &name, const QString &path)
{
    const QFileInfo info(path);
    if (path.isEmpty() || !info.isFile())
        throw PreparationError(QStringLiteral("%1 is missing: it is neither at %2 nor installed on this system")
                                   .arg(name, path.isEmpty() ? QStringLiteral("its own folder") : path)
                                   .toStdString());
    if (!info.isExecutable()) {
        // The application's own copies get their execute bit here.
        QFile::setPermissions(path, QFile::permissions(path) | QFileDevice::ExeOwner | QFileDevice::ExeUser);
        if (!QFileInfo(path).isExecutable())
            throw PreparationError(QStringLiteral("%1 at %2 cannot be run").arg(name, path).toStdString());
    }
}
} // namespace

ShellRunner::ShellRunner(LibraryStore &store, DownloadJob job, Kind kind)
    : m_store(store), m_job(std::move(job)), m_kind(kind)
{
    connect(&m_lines, &LineChannel::line, this, &ShellRunner::handleLine);
}

ShellRunner::~ShellRunner() = default;

std::optional<YdlFile> ShellRunner::item() const
{
    return m_store.getFile(m_job.id);
}

bool ShellRunner::write(const YdlFile::Changes &changes)
{
    // A record removed while its run goes on is never written back.
    std::optional<YdlFile> record = m_store.getFile(m_job.id);
    if (!record)
        return false;
    record->copyWith(changes);
    return m_store.updateFile(*record);
}

QCoro::Task<void> ShellRunner::logError(QString message)
{
    try {
        co_await logToErrorFile(message);
    } catch (const std::exception &error) {
        qWarning() << "Cannot write the error log:" << error.what();
    }
}

void ShellRunner::close()
{
    if (m_stop == Stop::none)
        m_stop = Stop::closed;
    if (m_shell)
        m_shell->kill();
}

void ShellRunner::pause()
{
    m_stop = Stop::paused;
    // Paused like any other download: the record stays, even when its link was never resolved.
    m_kind = Kind::storedDownload;
    if (m_shell)
        m_shell->kill();
    write({.status = valueOf(DownloadStatus::paused)});
}

void ShellRunner::endRun(bool keepWorkFolder)
{
    if (m_shell)
        m_shell->kill();
    m_shell.reset();
    m_downloading = false;
    if (!keepWorkFolder)
        WorkFolder::remove(m_job.workFolder, m_job.id);
}

void ShellRunner::prepare()
{
    // The link goes to yt-dlp as an argument: only web links, never anything that could
    // read as one of its options.
    const QString scheme = m_job.url.section(QLatin1Char(':'), 0, 0).toLower();
    if (scheme != QLatin1String("http") && scheme != QLatin1String("https"))
        throw PreparationError(QString(QStringLiteral("Not an http or https link: ") + m_job.url).toStdString());
    requireTool(QStringLiteral("yt-dlp"), m_job.tools.ytDlp);
    requireTool(QStringLiteral("ffmpeg"), m_job.tools.ffmpeg);
    const bool existed = QFileInfo(m_job.workFolder).isDir();
    WorkFolder::create(m_job.workFolder);
    if (!existed)
        qCDebug(lcEngine).noquote() << QStringLiteral("Work folder of download %1 made: %2").arg(m_job.id).arg(m_job.workFolder);
}

void ShellRunner::handleLine(const QString &line)
{
    qCDebug(lcEngine).noquote() << QStringLiteral("Download event: ") + line;
    if (m_stop != Stop::none)
        return;
    if (const std::optional<double> percent = YtDlpOutput::progressPercent(line)) {
        Q_EMIT progress(*percent);
        const std::optional<YdlFile> stored = item();
        if (stored && YtDlpOutput::isProgressStep(*percent, stored->percentDownloaded)) {
            const auto status = *percent == 100.0 ? DownloadStatus::processing : DownloadStatus::downloading;
            write({.percentDownloaded = *percent, .status = valueOf(status)});
        }
    }
    if (YtDlpOutput::isErrorLine(line))
        onErrorLine(line);
}

void ShellRunner::onErrorLine(const QString &line)
{
    if (m_stop != Stop::none)
        return;
    m_lastToolLines.append(line);
    if (m_lastToolLines.size() > keptToolLines)
        m_lastToolLines.removeFirst();
    if (!YtDlpOutput::isErrorLine(line)) {
        if (YtDlpOutput::explainsFailure(line))
            m_explainingWarnings.append(line);
        return;
    }
    // yt-dlp has given up: its message is what the user sees, and the tool is stopped.
    qCDebug(lcEngine).noquote() << QStringLiteral("Error: ") + line;
    runDetached(logError(QStringLiteral("Error executing download command:: ") + line), QStringLiteral("Error log"));
    m_toolError = YtDlpOutput::errorMessage(line);
    // "Requested format is not available" after a failed challenge means an out-of-date yt-dlp.
    for (const QString &warning : std::as_const(m_explainingWarnings))
        *m_toolError += QLatin1Char('\n') + warning;
    // The record shows the failure once the run has ended (the failed step writes it): a
    // Retry offered while this run still holds the download would be refused. The metadata
    // step ends by itself.
    if (m_downloading && m_shell)
        m_shell->kill();
}

QCoro::Task<ShellRunner::StepOutcome> ShellRunner::runTool(QString program, QString arguments, QString label)
{
    const QString commandLine = CommandLine::quote(program) + arguments;
    qCDebug(lcEngine).noquote() << QStringLiteral("Executing %1 command: ").arg(label) + commandLine;
    StepOutcome outcome;
    try {
        const auto shell = m_shell;
        if (!shell)
            throw ShellError(QString::fromLatin1(ProcessRunner::killedText), true);
        auto running = shell->run(commandLine);
        co_await running;
        outcome.ok = true;
    } catch (const std::exception &error) {
        outcome.error = QString::fromUtf8(error.what());
    }
    co_return outcome;
}

QCoro::Task<void> ShellRunner::endFailed(QString logLine, QString recordError)
{
    qCDebug(lcEngine).noquote() << logLine;
    // A pause is no failure: the record stays paused, ready to resume.
    if (m_stop != Stop::paused) {
        auto logged = logError(logLine);
        co_await logged;
        write({.error = recordError, .status = valueOf(DownloadStatus::failed)});
    }
    endRun(true);
}

QCoro::Task<std::optional<double>> ShellRunner::probeDuration(QString ffprobe, QString file)
{
    LineChannel output;
    QString printed;
    connect(&output, &LineChannel::line, this, [&printed](const QString &line) {
        if (!line.trimmed().isEmpty())
            printed = line;
    });
    ProcessRunner probe(m_job.workFolder, &output);
    try {
        auto running = probe.run(CommandLine::quote(ffprobe) + MediaCheck::durationArguments(file));
        co_await running;
    } catch (const std::exception &error) {
        qCDebug(lcEngine) << "ffprobe cannot read" << file << error.what();
        co_return std::nullopt;
    }
    co_return MediaCheck::readDuration(printed);
}

QCoro::Task<void> ShellRunner::run(OnUnresolved onUnresolved)
{
    // Whoever holds the runner may drop it while the run goes on.
    auto self = shared_from_this();
    m_stop = Stop::none;
    m_downloading = false;
    m_toolError.reset();
    m_shell = std::make_shared<ProcessRunner>(m_job.workFolder, &m_lines);
    connect(m_shell.get(), &ProcessRunner::errorLine, this, &ShellRunner::onErrorLine);

    std::optional<QString> unexpected;
    try {
        // yt-dlp writes the cookie jar it was given back when it ends: this run's own copy.
        const CookieChoice chosen = m_job.tools.cookies;
        PrivateCookieJar cookies(chosen, m_job.url);
        m_job.tools.cookies = cookies.choice();
        const auto restore = qScopeGuard([this, chosen] { m_job.tools.cookies = chosen; });
        auto steps = runSteps(std::move(onUnresolved));
        co_await steps;
    } catch (const std::exception &error) {
        unexpected = QString::fromUtf8(error.what());
    }
    if (unexpected) {
        // Whatever went wrong outside a tool step (a missing tool, an unwritable folder,
        // unreadable metadata), the record must not stay running.
        qWarning().noquote() << QStringLiteral("Download %1 failed: %2").arg(m_job.id).arg(*unexpected);
        if (m_stop != Stop::paused) {
            auto logged = logError(QStringLiteral("Error preparing download: ") + *unexpected);
            co_await logged;
            write({.error = *unexpected, .status = valueOf(DownloadStatus::failed)});
        }
        endRun(true);
    }
}

// The steps of a run; each tool step handles its own failure. Anything thrown from here is
// unexpected and ends the record failed.
QCoro::Task<void> ShellRunner::runSteps(OnUnresolved onUnresolved)
{
    if (!write({.status = valueOf(DownloadStatus::fetching), .workFolder = m_job.workFolder})) {
        endRun(false);
        co_return;
    }
    prepare();
    // Both yt-dlp steps run the program this run started with, whatever an update does meanwhile.
    const ToolPin ytDlp(m_job.tools.ytDlp, m_job.tools.ownFolder);

    // Metadata. A new link that cannot be resolved is unusable: its record goes.
    const QString infoCommand = DownloadCommands::info(m_job);
    write({.commandInfo = infoCommand});
    m_toolError.reset();
    m_lastToolLines.clear();
    m_explainingWarnings.clear();
    auto infoStep = runTool(ytDlp.path(), infoCommand, QStringLiteral("info"));
    StepOutcome info = co_await infoStep;
    if (info.ok) {
        QFile file(DownloadCommands::infoFile(m_job));
        if (!file.open(QIODevice::ReadOnly)) {
            info = {false, QStringLiteral("yt-dlp wrote no metadata for ") + m_job.url};
        } else {
            const QByteArray written = file.readAll();
            file.close();
            if (isPlaylistInfo(written))
                info = {false, QString::fromLatin1(playlistErrorText)};
            else
                write({.metaData = QString::fromUtf8(keepCookiesOut(file.fileName(), written))});
        }
    }
    if (!info.ok) {
        const QString logLine = QStringLiteral("Error info shell command: ") + info.error;
        // yt-dlp's own error first, as for the media step; else all the run said.
        const QString infoError = m_toolError.value_or(info.error);
        if (m_kind == Kind::storedDownload || keepsNewRecord(FailureClassifier::kindOf(infoError))) {
            // From now on it is a stored download like any other.
            m_kind = Kind::storedDownload;
            auto failed = endFailed(logLine, infoError);
            co_await failed;
            co_return;
        }
        qCDebug(lcEngine).noquote() << logLine;
        const bool stopped = m_stop != Stop::none;
        if (!stopped) {
            auto logged = logError(logLine);
            co_await logged;
            if (onUnresolved)
                onUnresolved(infoError);
        }
        m_store.deleteFile(m_job.id);
        endRun(false);
        co_return;
    }

    // Time window, from the options this download was started with.
    const std::optional<YdlFile> record = item();
    if (!record) {
        endRun(false);
        co_return;
    }
    if (m_job.skipPresent && m_kind == Kind::newDownload) {
        if (const auto copy = LibraryCopies::ofMedia(m_store, record->summary(), m_job.id, m_job.options)) {
            qCDebug(lcEngine) << "Already in the library as record" << copy->id;
            m_store.deleteFile(m_job.id);
            endRun(false);
            Q_EMIT alreadyInLibrary(copy->id);
            co_return;
        }
    }
    m_mediaLength = VideoInfo::essentialsFromJsonText(record->metaData()).duration;
    m_job.mediaLanguage = SubtitleArguments::ownLanguage(record->metaData());
    m_window = TimeWindow::of(m_job.options, m_mediaLength);
    if (!m_window.isValid()) {
        auto failed = endFailed(QString::fromLatin1(windowErrorText), QString::fromLatin1(windowErrorText));
        co_await failed;
        co_return;
    }
    write({.duration = m_window.length().value_or(0)});

    // Media. What an interrupted conversion left half-written goes; what was downloaded stays.
    WorkFolder::removePartialConversions(m_job.workFolder, m_job.mediaExtension());
    // yt-dlp appends to its report: an earlier try's lines must not count.
    const QString sponsorReport = SponsorBlockArguments::reportFile(m_job.workFolder);
    QFile::remove(sponsorReport);
    const QString downloadCommand = DownloadCommands::download(m_job);
    write({.commandDownload = downloadCommand});
    m_downloading = true;
    m_toolError.reset();
    m_lastToolLines.clear();
    m_explainingWarnings.clear();
    auto downloadStep = runTool(ytDlp.path(), downloadCommand, QStringLiteral("download"));
    const StepOutcome download = co_await downloadStep;
    m_downloading = false;
    if (!download.ok) {
        // yt-dlp's own "ERROR:" line; else its last words (a usage error, a traceback), else how
        // it ended.
        QString recordError = m_toolError.value_or(m_lastToolLines.join(QLatin1Char('\n')));
        if (recordError.isEmpty())
            recordError = download.error.isEmpty() ? QString::fromLatin1(genericErrorText) : download.error;
        auto failed = endFailed(QStringLiteral("Error executing shell command: ") + download.error, recordError);
        co_await failed;
        co_return;
    }

    // The chapters of the downloaded media: those yt-dlp wrote after marking or removing
    // SponsorBlock segments, else the site's.
    QString sponsorReportText;
    if (QFile report(sponsorReport); report.open(QIODevice::ReadOnly))
        sponsorReportText = QString::fromUtf8(report.readAll());
    QList<Chapter> chapters = ChapterCut::fromSponsorBlockReport(sponsorReportText);
    if (chapters.isEmpty())
        chapters = ChapterCut::fromInfoJson(record->metaData());

    // Segments yt-dlp cut out shorten the media: the window moves onto what is left.
    if (m_job.options.sponsorBlockChoice.mode == SponsorBlockMode::remove) {
        const RemovedSegments removed = RemovedSegments::fromReport(
            sponsorReportText, m_job.options.sponsorBlockChoice.categories, m_mediaLength);
        qCDebug(lcEngine) << "SponsorBlock removed" << removed.within(0, double(m_mediaLength)) << "s";
        m_window = removed.map(m_window);
        m_mediaLength = removed.shortened(m_mediaLength);
        if (!m_window.isValid()) {
            const QString error = QString::fromLatin1(removedWindowErrorText);
            auto failed = endFailed(error, error);
            co_await failed;
            co_return;
        }
        write({.duration = m_window.length().value_or(0)});
    }

    // Final container and cut. The subtitles are cut first: beside the file or inside it, they
    // keep in step with the part kept.
    WorkFolder::removeOutputs(m_job.workFolder);
    QList<DownloadNotice> notices;
    const auto placement = SubtitleArguments::placement(m_job.options.subtitles, m_job.mediaExtension(), m_job.isVideo());
    QStringList subtitles;
    if (placement != SubtitleArguments::Placement::none) {
        const std::optional<QStringList> cutSubtitles = SubtitleFiles::cutDownloaded(m_job.workFolder, m_window);
        if (!cutSubtitles) {
            const QString error = QStringLiteral("Cannot cut the subtitles in ") + m_job.workFolder;
            auto failed = endFailed(QStringLiteral("Error cutting the subtitles: ") + error, error);
            co_await failed;
            co_return;
        }
        const QStringList asked = SubtitleArguments::askedLanguages(m_job.options.subtitles, m_job.mediaLanguage);
        subtitles = SubtitleFiles::inAskedOrder(*cutSubtitles, asked);
        // yt-dlp passes over a language the site has not with a line only its verbose mode shows.
        const QStringList missing = SubtitleFiles::notOffered(asked, subtitles);
        if (!missing.isEmpty() || subtitles.isEmpty())
            notices.append({DownloadNotice::Kind::subtitlesNotOffered, missing});
    }
    const QStringList embedded = placement == SubtitleArguments::Placement::embedded ? subtitles : QStringList();
    TaggedInput tagged = TaggedInput::prepare(m_job, m_window, m_mediaLength, chapters);
    QString cutCommand = DownloadCommands::formatAndCut(m_job, m_window, m_mediaLength, tagged, embedded);
    write({.commnadFormatAndCut = cutCommand});
    auto cutStep = runTool(m_job.tools.ffmpeg, cutCommand, QStringLiteral("format and cut"));
    StepOutcome cut = co_await cutStep;
    if (!cut.ok && tagged.coverFile && m_stop == Stop::none) {
        // A cover ffmpeg cannot take (a broken or odd picture) never costs the download.
        qCDebug(lcEngine).noquote() << QStringLiteral("Final step with the cover failed, again without it: ") + cut.error;
        tagged.coverFile = false;
        notices.append({DownloadNotice::Kind::coverLeftOut, {}});
        // The cut subtitles stay: only the half-written media goes.
        QFile::remove(DownloadCommands::outputFile(m_job));
        cutCommand = DownloadCommands::formatAndCut(m_job, m_window, m_mediaLength, tagged, embedded);
        write({.commnadFormatAndCut = cutCommand});
        auto againStep = runTool(m_job.tools.ffmpeg, cutCommand, QStringLiteral("format and cut without the cover"));
        cut = co_await againStep;
    }
    if (!cut.ok) {
        auto failed = endFailed(QStringLiteral("Error cut shell command: ") + cut.error, cut.error);
        co_await failed;
        co_return;
    }

    // The result must be what was asked for.
    const QString output = DownloadCommands::outputFile(m_job);
    const QString ffprobe = MediaCheck::ffprobeFor(m_job.tools.ffmpeg);
    std::optional<double> probed;
    if (!ffprobe.isEmpty() && QFileInfo(output).size() > 0) {
        auto probing = probeDuration(ffprobe, output);
        probed = co_await probing;
    }
    if (m_stop != Stop::none) {
        endRun(true);
        co_return;
    }
    const QFileInfo product(output);
    if (const std::optional<QString> problem =
            MediaCheck::problem(product.isFile(), product.size(), !ffprobe.isEmpty(), probed, m_window.length(),
                                m_window.start > 0)) {
        // Fetched again on the next try, not cut again from the same media.
        WorkFolder::removeMedia(m_job.workFolder);
        auto failed = endFailed(QStringLiteral("Error checking the result: ") + *problem, *problem);
        co_await failed;
        co_return;
    }
    if (probed)
        write({.duration = qint64(std::llround(*probed))});

    auto moving = moveResult(placement == SubtitleArguments::Placement::beside);
    if (!co_await moving)
        co_return;
    // An earlier try's failure is over; what the file lacks is told instead.
    write({.error = DownloadNotice::joined(notices), .status = valueOf(DownloadStatus::successful)});
    endRun(false);
}

// Into the download folder, named after the media's title, never over an existing file.
QCoro::Task<bool> ShellRunner::moveResult(bool subtitlesBeside)
{
    const QString output = DownloadCommands::outputFile(m_job);
    const std::optional<YdlFile> current = item();
    if (!current) {
        endRun(false);
        co_return false;
    }
    const QString title = OutputNaming::fileTitle(VideoInfo::essentialsFromJsonText(current->metaData()).title.value_or(QString()));
    const QString ext = m_job.mediaExtension();
    const QString downloadDir = m_job.downloadDir();
    QStringList taken = QDir(downloadDir).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
    for (int attempt = 0; attempt < 100; ++attempt) {
        const QString name = OutputNaming::chooseName(title, ext, m_job.id, taken);
        const QString target = downloadDir + QLatin1Char('/') + name;
        // A rename never replaces an existing file: a name taken meanwhile just means another try.
        if (QFile::rename(output, target)) {
            if (subtitlesBeside)
                SubtitleFiles::moveBeside(m_job.workFolder, target);
            write({.path = target, .title = QFileInfo(name).completeBaseName()});
            qCDebug(lcEngine).noquote() << QStringLiteral("File renamed to: ") + target;
            co_return true;
        }
        if (!QFileInfo::exists(target))
            break;
        taken.append(name);
    }
    const QString error = QStringLiteral("Cannot move the download into %1").arg(downloadDir);
    auto failed = endFailed(QStringLiteral("Error moving the result: ") + error, error);
    co_await failed;
    co_return false;
}
