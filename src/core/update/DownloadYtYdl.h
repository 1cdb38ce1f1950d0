// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QCoro/QCoroTask>
#include <QString>
#include <functional>

class HttpClient;

// What a tool archive must match before it is kept.
struct ArchiveCheck
{
    QString sha256;    // hex, as announced by the update service
    QString signature; // base64 Ed25519 signature of the digest
    QString publicKey; // base64 maker's key
};

// Fetches one tool archive into "<resource>/executable/<name>.zip" and unpacks the archives
// found there.
class DownloadYtYdl final
{
public:
    // Size assumed while a server announces none.
    static constexpr qint64 assumedSize = 58809665;
    using OnProgress = std::function<void(qint64 received, qint64 total)>;

    DownloadYtYdl(HttpClient &http, QString resourceDir);

    QString sourceUrl() const { return m_sourceUrl; }
    QString executableFolder() const;

    // https only; writes the archive only after a complete 200 answer that passes the check.
    QCoro::Task<void> download(OnProgress onProgress, QString name, QString url, ArchiveCheck check);
    // Unpacks every archive of the folder into it, then deletes the archive; `onUnpacked`
    // hears the name of each archive ("yt-dlp" for yt-dlp.zip) once it is unpacked.
    QCoro::Task<void> handleDownloadSuccess(std::function<void(const QString &name)> onUnpacked = {});

private:
    HttpClient &m_http;
    QString m_resourceDir;
    QString m_sourceUrl;
};
