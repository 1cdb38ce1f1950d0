// SPDX-License-Identifier: GPL-3.0-or-later
#include "update/ToolUpdateFlow.h"

#include "data/StorageService.h"
#include "net/HttpClient.h"
#include "platform/PlatformInfo.h"
#include "shell/ProcessRunner.h"
#include "shell/ProgramCall.h"
#include "update/ServiceFetchSteps.h"
#include "update/SignatureVerifier.h"
#include "update/ToolBootstrap.h"
#include "update/ToolInstaller.h"
#include "update/ToolLocator.h"
#include "update/ToolSettings.h"
#include "update/ToolVersion.h"
#include "update/UpdateService.h"
#include "util/LogCategories.h"
#include "util/WorkerTask.h"

#include <QCoro/QCoroSignal>
#include <QCryptographicHash>
#include <QDebug>
#include <QFile>
#include <QFileInfo>
#include <QPointer>
#include <QSysInfo>
#include <algorithm>

namespace {
// The Qt resource holding the key used when no replacement key file is set.
const QString kShippedKey = QStringLiteral(":/keys/yt-dlp-release-keyring.gpg");

// Hashes on a worker so a large program does not block the event loop. An unreadable file gives an
// empty string, which never equals a hex digest, so the comparison below reports an update due.
QCoro::Task<QString> sha256OfFile(QString path)
{
    std::function<QString()> work = [path] {
        QFile file(path);
        QCryptographicHash hash(QCryptographicHash::Sha256);
        if (!file.open(QIODevice::ReadOnly) || !hash.addData(&file))
            return QString();
        return QString::fromLatin1(hash.result().toHex());
    };
    auto hashing = onWorker<QString>(std::move(work));
    co_return co_await hashing;
}

// Runs python3 --version and parses the text after the first space, e.g. "Python 3.11.4" gives
// 3.11.4, which is at least 3.9. Unparseable text gives a null version, which compares below 3.9.
// A missing, failing or hanging python3 also yields false.
QCoro::Task<bool> hasPython39()
{
    try {
        const QString python = QStringLiteral("python3");
        const QStringList arguments{QStringLiteral("--version")};
        const QString answer = co_await callProgram(python, arguments, std::chrono::seconds(30));
        const QVersionNumber version = QVersionNumber::fromString(answer.section(QLatin1Char(' '), 1).trimmed());
        co_return version >= QVersionNumber(3, 9);
    } catch (const ShellError &) {
        co_return false;
    }
}

QString describeInUse(const ToolStatus &status)
{
    if (status.path.isEmpty())
        return QStringLiteral("none");
    return status.lumoraCopy ? QStringLiteral("Lumora's copy") : QStringLiteral("the system's");
}

// Parameters by value: each step may outlive whoever made it.
QCoro::Task<void> installYtDlp(HttpClient *http, StorageService *storage, ToolLocator *locator, ReleaseAsset asset,
                               ToolFetchStep::OnProgress onProgress)
{
    ToolInstaller installer(*http, locator->toolFolder());
    // Read before installing, because afterwards Lumora's file exists whether or not it replaced
    // one. The value decides whether the old channel becomes the previous one.
    const bool replacesACopy = QFileInfo(locator->ownYtDlp()).isFile();
    auto installing = installer.installYtDlp(asset, PlatformInfo::ytDlpFileName(), onProgress);
    const QString version = co_await installing;
    // Recording the version, the channel and the locator's memory lets the next refresh take the
    // new copy's answer without running it.
    storage->setYtdlpVersion(version);
    ToolSettings(*storage).recordYtdlpInstall(asset.channel, replacesACopy);
    locator->remember(locator->ownYtDlp(), version);
}

QCoro::Task<void> installDeno(HttpClient *http, ToolLocator *locator, ReleaseAsset asset, bool unlessAccepted,
                              ToolFetchStep::OnProgress onProgress)
{
    if (unlessAccepted) {
        // The yt-dlp just installed judges the runtime its predecessor could not (when its
        // install failed, nothing is judged and nothing fetched).
        co_await locator->refresh();
        if (const std::optional<JsRuntime> &runtime = locator->runtime()) {
            qInfo().noquote() << QStringLiteral("yt-dlp can use %1: no Deno is fetched").arg(runtime->argument());
            co_return;
        }
    }
    ToolInstaller installer(*http, locator->toolFolder());
    auto installing = installer.installDeno(asset, QStringLiteral("deno"), onProgress);
    const QString version = co_await installing;
    // Unlike yt-dlp's version, Deno's is remembered with its kind in front.
    locator->remember(locator->ownDeno(), QStringLiteral("deno ") + version);
}
} // namespace

