#include "shell/ShellRunner.h"

#include "data/LibraryStore.h"
#include "model/VideoInfo.h"
#include "registry/ServiceRegistry.h"
#include "services/FileService.h"
#include "shell/CommandLine.h"
#include "shell/ProcessRunner.h"
#include "util/ErrorLog.h"
#include "util/TextUtils.h"
#include "util/TimeUtils.h"

#include <QDebug>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>

namespace {
QString tagOf(qint64 id)
{
    return QString::number(id);
}

// yt-dlp's own error lines; a title or a link holding the word "error" is no failure.
bool isToolErrorLine(const QString &line)
{
    return line.startsWith(QLatin1String("ERROR:"));
}

const QRegularExpression &progressPattern()
{
    static const QRegularExpression pattern(QStringLiteral("\\[download\\]\\s+(\\d+\\.\\d+)%"));
    return pattern;
}

class ToolMissingError : public std::runtime_error
{
public:
    using std::runtime_error::runtime_error;
};
} // namespace

ShellRunner::ShellRunner(ServiceRegistry &registry, qint64 id, SettingDownloadMapper options, QString url,
                         QString downloadDir)
    : m_registry(registry), m_store(*registry.get<LibraryStore>()), m_files(*registry.get<FileService>()), m_id(id),
      m_options(std::move(options)), m_url(std::move(url)), m_downloadDir(std::move(downloadDir))
{
}

ShellRunner::~ShellRunner() = default;

QString ShellRunner::temporaryFolder() const
{
    return m_downloadDir + QLatin1Char('/') + QString::number(m_id);
}

void ShellRunner::initShell()
{
    auto runner = std::make_shared<ProcessRunner>(m_downloadDir, &m_lines);
    m_registry.registerService(runner, tagOf(m_id));
}

std::shared_ptr<ProcessRunner> ShellRunner::shell() const
{
    return m_registry.get<ProcessRunner>(tagOf(m_id));
}

QString ShellRunner::ytDlpPath() const
{
    return m_files.ytDlpPath();
}

QString ShellRunner::ffmpegPath() const
{
    return m_files.ffmpegPath();
}

// Options always carry the format of their kind; an older record without one gets the first.
QString ShellRunner::videoExtension() const
{
    return optionValue(m_options.vFormat.value_or(VideoFormat::mp4));
}

QString ShellRunner::audioExtension() const
{
    return optionValue(m_options.aFormat.value_or(AudioFormat::mp3));
}

QString ShellRunner::buildCommandInfo() const
{
    return QStringLiteral(" --skip-download --write-info-json ") + CommandLine::quote(m_url) + QStringLiteral(" -o ") +
           CommandLine::quote(QString::number(m_id) + QStringLiteral("/meta.%(ext)s")) +
           QStringLiteral(" --no-playlist");
}

QString ShellRunner::buildCommandDowload() const
{
    QString command = QStringLiteral(" --load-info-json ") +
                      CommandLine::quote(temporaryFolder() + QStringLiteral("/meta.info.json"));
    if (m_options.dlVideo) {
        command += QStringLiteral(" -f ") + CommandLine::quote(QStringLiteral("bv*[ext=mp4]+ba[ext=m4a]/b")) +
                   QStringLiteral(" -S ") +
                   CommandLine::quote(QStringLiteral("+res:") + optionValue(m_options.vSize) +
                                      QStringLiteral(",ext,proto")) +
                   QStringLiteral(" --recode-video ") + CommandLine::quote(videoExtension());
    } else {
        command += QStringLiteral(" -x --audio-format ") + CommandLine::quote(audioExtension()) +
                   QStringLiteral(" --audio-quality ") + CommandLine::quote(optionValue(m_options.aBitrate));
    }
    command += QStringLiteral(" -o ") + CommandLine::quote(temporaryFolder() + QStringLiteral("/input.%(ext)s"));
    command += QStringLiteral(" --ffmpeg-location ") + CommandLine::quote(ffmpegPath());
    command += QLatin1Char(' ') + CommandLine::quote(m_url);
    command += QStringLiteral(" --no-playlist");
    return command;
}

