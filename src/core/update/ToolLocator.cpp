// SPDX-License-Identifier: GPL-3.0-or-later
#include "update/ToolLocator.h"

#include "data/StorageService.h"
#include "platform/PlatformInfo.h"
#include "shell/ProcessRunner.h"
#include "shell/ProgramCall.h"
#include "shell/YtDlpOutput.h"
#include "update/ToolSettings.h"
#include "update/ToolVersion.h"
#include "util/LogCategories.h"

#include <QDateTime>
#include <QDebug>
#include <QFileInfo>
#include <QPointer>
#include <QStandardPaths>

namespace {
// Time limit for asking yt-dlp and ffmpeg their version.
constexpr std::chrono::seconds kProbeTimeout{60};
// yt-dlp's start and its own look at one runtime that has just answered quickly.
constexpr std::chrono::seconds kAskTimeout{60};

nlohmann::json fingerprint(const QFileInfo &file)
{
    // Size and modification time in milliseconds. A stored result counts only while both still
    // match, so a replaced or touched file is probed again.
    return {{"size", file.size()}, {"changed", file.lastModified().toMSecsSinceEpoch()}};
}
} // namespace

// The locator keeps a reference to storage, so the storage must outlive it.
ToolLocator::ToolLocator(StorageService &storage, QString toolFolder, QObject *parent)
    : QObject(parent), m_storage(storage), m_toolFolder(std::move(toolFolder))
{
}

QString ToolLocator::ownYtDlp() const
{
    // These paths always lie in the tool folder, whether or not the files exist.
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
    // Qt searches the system PATH when m_searchPath is empty.
    return QStandardPaths::findExecutable(name, m_searchPath);
}

QString ToolLocator::ytDlpPath() const
{
    // The tool folder's copy wins over one on the search path whenever it is a regular file. The
    // result is empty when neither exists.
    return QFileInfo(ownYtDlp()).isFile() ? ownYtDlp() : onSearchPath(PlatformInfo::systemYtDlpName());
}

QString ToolLocator::ffmpegPath() const
{
    return QFileInfo(ownFfmpeg()).isFile() ? ownFfmpeg() : onSearchPath(PlatformInfo::systemFfmpegName());
}

bool ToolLocator::knowsJsRuntimes(const QString &ytDlpVersion)
{
    // The dates are parsed from version strings. An unparseable or empty version gives an invalid
    // date, and so false.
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
    paths.ownFolder = m_toolFolder;
    // Only what this yt-dlp said of a runtime, both files as they are now, counts: a tool that
    // changed since is judged again by the next refresh. Nothing is run here.
    if (!knowsJsRuntimes(rememberedVersion(paths.ytDlp).value_or(QString())))
        return paths;
    // The first candidate, in runtimeCandidates order, with a remembered acceptance wins.
    for (const RuntimeCandidate &candidate : runtimeCandidates()) {
        const std::optional<Verdict> verdict = rememberedVerdict(paths.ytDlp, candidate.path);
        if (verdict && verdict->accepted) {
            // The "kind:path" form, for example "deno:/usr/bin/deno", is the same one askYtDlp
            // passes to --js-runtimes.
            paths.jsRuntime = candidate.kind + QLatin1Char(':') + candidate.path;
            break;
        }
    }
    return paths;
}

std::optional<QString> ToolLocator::rememberedProbe(const QString &path, const char *field) const
{
    // Entries are keyed by the path string.
    const nlohmann::json probes = m_storage.value(ToolSettingsKey::toolProbes);
    if (path.isEmpty() || !probes.is_object())
        return std::nullopt;
    const auto known = probes.find(path.toStdString());
    // Missing when the entry is absent, when its fingerprint no longer matches the file, or when
    // the field is not a string. A stored failure therefore yields no version, and a stored
    // version yields no failure.
    if (known == probes.end() || !known->is_object() || known->value("file", nlohmann::json()) != fingerprint(QFileInfo(path)) ||
        !known->value(field, nlohmann::json()).is_string())
        return std::nullopt;
    return QString::fromStdString(known->value(field, std::string()));
}