ToolUpdateFlow::ToolUpdateFlow(HttpClient &http, StorageService &storage, ToolLocator &locator, QObject *parent)
    : QObject(parent), m_http(http), m_storage(storage), m_locator(locator),
      m_clock([] { return QDateTime::currentDateTimeUtc(); })
{
}

// Built afresh on each call, so a change to the service setting takes effect at once. A configured
// service replaces the release pages for every check.
bool ToolUpdateFlow::usesService() const
{
    return UpdateService(m_http, m_storage).isConfigured();
}

// Uses the replacement key file when one is set, else the shipped key. On failure it fills
// `*error` and returns an empty key, so `error` must not be null.
QByteArray ToolUpdateFlow::ytDlpSigningKey(QString *error) const
{
    const QString replacement = ToolSettings(m_storage).ytdlpSigningKeyFile();
    QFile file(replacement.isEmpty() ? kShippedKey : replacement);
    if (!file.open(QIODevice::ReadOnly)) {
        *error = QStringLiteral("Cannot read yt-dlp's release signing key %1: %2").arg(file.fileName(), file.errorString());
        return {};
    }
    return file.readAll();
}

// With updates off, a check is never due. With a service, one is due at every call. Otherwise one
// is due once checkIntervalSeconds have passed since the last check. Before any check, it is due
// when yt-dlp is unusable, its version has no date, or that date is more than maxYtDlpAgeDays old.
// It is also due when no runtime was accepted.
bool ToolUpdateFlow::isAutomaticCheckDue() const
{
    const ToolSettings settings(m_storage);
    if (!settings.autoUpdateTools())
        return false;
    if (usesService())
        return true;
    const QDateTime now = m_clock();
    const QDateTime last = settings.checkedAt();
    if (last.isValid())
        return last.secsTo(now) >= checkIntervalSeconds || last > now;
    const ToolProbe &ytDlp = m_locator.ytDlp();
    const QDate released = ToolVersion::ytDlpDate(ytDlp.version);
    const bool outdated = !ytDlp.usable() || !released.isValid() || released.daysTo(now.date()) > maxYtDlpAgeDays;
    return outdated || !m_locator.runtime();
}

QCoro::Task<std::optional<ToolCheck>> ToolUpdateFlow::checkIfDue()
{
    // A second caller gets no result instead of waiting. check() is the call that joins a running
    // check.
    if (m_checking)
        co_return std::nullopt;
    // The tools are looked at also when updates are off: downloads need the runtime found.
    QPointer<ToolUpdateFlow> self(this);
    co_await m_locator.refresh();
    // The flow may be destroyed during the refresh; the QPointer turns null then, and no member is
    // touched.
    if (!self || !isAutomaticCheckDue())
        co_return std::nullopt;
    co_return co_await check();
}

