// SPDX-License-Identifier: GPL-3.0-or-later
#include "update/UpdateService.h"

#include "LumoraVersion.h"
#include "data/StorageService.h"
#include "net/HttpClient.h"
#include "platform/PlatformInfo.h"
#include "util/LogCategories.h"

#include <QDebug>
#include <QUrlQuery>

#ifndef LUMORA_UPDATE_SERVICE_URL
// The build's default address; when it is empty, only the stored setting can configure a service.
#define LUMORA_UPDATE_SERVICE_URL ""
#endif

UpdateService::UpdateService(HttpClient &http, StorageService &storage) : m_http(http), m_storage(storage) {}

QString UpdateService::serviceUrl() const
{
    // The stored setting wins over the build default. It is trimmed, so a setting of only spaces
    // means no service.
    return m_storage.text(UpdateSettingsKey::serviceUrl, QStringLiteral(LUMORA_UPDATE_SERVICE_URL)).trimmed();
}

QUrl UpdateService::requestUrl() const
{
    QString base = serviceUrl();
    // Trailing slashes are stripped, so a base ending in "/" or "//" leads to the same
    // ".../version.php" as one without.
    while (base.endsWith(QLatin1Char('/')))
        base.chop(1);
    QUrl url(base + QStringLiteral("/version.php"));
    QUrlQuery query;
    query.addQueryItem(QStringLiteral("current_version"), QStringLiteral(LUMORA_VERSION));
    // Sends the versions recorded in storage, not versions read from the files on disk.
    query.addQueryItem(QStringLiteral("ytdlp_version"), m_storage.ytdlpVersion());
    query.addQueryItem(QStringLiteral("ffmpeg_version"), m_storage.ffmpegVersion());
    query.addQueryItem(QStringLiteral("os"), PlatformInfo::updateServiceOsName());
    query.addQueryItem(QStringLiteral("app_name"), QStringLiteral("lumora"));
    url.setQuery(query);
    return url;
}

QCoro::Task<std::optional<UpdateInfo>> UpdateService::checkVersion()
{
    if (!isConfigured()) {
        qCDebug(lcUpdate) << "No update service configured";
        co_return std::nullopt;
    }
    const QUrl url = requestUrl();
    auto request = m_http.get(url);
    // Only the status is judged below; anything other than 200 means no answer.
    const HttpResponse response = co_await request;
    qCDebug(lcUpdate) << "update check status" << response.status;
    if (response.status != 200)
        co_return std::nullopt;
    // Parsed without throwing, so invalid JSON becomes a discarded value that is handed to
    // fromJson as is. An UpdateAnswerError from fromJson means no answer.
    const nlohmann::json object =
        nlohmann::json::parse(response.body.constData(), response.body.constData() + response.body.size(), nullptr, false);
    std::optional<UpdateInfo> info;
    try {
        info = UpdateInfo::fromJson(object);
    } catch (const UpdateAnswerError &error) {
        qCDebug(lcUpdate) << "Unusable update answer:" << error.what();
        co_return std::nullopt;
    }
    // An answer lacking either tool's entry counts as no answer, so callers can rely on both being
    // present.
    if (!info->ytdlp || !info->ffmpeg) {
        qCDebug(lcUpdate) << "Update answer without the tools";
        co_return std::nullopt;
    }
    co_return info;
}

UpdateDecision decideUpdate(const std::optional<UpdateInfo> &answer, bool ytDlpPresent, bool ffmpegPresent)
{
    UpdateDecision decision;
    decision.info = answer;
    // Without a complete answer the decision requests nothing and passes the answer through
    // unchanged.
    if (!answer || !answer->ytdlp || !answer->ffmpeg)
        return decision;
    // A program update comes first: the tools are left alone, whatever their own flags say.
    if (answer->needUpdate) {
        decision.applicationUpdate = true;
        return decision;
    }
    // Nothing is fetched only when neither tool is flagged and both files are present.
    if (!answer->ytdlp->needUpdate && !answer->ffmpeg->needUpdate && ytDlpPresent && ffmpegPresent)
        return decision;
    UpdateInfo ytdlp = *answer->ytdlp;
    UpdateInfo ffmpeg = *answer->ffmpeg;
    // A missing file forces that tool's fetch. Example: the service says ffmpeg is current, but
    // ffmpegPresent is false, so ffmpeg.needUpdate becomes true and toolsNeeded is set, while
    // yt-dlp keeps its own flag.
    ytdlp.needUpdate = ytdlp.needUpdate || !ytDlpPresent;
    ffmpeg.needUpdate = ffmpeg.needUpdate || !ffmpegPresent;
    // copyWith takes ffmpeg first, then yt-dlp.
    decision.info = answer->copyWith(ffmpeg, ytdlp);
    decision.toolsNeeded = true;
    return decision;
}
