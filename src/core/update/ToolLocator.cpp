#include "update/ToolLocator.h"

#include "data/StorageService.h"
#include "platform/PlatformInfo.h"
#include "shell/ProcessRunner.h"
#include "shell/ProgramCall.h"
#include "update/ToolSettings.h"
#include "update/ToolVersion.h"

#include <QDateTime>
#include <QDebug>
#include <QFileInfo>
#include <QPointer>
#include <QStandardPaths>

namespace {
constexpr std::chrono::seconds kProbeTimeout{60};

nlohmann::json fingerprint(const QFileInfo &file)
{
    return {{"size", file.size()}, {"changed", file.lastModified().toMSecsSinceEpoch()}};
}
} // namespace

ToolLocator::ToolLocator(StorageService &storage, QString toolFolder, QObject *parent)
    : QObject(parent), m_storage(storage), m_toolFolder(std::move(toolFolder))
{
}

QString ToolLocator::ownYtDlp() const
{
    return m_toolFolder + QLatin1Char('/') + PlatformInfo::ytDlpFileName();
}

QString ToolLocator::ownFfmpeg() const
{
    return m_toolFolder + QLatin1Char('/') + PlatformInfo::ffmpegFileName();
}

QString ToolLocator::ownDeno() const
{
    return m_toolFolder + QStringLiteral("/deno");
}

QString ToolLocator::onSearchPath(const QString &name) const
{
    return QStandardPaths::findExecutable(name, m_searchPath);
}

QString ToolLocator::ytDlpPath() const
{
    return QFileInfo(ownYtDlp()).isFile() ? ownYtDlp() : onSearchPath(PlatformInfo::systemYtDlpName());
}

QString ToolLocator::ffmpegPath() const
{
    return QFileInfo(ownFfmpeg()).isFile() ? ownFfmpeg() : onSearchPath(PlatformInfo::systemFfmpegName());
}

bool ToolLocator::knowsJsRuntimes(const QString &ytDlpVersion)
{
    const QDate date = ToolVersion::ytDlpDate(ytDlpVersion);
    return date.isValid() && date >= ToolVersion::ytDlpDate(QString::fromLatin1(jsRuntimesSince));
}

ToolPaths ToolLocator::toolPaths() const
{
    ToolPaths paths;
    // Without any copy the own path is named, so that errors say where the tool is expected.
    paths.ytDlp = ytDlpPath();
    if (paths.ytDlp.isEmpty())
        paths.ytDlp = ownYtDlp();
    paths.ffmpeg = ffmpegPath();
    if (paths.ffmpeg.isEmpty())
        paths.ffmpeg = ownFfmpeg();
    // Before the first refresh (a command that starts at once) the versions remembered from
    // earlier runs decide; nothing is run here.
    const QString ytDlpVersion = m_refreshed && m_ytDlp.path == paths.ytDlp
                                     ? m_ytDlp.version
                                     : rememberedVersion(paths.ytDlp).value_or(QString());
    std::optional<JsRuntime> runtime = m_runtime;
    if (!m_refreshed) {
        for (const RuntimeCandidate &candidate : runtimeCandidates()) {
            const std::optional<QString> answer = rememberedVersion(candidate.path);
            runtime = answer ? fittingRuntime(candidate, *answer, nullptr) : std::nullopt;
            if (runtime)
                break;
        }
    }
    if (runtime && knowsJsRuntimes(ytDlpVersion))
        paths.jsRuntime = runtime->argument();
    return paths;
}

std::optional<QString> ToolLocator::rememberedVersion(const QString &path) const
{
    const nlohmann::json probes = m_storage.value(ToolSettingsKey::toolProbes);
    if (path.isEmpty() || !probes.is_object())
        return std::nullopt;
    const auto known = probes.find(path.toStdString());
    if (known == probes.end() || !known->is_object() || known->value("file", nlohmann::json()) != fingerprint(QFileInfo(path)) ||
        !known->value("version", nlohmann::json()).is_string())
        return std::nullopt;
    return QString::fromStdString(known->value("version", std::string()));
}

QList<ToolLocator::RuntimeCandidate> ToolLocator::runtimeCandidates() const
{
    // In order of preference: a system Deno, Lumora's Deno, a system Node.
    return {{QStringLiteral("deno"), onSearchPath(QStringLiteral("deno")), false, minimumDenoMajor},
            {QStringLiteral("deno"), ownDeno(), true, minimumDenoMajor},
            {QStringLiteral("node"), onSearchPath(QStringLiteral("node")), false, minimumNodeMajor}};
}

