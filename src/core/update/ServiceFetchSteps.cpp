// SPDX-License-Identifier: GPL-3.0-or-later
#include "update/ServiceFetchSteps.h"

#include "data/StorageService.h"
#include "platform/PlatformInfo.h"
#include "update/ToolInstaller.h"
#include "update/UpdateService.h"
#include "util/LogCategories.h"

#include <QDebug>

#ifndef LUMORA_TOOL_SIGNING_PUBLIC_KEY
#define LUMORA_TOOL_SIGNING_PUBLIC_KEY ""
#endif

namespace {
// Parameters by value: a step may outlive whoever made it.
QCoro::Task<void> installArchive(HttpClient *http, StorageService *storage, QString toolFolder, ServiceArchive archive,
                                 QString announcedVersion, ToolFetchStep::OnProgress onProgress)
{
    // installArchive owns nothing: http and storage are pointers that must stay valid until the
    // install has finished.
    ToolInstaller installer(*http, toolFolder);
    auto installing = installer.installFromService(archive, std::move(onProgress));
    co_await installing;
    // The version is stored only after the install finished without throwing. Any tool not named
    // "yt-dlp" is recorded as ffmpeg.
    if (archive.tool == QLatin1String("yt-dlp"))
        storage->setYtdlpVersion(announcedVersion);
    else
        storage->setFfmpegVersion(announcedVersion);
}
} // namespace

QList<ToolFetchStep> serviceFetchSteps(HttpClient &http, StorageService &storage, const QString &toolFolder,
                                       const UpdateInfo &answer)
{
    qCDebug(lcUpdate).noquote() << answer.toString();
    // The stored setting is read once per call and falls back to the key given at build time,
    // which is empty when the build gives none. Every step of this call uses the same key.
    const QString publicKey =
        storage.text(UpdateSettingsKey::signingPublicKey, QStringLiteral(LUMORA_TOOL_SIGNING_PUBLIC_KEY));
    QList<ToolFetchStep> steps;
    const auto add = [&](const std::shared_ptr<const UpdateInfo> &tool, const QString &name, const QString &fileName,
                         const QString &versionOption) {
        // A tool missing from the answer, or not marked as needing an update, gets no step.
        if (!tool || !tool->needUpdate)
            return;
        qCDebug(lcUpdate).noquote() << name + QStringLiteral(" update due");
        // The archive is built now, from the answer as it is, so a step does not read the answer
        // again later.
        const ServiceArchive archive{name,          fileName,        versionOption, QUrl(tool->downloadUrl),
                                     tool->sha256, tool->signature, publicKey};
        // http and storage are captured by address and everything else by value, so the caller
        // must keep those two alive for as long as a step may run.
        steps.append({name, tool->downloadUrl,
                      [http = &http, storage = &storage, toolFolder, archive,
                       version = tool->latestVersion](ToolFetchStep::OnProgress onProgress) {
                          return installArchive(http, storage, toolFolder, archive, version, std::move(onProgress));
                      }});
    };
    // The calls' order sets the steps' order: yt-dlp comes before ffmpeg.
    add(answer.ytdlp, QStringLiteral("yt-dlp"), PlatformInfo::ytDlpFileName(), QStringLiteral("--version"));
    add(answer.ffmpeg, QStringLiteral("ffmpeg"), PlatformInfo::ffmpegFileName(), QStringLiteral("-version"));
    return steps;
}