std::optional<QString> ToolLocator::rememberedVersion(const QString &path) const
{
    return rememberedProbe(path, "version");
}

std::optional<QString> ToolLocator::rememberedFailure(const QString &path) const
{
    return rememberedProbe(path, "failure");
}

// Overwrites any remembered version for the same path, so the failure holds until the file
// changes.
void ToolLocator::rememberFailure(const QString &path, const QString &failure)
{
    nlohmann::json probes = m_storage.value(ToolSettingsKey::toolProbes);
    if (!probes.is_object())
        probes = nlohmann::json::object();
    probes[path.toStdString()] = {{"file", fingerprint(QFileInfo(path))}, {"failure", failure.toStdString()}};
    m_storage.write(ToolSettingsKey::toolProbes, std::move(probes));
}

std::optional<ToolLocator::Verdict> ToolLocator::rememberedVerdict(const QString &ytDlp, const QString &runtime) const
{
    const nlohmann::json verdicts = m_storage.value(ToolSettingsKey::runtimeVerdicts);
    // Empty paths never have a verdict.
    if (ytDlp.isEmpty() || runtime.isEmpty() || !verdicts.is_object())
        return std::nullopt;
    const auto known = verdicts.find(runtime.toStdString());
    // Verdicts are keyed by the runtime path alone. One that a different yt-dlp path gave, or that
    // was given before either file changed, is ignored.
    if (known == verdicts.end() || !known->is_object() ||
        known->value("ytDlp", nlohmann::json()) != nlohmann::json(ytDlp.toStdString()) ||
        known->value("ytDlpFile", nlohmann::json()) != fingerprint(QFileInfo(ytDlp)) ||
        known->value("file", nlohmann::json()) != fingerprint(QFileInfo(runtime)) ||
        !known->value("accepted", nlohmann::json()).is_boolean())
        return std::nullopt;
    return Verdict{known->value("accepted", false), QString::fromStdString(known->value("said", std::string()))};
}

void ToolLocator::rememberVerdict(const QString &ytDlp, const QString &runtime, const Verdict &verdict)
{
    // There is one verdict per runtime; asking with another yt-dlp replaces it.
    nlohmann::json verdicts = m_storage.value(ToolSettingsKey::runtimeVerdicts);
    if (!verdicts.is_object())
        verdicts = nlohmann::json::object();
    verdicts[runtime.toStdString()] = {{"ytDlp", ytDlp.toStdString()},
                                       {"ytDlpFile", fingerprint(QFileInfo(ytDlp))},
                                       {"file", fingerprint(QFileInfo(runtime))},
                                       {"accepted", verdict.accepted},
                                       {"said", verdict.said.toStdString()}};
    m_storage.write(ToolSettingsKey::runtimeVerdicts, std::move(verdicts));
}

QList<ToolLocator::RuntimeCandidate> ToolLocator::runtimeCandidates() const
{
    // yt-dlp's own order of preference (deno, node, bun), a system Deno before Lumora's.
    return {{QStringLiteral("deno"), onSearchPath(QStringLiteral("deno")), false},
            {QStringLiteral("deno"), ownDeno(), true},
            {QStringLiteral("node"), onSearchPath(QStringLiteral("node")), false},
            {QStringLiteral("bun"), onSearchPath(QStringLiteral("bun")), false}};
}

// A remembered answer is returned without running anything. A ShellError passes to the caller and
// is not remembered here.
QCoro::Task<QString> ToolLocator::versionOf(QString path, QString option, std::chrono::milliseconds timeout)
{
    if (const std::optional<QString> known = rememberedVersion(path))
        co_return *known;
    // Tasks and their arguments are named first: GCC 12 mishandles temporaries inside a co_await.
    const QStringList arguments{option};
    QPointer<ToolLocator> self(this);
    auto calling = callProgram(path, arguments, timeout);
    const QString output = co_await calling;
    // Only the first line of output is kept and remembered.
    const QString version = ToolVersion::firstLine(output);
    // The program may have ended while the tool answered.
    if (self)
        remember(path, version);
    co_return version;
}