std::optional<JsRuntime> ToolLocator::fittingRuntime(const RuntimeCandidate &candidate, const QString &answer,
                                                     QStringList *notes)
{
    const QVersionNumber version = ToolVersion::runtimeVersion(answer);
    if (version.isNull() || version.majorVersion() < candidate.minimumMajor) {
        if (notes)
            notes->append(QStringLiteral("%1 %2 at %3 is too old (%4 or later is needed)")
                              .arg(candidate.kind, version.isNull() ? answer : version.toString(), candidate.path)
                              .arg(candidate.minimumMajor));
        return std::nullopt;
    }
    return JsRuntime{candidate.kind, candidate.path, version.toString(), candidate.lumoraCopy};
}

QCoro::Task<QString> ToolLocator::versionOf(QString path, QString option)
{
    if (const std::optional<QString> known = rememberedVersion(path))
        co_return *known;
    // Tasks and their arguments are named first: GCC 12 mishandles temporaries inside a co_await.
    const QStringList arguments{option};
    QPointer<ToolLocator> self(this);
    auto calling = callProgram(path, arguments, kProbeTimeout);
    const QString output = co_await calling;
    const QString version = ToolVersion::firstLine(output);
    // The program may have ended while the tool answered.
    if (self)
        remember(path, version);
    co_return version;
}

void ToolLocator::remember(const QString &path, const QString &version)
{
    nlohmann::json probes = m_storage.value(ToolSettingsKey::toolProbes);
    if (!probes.is_object())
        probes = nlohmann::json::object();
    probes[path.toStdString()] = {{"file", fingerprint(QFileInfo(path))}, {"version", version.toStdString()}};
    m_storage.write(ToolSettingsKey::toolProbes, std::move(probes));
}

QCoro::Task<std::optional<JsRuntime>> ToolLocator::tryRuntime(RuntimeCandidate candidate)
{
    if (candidate.path.isEmpty() || !QFileInfo(candidate.path).isFile())
        co_return std::nullopt;
    QPointer<ToolLocator> self(this);
    QString answer;
    std::optional<QString> failure;
    try {
        auto asking = versionOf(candidate.path, QStringLiteral("--version"));
        answer = co_await asking;
    } catch (const ShellError &error) {
        failure = QString::fromUtf8(error.what());
    }
    if (!self)
        co_return std::nullopt;
    if (failure) {
        m_runtimeNotes.append(QStringLiteral("%1 at %2 does not run: %3").arg(candidate.kind, candidate.path, *failure));
        co_return std::nullopt;
    }
    co_return fittingRuntime(candidate, answer, &m_runtimeNotes);
}

QCoro::Task<void> ToolLocator::refresh()
{
    QPointer<ToolLocator> self(this);
    ToolProbe ytDlp;
    ytDlp.path = ytDlpPath();
    ytDlp.lumoraCopy = ytDlp.path == ownYtDlp();
    if (ytDlp.path.isEmpty()) {
        ytDlp.problem = QStringLiteral("not found");
    } else {
        try {
            auto asking = versionOf(ytDlp.path, QStringLiteral("--version"));
            ytDlp.version = co_await asking;
        } catch (const ShellError &error) {
            ytDlp.problem = QString::fromUtf8(error.what());
        }
        if (!self)
            co_return;
    }
    m_runtimeNotes.clear();
    std::optional<JsRuntime> runtime;
    const QList<RuntimeCandidate> candidates = runtimeCandidates();
    for (const RuntimeCandidate &candidate : candidates) {
        auto trying = tryRuntime(candidate);
        runtime = co_await trying;
        if (!self)
            co_return;
        if (runtime)
            break;
    }
    m_ytDlp = ytDlp;
    m_runtime = runtime;
    m_refreshed = true;
    qDebug().noquote() << QStringLiteral("yt-dlp in use: %1 %2; JavaScript runtime: %3")
                              .arg(m_ytDlp.path, m_ytDlp.version, m_runtime ? m_runtime->argument() : QStringLiteral("none"));
    Q_EMIT changed();
}

QCoro::Task<ToolProbe> ToolLocator::probeFfmpeg()
{
    ToolProbe probe;
    probe.path = ffmpegPath();
    probe.lumoraCopy = probe.path == ownFfmpeg();
    if (probe.path.isEmpty()) {
        probe.problem = QStringLiteral("not found");
        co_return probe;
    }
    try {
        auto asking = versionOf(probe.path, QStringLiteral("-version"));
        const QString answer = co_await asking;
        probe.version = ToolVersion::ffmpegVersion(answer);
        if (probe.version.isEmpty())
            probe.version = answer;
    } catch (const ShellError &error) {
        probe.problem = QString::fromUtf8(error.what());
    }
    co_return probe;
}