QCoro::Task<ToolCheck> ToolUpdateFlow::check()
{
    if (m_checking)
        co_return co_await qCoro(this, &ToolUpdateFlow::checked);
    QPointer<ToolUpdateFlow> self(this);
    m_checking = true;
    // A failed check counts too: it is tried again the next day, not at every start.
    ToolSettings(m_storage).setCheckedAt(m_clock());
    ToolCheck result;
    try {
        // One co_await a statement: GCC 12 destroys temporaries of a conditional co_await twice.
        if (usesService())
            result = co_await checkService();
        else
            result = co_await checkReleases();
    } catch (const std::exception &error) {
        result.error = QString::fromUtf8(error.what());
    }
    // If the flow was destroyed meanwhile, the result is still returned, but no member is touched
    // and no signal is sent.
    if (!self)
        co_return result;
    // Cleared before the signal, so a slot connected to checked can start a new check.
    m_checking = false;
    m_lastCheck = result;
    if (!result.error.isEmpty())
        qInfo().noquote() << QStringLiteral("Tool update check: ") + result.error;
    Q_EMIT checked(result);
    co_return result;
}

QCoro::Task<ToolCheck> ToolUpdateFlow::checkService()
{
    QPointer<ToolUpdateFlow> self(this);
    ToolCheck result;
    result.fromService = true;
    co_await m_locator.refresh();
    if (!self)
        co_return result;
    UpdateService service(m_http, m_storage);
    std::optional<UpdateInfo> answer;
    try {
        answer = co_await service.checkVersion();
        // An empty answer is recorded as the error, but the check goes on. The rows are still
        // filled from the local probes, and decideUpdate receives the empty answer.
        if (!answer)
            result.error = QStringLiteral("The update service at %1 gave no usable answer").arg(service.serviceUrl());
    } catch (const std::exception &error) {
        result.error = QStringLiteral("Cannot reach the update service at %1: %2")
                           .arg(service.serviceUrl(), QString::fromUtf8(error.what()));
    }
    if (!self)
        co_return result;
    // Whether Lumora's own yt-dlp and ffmpeg exist is part of what decideUpdate weighs.
    const UpdateDecision decision = decideUpdate(answer, QFileInfo(m_locator.ownYtDlp()).isFile(),
                                                 QFileInfo(m_locator.ownFfmpeg()).isFile());
    result.answer = decision.info;
    result.applicationUpdate = decision.applicationUpdate;

    const ToolProbe &ytDlp = m_locator.ytDlp();
    ToolStatus yt{QStringLiteral("yt-dlp"), ytDlp.path, ytDlp.version, ytDlp.lumoraCopy, {}, false, ytDlp.problem};
    const ToolProbe ffmpegProbe = co_await m_locator.probeFfmpeg();
    if (!self)
        co_return result;
    ToolStatus ffmpeg{QStringLiteral("ffmpeg"), ffmpegProbe.path, ffmpegProbe.version, ffmpegProbe.lumoraCopy,
                      {},                       false,            ffmpegProbe.problem};
    if (decision.info) {
        yt.newest = decision.info->ytdlp->latestVersion;
        ffmpeg.newest = decision.info->ffmpeg->latestVersion;
        // A tool is due only when the decision needs tools at all and the service marks that tool
        // for update.
        yt.updateDue = decision.toolsNeeded && decision.info->ytdlp->needUpdate;
        ffmpeg.updateDue = decision.toolsNeeded && decision.info->ffmpeg->needUpdate;
    }
    // The service supplies no Deno. The row shows the runtime yt-dlp accepted when there is one,
    // else this note.
    ToolStatus deno{QStringLiteral("Deno"), {}, {}, false, {}, false, QStringLiteral("the update service offers none")};
    if (const auto &runtime = m_locator.runtime())
        deno = {QStringLiteral("Deno"), runtime->path, runtime->kind + QLatin1Char(' ') + runtime->version,
                runtime->lumoraCopy, {}, false, {}};
    result.tools = {yt, deno, ffmpeg};
    result.runtimeNotes = m_locator.runtimeNotes();
    co_return result;
}