void ToolLocator::remember(const QString &path, const QString &version)
{
    // Overwrites any remembered failure for the same path.
    nlohmann::json probes = m_storage.value(ToolSettingsKey::toolProbes);
    if (!probes.is_object())
        probes = nlohmann::json::object();
    probes[path.toStdString()] = {{"file", fingerprint(QFileInfo(path))}, {"version", version.toStdString()}};
    m_storage.write(ToolSettingsKey::toolProbes, std::move(probes));
}

QCoro::Task<ToolLocator::Verdict> ToolLocator::askYtDlp(QString ytDlp, RuntimeCandidate candidate)
{
    // A remembered verdict is returned as long as both fingerprints still match.
    if (const std::optional<Verdict> known = rememberedVerdict(ytDlp, candidate.path))
        co_return *known;
    // Only this runtime, and no configuration file that could add others. Without a link
    // yt-dlp ends with a usage error after its header.
    const QStringList arguments{QStringLiteral("-v"),           QStringLiteral("--ignore-config"),
                                QStringLiteral("--no-update"),  QStringLiteral("--no-js-runtimes"),
                                QStringLiteral("--js-runtimes"), candidate.kind + QLatin1Char(':') + candidate.path};
    QStringList lines;
    std::optional<QString> failure;
    QPointer<ToolLocator> self(this);
    try {
        // The output lines are collected even when the call fails.
        auto asking = callProgram(ytDlp, arguments, kAskTimeout, {}, &lines);
        co_await asking;
    } catch (const ShellError &error) {
        failure = QString::fromUtf8(error.what());
    }
    // A verdict found in the output counts even when yt-dlp ended with an error. The failure is
    // reported only when the output names no runtime.
    const std::optional<YtDlpOutput::JsRuntimeVerdict> said = YtDlpOutput::jsRuntimeVerdict(lines);
    if (!said)
        throw ShellError(failure.value_or(QStringLiteral("its verbose output names no JavaScript runtime")));
    const Verdict verdict{said->accepted, said->said};
    if (self)
        rememberVerdict(ytDlp, candidate.path, verdict);
    co_return verdict;
}

