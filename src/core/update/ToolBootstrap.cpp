// SPDX-License-Identifier: GPL-3.0-or-later
#include "update/ToolBootstrap.h"

#include "data/StorageService.h"
#include "update/DownloadYtYdl.h"
#include "update/UpdateService.h"
#include "util/LogCategories.h"

#include <QDebug>
#include <QDir>
#include <QFile>
#include <QPointer>
#include <cmath>

#ifndef LUMORA_TOOL_SIGNING_PUBLIC_KEY
#define LUMORA_TOOL_SIGNING_PUBLIC_KEY ""
#endif

namespace {
// Parameters by value: the coroutine may outlive whoever started it.
QCoro::Task<void> fetchServiceArchive(HttpClient *http, QString resourceDir, QString name, QString url,
                                      ArchiveCheck check, ToolFetchStep::OnProgress onProgress)
{
    DownloadYtYdl downloader(*http, resourceDir);
    co_await downloader.download(onProgress, name, url, check);
}
} // namespace

ToolBootstrap::ToolBootstrap(HttpClient &http, StorageService &storage, QString resourceDir, UpdateInfo updateInfo,
                             std::function<void(bool)> onDone, QObject *parent)
    : QObject(parent), m_http(&http), m_storage(&storage), m_resourceDir(std::move(resourceDir)),
      m_updateInfo(std::move(updateInfo)), m_onDone(std::move(onDone))
{
}

ToolBootstrap::ToolBootstrap(QList<ToolFetchStep> steps, std::function<QCoro::Task<void>()> finish,
                             std::function<void(bool)> onDone, QObject *parent)
    : QObject(parent), m_onDone(std::move(onDone)), m_steps(std::move(steps)), m_finish(std::move(finish))
{
}

QList<QPair<QString, QString>> ToolBootstrap::downloads() const
{
    QList<QPair<QString, QString>> list;
    for (const ToolFetchStep &step : m_steps)
        list.append({step.name, step.url});
    return list;
}

void ToolBootstrap::listServiceDownloads()
{
    qCDebug(lcUpdate).noquote() << m_updateInfo->toString();
    m_steps.clear();
    const QString publicKey =
        m_storage->text(UpdateSettingsKey::signingPublicKey, QStringLiteral(LUMORA_TOOL_SIGNING_PUBLIC_KEY));
    const auto add = [&](const QString &name, const UpdateInfo &tool) {
        ArchiveCheck check{tool.sha256, tool.signature, publicKey};
        HttpClient *http = m_http;
        const QString resourceDir = m_resourceDir;
        const QString url = tool.downloadUrl;
        m_steps.append({name, url, [http, resourceDir, name, url, check](ToolFetchStep::OnProgress onProgress) {
                            return fetchServiceArchive(http, resourceDir, name, url, check, std::move(onProgress));
                        }});
    };
    if (m_updateInfo->ytdlp && m_updateInfo->ytdlp->needUpdate) {
        qCDebug(lcUpdate) << "yt-dlp update due";
        add(QStringLiteral("yt-dlp"), *m_updateInfo->ytdlp);
    }
    if (m_updateInfo->ffmpeg && m_updateInfo->ffmpeg->needUpdate) {
        qCDebug(lcUpdate) << "ffmpeg update due";
        add(QStringLiteral("ffmpeg"), *m_updateInfo->ffmpeg);
    }
    qCDebug(lcUpdate) << "Tool fetch steps:" << m_steps.size();
}

QCoro::Task<void> ToolBootstrap::start()
{
    if (m_updateInfo)
        listServiceDownloads();
    Q_EMIT changed();
    co_await handleDownload();
}

QCoro::Task<void> ToolBootstrap::unpackServiceArchives()
{
    // A tool's version is recorded once its archive is unpacked, never before.
    const UpdateInfo info = *m_updateInfo;
    StorageService *storage = m_storage;
    DownloadYtYdl unpacker(*m_http, m_resourceDir);
    auto unpacking = unpacker.handleDownloadSuccess([info, storage](const QString &name) {
        if (name == QLatin1String("yt-dlp") && info.ytdlp)
            storage->setYtdlpVersion(info.ytdlp->latestVersion);
        else if (name == QLatin1String("ffmpeg") && info.ffmpeg)
            storage->setFfmpegVersion(info.ffmpeg->latestVersion);
    });
    co_await unpacking;
}

QCoro::Task<void> ToolBootstrap::handleDownload()
{
    QPointer<ToolBootstrap> self(this);
    std::optional<QString> failure;
    try {
        for (const ToolFetchStep &step : std::as_const(m_steps)) {
            m_progress = 0;
            ToolFetchStep::OnProgress onProgress = [self](qint64 received, qint64 total) {
                if (self)
                    self->showFetchProgress(received, total);
            };
            co_await step.run(onProgress);
            if (!self)
                co_return;
            ++m_doneCount;
            Q_EMIT changed();
        }
        if (m_updateInfo)
            co_await unpackServiceArchives();
        if (!self)
            co_return;
        m_error.clear();
    } catch (const std::exception &error) {
        failure = QString::fromUtf8(error.what());
    }
    if (!self)
        co_return;
    if (m_finish) {
        try {
            co_await m_finish();
        } catch (const std::exception &error) {
            qWarning() << "After fetching the tools:" << error.what();
        }
        if (!self)
            co_return;
    }
    if (failure) {
        qCDebug(lcUpdate).noquote() << QStringLiteral("download error: ") + *failure;
        m_error = *failure;
        if (m_updateInfo) {
            // Archives of this run that were not unpacked would be unpacked by a later, unrelated run.
            const QString folder = DownloadYtYdl(*m_http, m_resourceDir).executableFolder();
            for (const QFileInfo &archive : QDir(folder).entryInfoList({QStringLiteral("*.zip")}, QDir::Files))
                QFile::remove(archive.absoluteFilePath());
        }
    }
    Q_EMIT changed();
    if (m_onDone)
        m_onDone(false);
}

void ToolBootstrap::showFetchProgress(qint64 received, qint64 total)
{
    const double x = total > 0 ? double(received) / double(total) : 0;
    m_progress = x >= 0.99 ? 1.0 : x;
    Q_EMIT changed();
}

bool ToolBootstrap::unpacking() const
{
    return m_progress >= 1.0 && m_doneCount == totalCountDownload();
}

bool ToolBootstrap::showsProgress() const
{
    return m_progress < 1.0 || m_doneCount < totalCountDownload();
}

QString ToolBootstrap::counterText() const
{
    return QStringLiteral("%1/%2").arg(m_doneCount).arg(totalCountDownload());
}

QString ToolBootstrap::percentText() const
{
    return QString::number(std::lround(m_progress * 100)) + QLatin1Char('%');
}