QCoro::Task<ToolCheck> ToolUpdateFlow::checkReleases()
{
    QPointer<ToolUpdateFlow> self(this);
    ToolCheck result;
    co_await m_locator.refresh();
    if (!self)
        co_return result;
    const ToolSettings settings(m_storage);
    QString keyError;
    // A key that cannot be read fails only the yt-dlp lookup. Deno and ffmpeg are still checked.
    const QByteArray key = ytDlpSigningKey(&keyError);
    const YtDlpChannel channel = settings.ytdlpChannel();
    result.ytDlpChannel = channel;
    ReleaseSource source(m_http, channel, settings.ytdlpReleaseUrl(channel), settings.denoReleaseUrl(), key);
    const QString architecture = QSysInfo::currentCpuArchitecture();
    QStringList errors;

    // yt-dlp: due when the newest release of the channel is later than the copy in use, or
    // when Lumora's copy came from the other channel (then even when it is older).
    const ToolProbe ytDlp = m_locator.ytDlp();
    ToolStatus yt{QStringLiteral("yt-dlp"), ytDlp.path, ytDlp.version, ytDlp.lumoraCopy, {}, false, ytDlp.problem};
    // Only Lumora's copy has a recorded channel, so a system yt-dlp never counts as from another
    // channel.
    if (ytDlp.lumoraCopy)
        result.ytDlpCopyChannel = settings.installedYtdlpChannel();
    const bool channelChanged = result.ytDlpCopyChannel && *result.ytDlpCopyChannel != channel;
    // An empty name means no asset fits from the architecture alone. The name is then asked again
    // with whether python3 3.9 or later is present.
    QString assetName = ReleaseSource::ytDlpAssetName(architecture, false);
    if (assetName.isEmpty()) {
        const bool python = co_await hasPython39();
        assetName = ReleaseSource::ytDlpAssetName(architecture, python);
    }
    std::optional<ReleaseAsset> ytDlpAsset;
    try {
        if (!keyError.isEmpty())
            throw ReleaseError(keyError.toStdString());
        ytDlpAsset = co_await source.latestYtDlp(assetName);
    } catch (const ReleaseError &error) {
        yt.note = QString::fromUtf8(error.what());
        yt.checkFailed = true;
        errors.append(yt.note);
    }
    if (!self)
        co_return result;
    if (ytDlpAsset) {
        yt.newest = ytDlpAsset->version;
        // Checked in order: an unusable copy, a copy from another channel, then a version
        // comparison. When the release tells no version, a system copy is always replaced, and
        // Lumora's copy is compared by SHA-256 digest.
        if (!ytDlp.usable())
            yt.updateDue = true;
        else if (channelChanged) {
            yt.updateDue = true;
            yt.note = QStringLiteral("the copy in use is from the %1 channel")
                          .arg(YtDlpChannels::name(*result.ytDlpCopyChannel));
        } else if (!ytDlpAsset->version.isEmpty())
            yt.updateDue = ToolVersion::isNewerYtDlp(ytDlpAsset->version, ytDlp.version);
        else if (!ytDlp.lumoraCopy) // the address tells no version: the signed program replaces the system's
            yt.updateDue = true;
        else { // the address tells no version: compare the programs
            const QString digest = co_await sha256OfFile(ytDlp.path);
            if (!self)
                co_return result;
            yt.updateDue = digest != ytDlpAsset->sha256;
        }
        // Only a due release is kept, so makeFetch adds a yt-dlp step only when one is needed.
        if (yt.updateDue)
            result.ytDlpRelease = ytDlpAsset;
    }

    // Deno: fetched when the yt-dlp in use accepts none of the runtimes found, and kept current
    // once it is Lumora's. A runtime that a yt-dlp too old to judge cannot vouch for is judged
    // by the new yt-dlp once it is installed, and Deno fetched then when that one refuses it.
    const std::optional<JsRuntime> runtime = m_locator.runtime();
    // True when the runtime was found by its answer alone and yt-dlp is about to be replaced. The
    // new yt-dlp then gets to accept or refuse it.
    const bool judgedLater = runtime && !runtime->judged && yt.updateDue;
    ToolStatus deno{QStringLiteral("Deno"), {}, {}, false, {}, false, {}};
    if (runtime)
        deno = {QStringLiteral("Deno"), runtime->path, runtime->kind + QLatin1Char(' ') + runtime->version,
                runtime->lumoraCopy, {}, false, {}};
    // A system runtime that need not wait for the new yt-dlp is used as it is, so Deno's releases
    // are not even looked up.
    if (runtime && !runtime->lumoraCopy && !judgedLater) {
        deno.note = QStringLiteral("yt-dlp uses the system's %1; Lumora fetches none").arg(runtime->kind);
    } else {
        std::optional<ReleaseAsset> denoAsset;
        try {
            auto asking = source.latestDeno(ReleaseSource::denoTarget(architecture));
            denoAsset = co_await asking;
        } catch (const ReleaseError &error) {
            deno.note = QString::fromUtf8(error.what());
            deno.checkFailed = true;
            errors.append(deno.note);
        }
        if (!self)
            co_return result;
        if (denoAsset) {
            deno.newest = denoAsset->version;
            if (!runtime) {
                deno.updateDue = true;
                deno.note = QStringLiteral("yt-dlp accepts no JavaScript runtime found here");
            } else if (judgedLater) {
                deno.note = QStringLiteral("fetched after yt-dlp if the new yt-dlp does not accept the %1 found")
                                .arg(runtime->kind);
                // The release is queued while updateDue stays false. installDeno refreshes after
                // the new yt-dlp is in place and fetches Deno only if that yt-dlp still accepts no
                // runtime.
                result.denoUnlessAccepted = true;
                result.denoRelease = denoAsset;
            } else {
                // For example, release 2.1.4 against a runtime at 2.0.0 is due; an equal or older
                // release is not.
                deno.updateDue = QVersionNumber::fromString(denoAsset->version) > QVersionNumber::fromString(runtime->version);
            }
            if (deno.updateDue)
                result.denoRelease = denoAsset;
        }
    }
    result.runtimeNotes = m_locator.runtimeNotes();

    const ToolProbe ffmpegProbe = co_await m_locator.probeFfmpeg();
    if (!self)
        co_return result;
    // There is no ffmpeg release source here, so the row never marks an update due. Its note tells
    // whether ffmpeg was found.
    ToolStatus ffmpeg{QStringLiteral("ffmpeg"), ffmpegProbe.path, ffmpegProbe.version, ffmpegProbe.lumoraCopy, {}, false,
                      ffmpegProbe.usable() ? QStringLiteral("no release source; it comes from the system or an update service")
                                           : QStringLiteral("not found: install the system's ffmpeg")};
    result.tools = {yt, deno, ffmpeg};
    // Empty when both lookups succeeded, which is how callers tell a clean check.
    result.error = errors.join(QStringLiteral("; "));
    for (const ToolStatus &status : std::as_const(result.tools))
        qCDebug(lcUpdate).noquote() << QStringLiteral("%1: %2 %3 (%4), newest %5%6")
                                  .arg(status.name, status.version, status.path, describeInUse(status), status.newest,
                                       status.updateDue ? QStringLiteral(", due") : QString());
    co_return result;
}