QString ShellRunner::buildCommandFormatAndCut() const
{
    // The run has already checked the window; written every time, it yields exactly that window.
    const QString ext = m_options.dlVideo ? videoExtension() : audioExtension();
    QString command = QStringLiteral(" -ss ") +
                      (m_options.useStartTime ? QStringLiteral("00:00:00") : m_options.startTime);
    if (!m_options.useEndTime && m_options.endTime != QLatin1String("00:00:00"))
        command += QStringLiteral(" -to ") + m_options.endTime;
    command += QStringLiteral(" -i ") + CommandLine::quote(temporaryFolder() + QStringLiteral("/input.") + ext);
    command += QStringLiteral(" -c copy");
    command += QLatin1Char(' ') + CommandLine::quote(temporaryFolder() + QStringLiteral("/output.") + ext);
    return command;
}

std::optional<YdlFile> ShellRunner::item() const
{
    return m_store.getFile(m_id);
}

bool ShellRunner::write(const YdlFile::Changes &changes)
{
    // A record removed while its run goes on is never written back.
    std::optional<YdlFile> record = m_store.getFile(m_id);
    if (!record)
        return false;
    record->copyWith(changes);
    if (m_onUpdate)
        m_onUpdate(*record);
    return true;
}

QCoro::Task<void> ShellRunner::logError(QString message)
{
    try {
        co_await logToErrorFile(message);
    } catch (const std::exception &error) {
        qWarning() << "Cannot write the error log:" << error.what();
    }
}

void ShellRunner::cleanup()
{
    QDir(temporaryFolder()).removeRecursively();
    close();
    m_registry.remove<ProcessRunner>(tagOf(m_id));
    m_downloading = false;
}

void ShellRunner::close()
{
    if (m_stop == Stop::none)
        m_stop = Stop::closed;
    if (m_registry.contains<ProcessRunner>(tagOf(m_id)))
        shell()->kill();
}

void ShellRunner::pause(OnUpdate onUpdate)
{
    m_stop = Stop::paused;
    close();
    std::optional<YdlFile> record = m_store.getFile(m_id);
    if (!record)
        return;
    record->copyWith({.status = valueOf(DownloadStatus::paused)});
    if (onUpdate)
        onUpdate(*record);
}

QCoro::Task<void> ShellRunner::resume(OnUpdate onUpdate)
{
    auto running = run(std::move(onUpdate));
    co_await running;
}

void ShellRunner::prepareTools()
{
    // The link goes to yt-dlp as an argument: only web links, never anything that could
    // read as one of its options.
    const QString scheme = m_url.section(QLatin1Char(':'), 0, 0).toLower();
    if (scheme != QLatin1String("http") && scheme != QLatin1String("https"))
        throw std::runtime_error(QString(QStringLiteral("Not an http or https link: ") + m_url).toStdString());
    // The tools must be there and runnable; our own copies get their execute bit here.
    const std::pair<QString, QString> tools[] = {{QStringLiteral("yt-dlp"), ytDlpPath()},
                                                 {QStringLiteral("ffmpeg"), ffmpegPath()}};
    for (const auto &[name, path] : tools) {
        QFileInfo info(path);
        if (!info.isFile())
            throw ToolMissingError(QStringLiteral("%1 is missing: it is neither at %2 nor installed on this system")
                                       .arg(name, path)
                                       .toStdString());
        if (!info.isExecutable()) {
            QFile::setPermissions(path, QFile::permissions(path) | QFileDevice::ExeOwner | QFileDevice::ExeUser);
            if (!QFileInfo(path).isExecutable())
                throw ToolMissingError(QStringLiteral("%1 at %2 cannot be run").arg(name, path).toStdString());
        }
        qDebug().noquote() << (name == QLatin1String("yt-dlp") ? QStringLiteral("xin quyền chạy ydl")
                                                                : QStringLiteral("xin quyền chạy ffmpeg"));
    }
    m_files.createDirectory(m_downloadDir);
    if (!QFileInfo(m_downloadDir).isWritable())
        throw ToolMissingError(QStringLiteral("The download folder %1 is not writable").arg(m_downloadDir).toStdString());
    qDebug().noquote() << QStringLiteral("xin quyền đọc ghi thu mục đang download");

    if (!QFileInfo(temporaryFolder()).isDir()) {
        m_files.createDirectory(temporaryFolder());
        qDebug().noquote() << QStringLiteral("Thư mục tạm id %1 đã được tạo: %2").arg(m_id).arg(temporaryFolder());
    }
}

