// SPDX-License-Identifier: GPL-3.0-or-later
#include "update/DownloadYtYdl.h"

#include "net/HttpClient.h"
#include "update/ArchiveVerifier.h"
#include "update/ZipExtractor.h"
#include "util/LogCategories.h"

#include <QDebug>
#include <QDir>
#include <QFile>
#include <QSaveFile>
#include <QUrl>

DownloadYtYdl::DownloadYtYdl(HttpClient &http, QString resourceDir) : m_http(http), m_resourceDir(std::move(resourceDir)) {}

QString DownloadYtYdl::executableFolder() const
{
    return m_resourceDir + QStringLiteral("/executable");
}

QCoro::Task<void> DownloadYtYdl::download(OnProgress onProgress, QString name, QString url, ArchiveCheck check)
{
    // This is recorded before the scheme check, so sourceUrl gives the last address asked for even
    // when it was refused.
    m_sourceUrl = url;
    const QUrl link(url);
    if (link.scheme().toLower() != QLatin1String("https") || !link.isValid())
        throw HttpError(QString(QStringLiteral("Refusing to fetch ") + name + QStringLiteral(" over anything but https: ") +
                                url)
                            .toStdString());
    QByteArray archive;
    // The total stays at assumedSize unless the server announces a positive length.
    qint64 total = assumedSize;
    qint64 received = 0;
    int failedStatus = 0;
    auto onStart = [&](int status, std::optional<qint64> length) {
        // A non-200 status is kept in failedStatus, so the check after the transfer refuses it
        // even when the stream itself returns 200.
        if (status != 200) {
            failedStatus = status;
            return false;
        }
        if (length && *length > 0)
            total = *length;
        return true;
    };
    auto onChunk = [&](const QByteArray &chunk) {
        // Each call reports the bytes received before this chunk. Completion (total, total) is
        // reported only after the whole answer has passed the status check.
        onProgress(received, total);
        archive.append(chunk);
        received += chunk.size();
    };
    int status = 0;
    try {
        auto transfer = m_http.stream(link, onStart, onChunk);
        status = co_await transfer;
    } catch (const HttpError &error) {
        qCDebug(lcUpdate) << "Fetching the tool failed:" << error.what();
        // It is only logged; the same HttpError goes on to the caller.
        throw;
    }
    if (status != 200 || failedStatus != 0)
        throw HttpError(QStringLiteral("Fetching %1 failed: the server answered %2").arg(name).arg(status).toStdString());
    onProgress(total, total);

    ArchiveVerifier::verify(name, archive, check.sha256, check.signature, check.publicKey);

    const QString folder = executableFolder();
    // mkpath also succeeds when the folder already exists.
    if (!QDir().mkpath(folder))
        throw HttpError(QString(QStringLiteral("Cannot create ") + folder).toStdString());
    const QString path = folder + QLatin1Char('/') + name + QStringLiteral(".zip");
    qCDebug(lcUpdate).noquote() << QStringLiteral("Tool folder: ") + folder;
    qCDebug(lcUpdate).noquote() << QStringLiteral("Tool file: ") + path;
    // QSaveFile replaces the target only on commit, so a failed write leaves no partial zip for
    // handleDownloadSuccess to unpack.
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(archive) != archive.size() || !file.commit())
        throw HttpError(QString(QStringLiteral("Cannot write ") + path + QStringLiteral(": ") + file.errorString())
                            .toStdString());
}

QCoro::Task<void> DownloadYtYdl::handleDownloadSuccess(std::function<void(const QString &name)> onUnpacked)
{
    const QString folder = executableFolder();
    // Archives are taken by name order: with yt-dlp.zip and ffmpeg.zip present, ffmpeg is unpacked
    // first.
    const QFileInfoList entries = QDir(folder).entryInfoList({QStringLiteral("*.zip")}, QDir::Files, QDir::Name);
    for (const QFileInfo &entry : entries) {
        std::optional<std::string> failure;
        try {
            auto unpacking = unzipFile(entry.absoluteFilePath(), folder);
            co_await unpacking;
        } catch (const std::exception &error) {
            // The error is held so the archive can be removed before it is thrown again as
            // ZipError. The first failure ends the loop, and later archives stay for the next
            // call.
            failure = error.what();
        }
        // An archive goes either way: one that cannot be unpacked would block every later update.
        QFile::remove(entry.absoluteFilePath());
        if (failure)
            throw ZipError(*failure);
        // completeBaseName drops the ".zip", so the callback hears "yt-dlp" for yt-dlp.zip.
        if (onUnpacked)
            onUnpacked(entry.completeBaseName());
    }
}