std::unique_ptr<ToolBootstrap> ToolUpdateFlow::makeFetch(const ToolCheck &check, std::function<void(bool)> onDone)
{
    QPointer<ToolUpdateFlow> self(this);
    auto finish = [self]() -> QCoro::Task<void> {
        if (self)
            co_await self->afterInstall();
    };
    // A service check turns its answer into steps; a missing answer becomes a default UpdateInfo.
    if (check.fromService)
        return std::make_unique<ToolBootstrap>(
            serviceFetchSteps(m_http, m_storage, m_locator.toolFolder(), check.answer.value_or(UpdateInfo{})), finish,
            std::move(onDone));
    QList<ToolFetchStep> steps;
    // Plain pointers and the asset are copied into each step. A step may run after this call
    // returns, so nothing of `check` is referenced later.
    HttpClient *http = &m_http;
    StorageService *storage = &m_storage;
    ToolLocator *locator = &m_locator;
    if (const auto asset = check.ytDlpRelease)
        steps.append({QStringLiteral("yt-dlp"), asset->url.toString(), [http, storage, locator, asset](auto onProgress) {
                          return installYtDlp(http, storage, locator, *asset, std::move(onProgress));
                      }});
    // Deno comes after yt-dlp on purpose. A conditional Deno step refreshes and lets the newly
    // installed yt-dlp judge the runtime first.
    if (const auto asset = check.denoRelease)
        steps.append({QStringLiteral("Deno"), asset->url.toString(),
                      [http, locator, asset, unlessAccepted = check.denoUnlessAccepted](auto onProgress) {
                          return installDeno(http, locator, *asset, unlessAccepted, std::move(onProgress));
                      }});
    return std::make_unique<ToolBootstrap>(std::move(steps), finish, std::move(onDone));
}