void ShellRunner::handleLine(const QString &line)
{
    qDebug().noquote() << QStringLiteral("Download event: ") + line;
    if (line.startsWith(QLatin1String("[download]"))) {
        const QRegularExpressionMatch match = progressPattern().match(line);
        if (match.hasMatch()) {
            const double percent = match.captured(1).toDouble();
            Q_EMIT progress(percent);
            if (percent == 100.0) {
                write({.percentDownloaded = percent, .status = valueOf(DownloadStatus::processing)});
            } else {
                const std::optional<YdlFile> stored = m_store.getFile(m_id);
                const double storedPercent = stored ? stored->percentDownloaded : 0;
                if (percent > storedPercent + 10)
                    write({.percentDownloaded = percent, .status = valueOf(DownloadStatus::downloading)});
            }
        }
    }
    if (isToolErrorLine(line))
        failOnToolError(line);
}

void ShellRunner::attachLineHandler(OnUpdate onUpdate)
{
    m_onUpdate = std::move(onUpdate);
    if (m_handlerAttached)
        return;
    connect(&m_lines, &LineChannel::line, this, &ShellRunner::handleLine);
    m_handlerAttached = true;
}

void ShellRunner::onErrorLine(const QString &line)
{
    if (m_downloading && isToolErrorLine(line))
        failOnToolError(line);
}

void ShellRunner::failOnToolError(const QString &line)
{
    qDebug().noquote() << QStringLiteral("Error: ") + line;
    logError(QStringLiteral("Error executing download command:: ") + line);
    write({.error = line, .status = valueOf(DownloadStatus::failed)});
    QDir(temporaryFolder()).removeRecursively();
    close();
    m_registry.remove<ProcessRunner>(tagOf(m_id));
}

QCoro::Task<void> ShellRunner::run(OnUpdate onUpdate, OnError onError)
{
    // Whoever registered the runner may drop it while the run goes on.
    auto self = shared_from_this();
    m_onUpdate = std::move(onUpdate);
    m_stop = Stop::none;
    m_downloading = false;

    initShell();
    write({.status = valueOf(DownloadStatus::fetching)});

    std::optional<QString> unexpected;
    try {
        auto steps = runSteps(std::move(onError));
        co_await steps;
    } catch (const std::exception &error) {
        unexpected = QString::fromUtf8(error.what());
    }
    if (unexpected) {
        // Whatever went wrong outside a tool step (a missing tool, an unwritable folder,
        // unreadable metadata), the record must not stay "fetching".
        qWarning().noquote() << QStringLiteral("Download %1 failed: %2").arg(m_id).arg(*unexpected);
        if (m_stop != Stop::paused) {
            const QString logLine = QStringLiteral("Error preparing download: ") + *unexpected;
            auto logged = logError(logLine);
            co_await logged;
            write({.error = *unexpected, .status = valueOf(DownloadStatus::failed)});
        }
        cleanup();
    }
}