QCoro::Task<std::optional<JsRuntime>> ToolLocator::tryRuntime(RuntimeCandidate candidate, QString ytDlp)
{
    // A candidate with no path, or with no regular file there, is skipped with no note.
    if (candidate.path.isEmpty() || !QFileInfo(candidate.path).isFile())
        co_return std::nullopt;
    const QString where = QStringLiteral("%1 at %2").arg(candidate.kind, candidate.path);
    // A remembered failure skips the runtime without running it, until its file changes.
    if (const std::optional<QString> failure = rememberedFailure(candidate.path)) {
        m_runtimeNotes.append(QStringLiteral("%1 was skipped: %2").arg(where, *failure));
        co_return std::nullopt;
    }
    QPointer<ToolLocator> self(this);
    QString answer;
    std::optional<QString> failure;
    try {
        // yt-dlp asks a runtime without any time limit: one that hangs is never shown to it.
        auto asking = versionOf(candidate.path, QStringLiteral("--version"), std::chrono::seconds(runtimeProbeSeconds));
        answer = co_await asking;
    } catch (const ShellError &error) {
        failure = QStringLiteral("it did not answer --version (%1)").arg(QString::fromUtf8(error.what()));
    }
    if (!self)
        co_return std::nullopt;
    if (failure) {
        // Remembered with the file's fingerprint, so the runtime is asked again only after it
        // changes.
        rememberFailure(candidate.path, *failure);
        m_runtimeNotes.append(QStringLiteral("%1 was skipped: %2").arg(where, *failure));
        co_return std::nullopt;
    }
    // A version that cannot be parsed falls back to the raw answer.
    const QVersionNumber version = ToolVersion::runtimeVersion(answer);
    // The last field records whether a yt-dlp was given to judge the runtime.
    JsRuntime runtime{candidate.kind, candidate.path, version.isNull() ? answer : version.toString(), candidate.lumoraCopy,
                      !ytDlp.isEmpty()};
    // With no yt-dlp to judge, the first runtime that answers --version is taken unchecked.
    if (ytDlp.isEmpty())
        co_return runtime;
    Verdict verdict;
    try {
        auto asking = askYtDlp(ytDlp, candidate);
        verdict = co_await asking;
    } catch (const ShellError &error) {
        failure = QString::fromUtf8(error.what());
    }
    if (!self)
        co_return std::nullopt;
    // Uses yt-dlp's version when it is the one probed by refresh, else its path.
    const QString ytDlpName = QStringLiteral("yt-dlp %1").arg(m_ytDlp.path == ytDlp ? m_ytDlp.version : ytDlp);
    if (failure) {
        // Ask failures are not remembered, so the next refresh asks again.
        m_runtimeNotes.append(QStringLiteral("%1: %2 would not say whether it accepts it: %3").arg(where, ytDlpName, *failure));
        co_return std::nullopt;
    }
    if (!verdict.accepted) {
        m_runtimeNotes.append(QStringLiteral("%1: %2 does not accept it (\"JS runtimes: %3\")").arg(where, ytDlpName, verdict.said));
        co_return std::nullopt;
    }
    co_return runtime;
}

QCoro::Task<void> ToolLocator::refresh()
{
    QPointer<ToolLocator> self(this);
    ToolProbe ytDlp;
    ytDlp.path = ytDlpPath();
    // An empty path never equals ownYtDlp's path, so a missing yt-dlp is not counted as Lumora's
    // copy.
    ytDlp.lumoraCopy = ytDlp.path == ownYtDlp();
    if (ytDlp.path.isEmpty()) {
        ytDlp.problem = QStringLiteral("not found");
    } else {
        try {
            auto asking = versionOf(ytDlp.path, QStringLiteral("--version"), kProbeTimeout);
            ytDlp.version = co_await asking;
        } catch (const ShellError &error) {
            ytDlp.problem = QString::fromUtf8(error.what());
        }
        if (!self)
            co_return;
    }
    // Set before the runtime search, so tryRuntime's notes can name yt-dlp's version.
    m_ytDlp = ytDlp;
    m_runtimeNotes.clear();
    // A yt-dlp that predates --js-runtimes cannot be asked; its successor will be.
    const QString judge = ytDlp.usable() && knowsJsRuntimes(ytDlp.version) ? ytDlp.path : QString();
    std::optional<JsRuntime> runtime;
    const QList<RuntimeCandidate> candidates = runtimeCandidates();
    // Stops at the first runtime returned; the later candidates are not run.
    for (const RuntimeCandidate &candidate : candidates) {
        auto trying = tryRuntime(candidate, judge);
        runtime = co_await trying;
        if (!self)
            co_return;
        if (runtime)
            break;
    }
    // Left empty when no candidate qualified; toolPaths then passes no runtime.
    m_runtime = runtime;
    m_refreshed = true;
    qCDebug(lcUpdate).noquote() << QStringLiteral("yt-dlp in use: %1 %2; JavaScript runtime: %3")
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
        // ffmpeg takes a single-dash "-version". Its answer is remembered like any other version.
        auto asking = versionOf(probe.path, QStringLiteral("-version"), kProbeTimeout);
        const QString answer = co_await asking;
        probe.version = ToolVersion::ffmpegVersion(answer);
        // A version that cannot be parsed falls back to the raw first line.
        if (probe.version.isEmpty())
            probe.version = answer;
    } catch (const ShellError &error) {
        probe.problem = QString::fromUtf8(error.what());
    }
    co_return probe;
}
