// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "update/YtDlpChannel.h"

#include <QByteArray>
#include <QCoro/QCoroTask>
#include <QString>
#include <QUrl>
#include <stdexcept>

class HttpClient;

// The release pages could not tell what is current (no answer, a refused list); the message
// says what failed.
class ReleaseError : public std::runtime_error
{
public:
    using std::runtime_error::runtime_error;
};

// One program of a tool's newest release, with the digest it must have.
struct ReleaseAsset
{
    QString tool;    // "yt-dlp", "Deno"
    QString name;    // file name in the release
    QString version; // from the release's address; empty when it does not tell
    QUrl url;        // in the same release as the digest
    QString sha256;  // lower-case hex, from a list whose check passed
    YtDlpChannel channel = YtDlpChannel::stable; // yt-dlp's channel the release belongs to
};

// The makers' release pages: "<base>/latest/download/<file>", which redirects to the newest
// release. yt-dlp's digest list is verified with its release signing key before any line of
// it is used; Deno's digest comes from the same release over https.
class ReleaseSource final
{
public:
    static constexpr qint64 maxListBytes = 1024 * 1024;

    // `ytDlpBase` holds the releases of `ytDlpChannel`; every channel is checked the same way.
    ReleaseSource(HttpClient &http, YtDlpChannel ytDlpChannel, QString ytDlpBase, QString denoBase,
                  QByteArray ytDlpSigningKey);

    // The yt-dlp program for this machine: the standalone builds for x86-64 and ARM64, else
    // the zip application when Python 3.9 or later is there; empty when none fits.
    static QString ytDlpAssetName(const QString &cpuArchitecture, bool python39Available);
    // Deno's target triple for this machine; empty when Deno publishes none.
    static QString denoTarget(const QString &cpuArchitecture);
    static QString denoArchiveName(const QString &target);

    // The newest yt-dlp: SHA2-256SUMS and its signature, checked, and `assetName`'s line.
    QCoro::Task<ReleaseAsset> latestYtDlp(QString assetName);
    // The newest Deno: deno-<target>.zip with its .sha256sum.
    QCoro::Task<ReleaseAsset> latestDeno(QString target);

private:
    struct Fetched
    {
        QByteArray body;
        QUrl url;
    };
    QCoro::Task<Fetched> fetchSmall(QString tool, QString base, QString file);

    HttpClient &m_http;
    YtDlpChannel m_ytDlpChannel;
    QString m_ytDlpBase;
    QString m_denoBase;
    QByteArray m_ytDlpSigningKey;
};