// The steps of a run; each tool step handles its own failure and cleans up. Anything thrown
// from here is unexpected and ends the record failed.
QCoro::Task<void> ShellRunner::runSteps(OnError onError)
{
    const auto failed = valueOf(DownloadStatus::failed);
    const auto ytDlp = [this] { return CommandLine::quote(ytDlpPath()); };

    prepareTools();

    // Metadata. When it cannot be had the link is unusable: the record goes away.
    // A command stored by an earlier run of this record is run again as it was.
    const std::optional<YdlFile> recordBeforeInfo = item();
    QString infoCommand = recordBeforeInfo ? recordBeforeInfo->commandInfo : QString();
    if (infoCommand.isEmpty()) {
        infoCommand = buildCommandInfo();
        write({.commandInfo = infoCommand});
    }
    std::optional<QString> infoError;
    try {
        qDebug().noquote() << QStringLiteral("Executing info command: ") + ytDlp() + infoCommand;
        const auto infoRunner = shell();
        const QString infoLine = ytDlp() + infoCommand;
        auto running = infoRunner->run(infoLine);
        co_await running;
        QFile info(temporaryFolder() + QStringLiteral("/meta.info.json"));
        if (info.exists()) {
            if (!info.open(QIODevice::ReadOnly))
                throw std::runtime_error(
                    QString(QStringLiteral("Cannot read ") + info.fileName() + QStringLiteral(": ") + info.errorString())
                        .toStdString());
            write({.metaData = QString::fromUtf8(info.readAll())});
        }
    } catch (const std::exception &error) {
        infoError = QString::fromUtf8(error.what());
    }
    if (infoError) {
        const QString text = *infoError;
        qDebug().noquote() << QStringLiteral("Error info shell command: ") + text;
        const bool stopped = text.contains(QLatin1String(ProcessRunner::killedText));
        if (!stopped) {
            const QString logLine = QStringLiteral("Error info shell command: ") + text;
            auto logged = logError(logLine);
            co_await logged;
        }
        if (!stopped && onError)
            onError(text);
        m_store.deleteFile(m_id);
        cleanup();
        co_return;
    }

    // Time window, from the last used options.
    const auto stored = m_store.getSettingDownload(1);
    const SettingDownloadMapper window = stored ? stored->toSettingMapper() : SettingDownloadMapper{};
    const std::optional<YdlFile> record = item();
    if (!record) {
        cleanup();
        co_return;
    }
    const qint64 mediaLength = VideoInfo::essentialsFromJsonText(record->metaData()).duration;
    const qint64 start = window.useStartTime ? 0 : timeToSeconds(window.startTime);
    const qint64 requestedEnd = timeToSeconds(window.endTime);
    // 0 means yt-dlp does not know the length: the whole media, or the window as asked.
    std::optional<qint64> end;
    if (mediaLength > 0)
        end = (window.useEndTime || requestedEnd == 0 || requestedEnd >= mediaLength) ? mediaLength : requestedEnd;
    else if (!window.useEndTime && requestedEnd > 0)
        end = requestedEnd;
    if (end && start >= *end) {
        const QString logLine = QString::fromLatin1(windowErrorText);
        auto logged = logError(logLine);
        co_await logged;
        write({.error = QString::fromLatin1(windowErrorText), .status = failed});
        cleanup();
        co_return;
    }
    write({.duration = end ? *end - start : 0});

    // Media.
    const std::optional<YdlFile> recordBeforeDownload = item();
    QString downloadCommand = recordBeforeDownload ? recordBeforeDownload->commandDownload : QString();
    if (downloadCommand.isEmpty()) {
        downloadCommand = buildCommandDowload();
        write({.commandDownload = downloadCommand});
    }
    attachLineHandler(m_onUpdate);
    connect(shell().get(), &ProcessRunner::errorLine, this, &ShellRunner::onErrorLine);
    m_downloading = true;
    std::optional<QString> downloadError;
    try {
        qDebug().noquote() << QStringLiteral("Executing download command: ") + ytDlp() + downloadCommand;
        const auto downloadRunner = shell();
        const QString downloadLine = ytDlp() + downloadCommand;
        auto running = downloadRunner->run(downloadLine);
        co_await running;
    } catch (const std::exception &error) {
        downloadError = QString::fromUtf8(error.what());
    }
    m_downloading = false;
    if (downloadError) {
        const QString text = *downloadError;
        qDebug().noquote() << QStringLiteral("Error executing shell command: ") + text;
        // A pause is no failure: the record stays paused, ready to resume.
        if (m_stop != Stop::paused) {
            const QString logLine = QStringLiteral("Error executing shell command: ") + text;
            auto logged = logError(logLine);
            co_await logged;
            write({.error = QString::fromLatin1(genericErrorText), .status = failed});
        }
        cleanup();
        co_return;
    }

    // Final container and cut.
    const std::optional<YdlFile> recordBeforeCut = item();
    QString cutCommand = recordBeforeCut ? recordBeforeCut->commnadFormatAndCut : QString();
    if (cutCommand.isEmpty()) {
        cutCommand = buildCommandFormatAndCut();
        write({.commnadFormatAndCut = cutCommand});
    }
    // A run interrupted by a restart may have left its output behind.
    for (const QFileInfo &stale : QDir(temporaryFolder()).entryInfoList({QStringLiteral("output.*")}, QDir::Files))
        QFile::remove(stale.absoluteFilePath());
    std::optional<QString> cutError;
    try {
        const QString ffmpeg = CommandLine::quote(ffmpegPath());
        qDebug().noquote() << QStringLiteral("Executing format and cut command: ") + ffmpeg + cutCommand;
        const auto cutRunner = shell();
        const QString cutLine = ffmpeg + cutCommand;
        auto running = cutRunner->run(cutLine);
        co_await running;
    } catch (const std::exception &error) {
        cutError = QString::fromUtf8(error.what());
    }
    if (cutError) {
        const QString text = *cutError;
        qDebug().noquote() << QStringLiteral("Error cut shell command: ") + text;
        if (m_stop != Stop::paused) {
            const QString logLine = QStringLiteral("Error cut shell command: ") + text;
            auto logged = logError(logLine);
            co_await logged;
            write({.error = text, .status = failed});
        }
        cleanup();
        co_return;
    }

    // Into the download folder, named after the media's title.
    const QFileInfoList outputs =
        QDir(temporaryFolder()).entryInfoList(QDir::Files | QDir::NoDotAndDotDot, QDir::Name);
    for (const QFileInfo &output : outputs) {
        if (!output.fileName().contains(QLatin1String("output")))
            continue;
        const QString ext = output.suffix();
        const std::optional<YdlFile> current = item();
        std::optional<QString> mediaTitle;
        if (current)
            mediaTitle = VideoInfo::essentialsFromJsonText(current->metaData()).title;
        QString title = sanitizeFilename(mediaTitle.value_or(QString()));
        if (title.isEmpty())
            title = QString::number(m_id);
        const QFileInfoList existing = QDir(m_downloadDir).entryInfoList(QDir::Files | QDir::NoDotAndDotDot);
        for (const QFileInfo &file : existing) {
            if (file.completeBaseName() == title) {
                title += QLatin1Char('_') + QString::number(m_id);
                break;
            }
        }
        const QString target = m_downloadDir + QLatin1Char('/') + title + QLatin1Char('.') + ext;
        if (!QFile::rename(output.absoluteFilePath(), target))
            throw std::runtime_error(QString(QStringLiteral("Cannot move the download to ") + target).toStdString());
        write({.path = target, .title = title});
        qDebug().noquote() << QStringLiteral("Đã đổi tên tệp thành: ") + target;
        break;
    }

    write({.status = valueOf(DownloadStatus::successful)});
    cleanup();
}