// Refreshes the locator, then corrects the last check's yt-dlp row to match the copy now in use.
// Finally it tells listeners the tools changed.
QCoro::Task<void> ToolUpdateFlow::afterInstall()
{
    QPointer<ToolUpdateFlow> self(this);
    co_await m_locator.refresh();
    if (!self)
        co_return;
    if (m_lastCheck)
        describeYtDlpInUse(*m_lastCheck);
    Q_EMIT toolsChanged();
}

void ToolUpdateFlow::describeYtDlpInUse(ToolCheck &check) const
{
    // The last check saw the yt-dlp of before: a failed download's row would offer the update
    // that has just been installed.
    auto status = std::find_if(check.tools.begin(), check.tools.end(),
                               [](const ToolStatus &tool) { return tool.name == QLatin1String("yt-dlp"); });
    const ToolProbe &inUse = m_locator.ytDlp();
    // Nothing is done when there is no yt-dlp row, or when the copy in use has the same path and
    // version the check saw.
    if (status == check.tools.end() || (status->version == inUse.version && status->path == inUse.path))
        return;
    status->path = inUse.path;
    status->version = inUse.version;
    status->lumoraCopy = inUse.lumoraCopy;
    status->note.clear();
    check.ytDlpCopyChannel.reset();
    if (inUse.lumoraCopy)
        check.ytDlpCopyChannel = ToolSettings(m_storage).installedYtdlpChannel();
    const bool otherChannel = check.ytDlpCopyChannel && *check.ytDlpCopyChannel != check.ytDlpChannel;
    // The check's rules are applied again to the new copy, but only by version and channel,
    // without digests. With no newest version known, only an unusable copy or another channel
    // makes it due.
    status->updateDue = !inUse.usable() || otherChannel ||
                        (!status->newest.isEmpty() && ToolVersion::isNewerYtDlp(status->newest, inUse.version));
    // Dropping the release when nothing is due stops a later fetch from the same check from
    // reinstalling what is already in place.
    if (!status->updateDue)
        check.ytDlpRelease.reset();
}

QCoro::Task<QString> ToolUpdateFlow::rollback(QString tool)
{
    // "deno" in any letter case selects Deno; every other name is treated as yt-dlp.
    const bool isDeno = tool.compare(QLatin1String("deno"), Qt::CaseInsensitive) == 0;
    const QString fileName = isDeno ? QStringLiteral("deno") : PlatformInfo::ytDlpFileName();
    ToolInstaller installer(m_http, m_locator.toolFolder());
    auto restoring = installer.rollback(fileName, QStringLiteral("--version"));
    QPointer<ToolUpdateFlow> self(this);
    const QString version = co_await restoring;
    if (!self)
        co_return version;
    // The restored copy's answer is remembered so the refresh in afterInstall does not run it
    // again.
    m_locator.remember(installer.pathOf(fileName), version);
    if (!isDeno) {
        m_storage.setYtdlpVersion(version);
        // Only yt-dlp records channels. The restored copy and the one it displaced trade places,
        // so their channels are swapped too.
        ToolSettings(m_storage).swapYtdlpChannels();
    }
    co_await afterInstall();
    co_return version;
}
