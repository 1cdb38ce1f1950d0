#include "update/ToolBootstrap.h"

#include "data/StorageService.h"
#include "update/DownloadYtYdl.h"
#include "update/UpdateService.h"

#include <QDebug>
#include <QDir>
#include <QFile>
#include <QPointer>
#include <cmath>

#ifndef LUMORA_TOOL_SIGNING_PUBLIC_KEY
#define LUMORA_TOOL_SIGNING_PUBLIC_KEY ""
#endif

ToolBootstrap::ToolBootstrap(HttpClient &http, StorageService &storage, QString resourceDir, UpdateInfo updateInfo,
                             std::function<void(bool)> onDone, QObject *parent)
    : QObject(parent), m_http(http), m_storage(storage), m_resourceDir(std::move(resourceDir)),
      m_updateInfo(std::move(updateInfo)), m_onDone(std::move(onDone))
{
}

QCoro::Task<void> ToolBootstrap::start()
{
    qDebug().noquote() << m_updateInfo.toString();
    m_downloads.clear();
    if (m_updateInfo.ytdlp && m_updateInfo.ytdlp->needUpdate) {
        qDebug() << "check co update ydl";
        m_downloads.append({QStringLiteral("yt-dlp"), m_updateInfo.ytdlp->downloadUrl});
    }
    if (m_updateInfo.ffmpeg && m_updateInfo.ffmpeg->needUpdate) {
        qDebug() << "check co update ffmpge";
        m_downloads.append({QStringLiteral("ffmpeg"), m_updateInfo.ffmpeg->downloadUrl});
    }
    qDebug() << "total:" << m_downloads.size();
    Q_EMIT changed();
    auto run = handleDownload();
    co_await run;
}

QCoro::Task<void> ToolBootstrap::handleDownload()
{
    QPointer<ToolBootstrap> self(this);
    std::optional<QString> failure;
    try {
        const QString publicKey =
            m_storage.text(UpdateSettingsKey::signingPublicKey, QStringLiteral(LUMORA_TOOL_SIGNING_PUBLIC_KEY));
        for (const auto &[name, url] : std::as_const(m_downloads)) {
            const UpdateInfo &tool = name == QLatin1String("yt-dlp") ? *m_updateInfo.ytdlp : *m_updateInfo.ffmpeg;
            DownloadYtYdl downloader(m_http, m_resourceDir);
            m_progress = 0;
            DownloadYtYdl::OnProgress onProgress = [self](qint64 received, qint64 total) {
                if (self)
                    self->startDownloadSimulation(received, total);
            };
            auto fetch = downloader.download(onProgress, name, url, ArchiveCheck{tool.sha256, tool.signature, publicKey});
            co_await fetch;
            if (!self)
                co_return;
            ++m_doneCount;
            Q_EMIT changed();
        }
        DownloadYtYdl unpacker(m_http, m_resourceDir);
        auto unpack = unpacker.handleDownloadSuccess();
        co_await unpack;
        if (!self)
            co_return;
        m_storage.setYtdlpVersion(m_updateInfo.ytdlp ? m_updateInfo.ytdlp->latestVersion : QString());
        m_storage.setFfmpegVersion(m_updateInfo.ffmpeg ? m_updateInfo.ffmpeg->latestVersion : QString());
        m_error.clear();
    } catch (const std::exception &error) {
        failure = QString::fromUtf8(error.what());
    }
    if (!self)
        co_return;
    if (failure) {
        qDebug().noquote() << QStringLiteral("download error: ") + *failure;
        m_error = *failure;
        // Archives of this run that were not unpacked would be unpacked by a later, unrelated run.
        const QString folder = DownloadYtYdl(m_http, m_resourceDir).executableFolder();
        for (const QFileInfo &archive : QDir(folder).entryInfoList({QStringLiteral("*.zip")}, QDir::Files))
            QFile::remove(archive.absoluteFilePath());
    }
    Q_EMIT changed();
    if (m_onDone)
        m_onDone(false);
}

void ToolBootstrap::startDownloadSimulation(qint64 received, qint64 total)
{
    const double x = total > 0 ? double(received) / double(total) : 0;
    m_progress = x >= 0.99 ? 1.0 : x;
    Q_EMIT changed();
}

QString ToolBootstrap::headline() const
{
    return m_progress >= 1.0 && m_doneCount == totalCountDownload() ? QStringLiteral("Processing")
                                                                     : QStringLiteral("Lumora is downloading resources...");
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
