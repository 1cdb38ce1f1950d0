// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "update/YtDlpChannel.h"

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <QUrl>

#include <optional>

class LocalMediaServer;
class StorageService;

// An OpenPGP key made at test time with the system's gpg in a private GNUPGHOME, signing the
// way yt-dlp's maintainers sign SHA2-256SUMS (a detached binary signature).
class OpenPgpTestKey final
{
public:
    OpenPgpTestKey() = default;
    ~OpenPgpTestKey(); // stops the gpg-agent of its GNUPGHOME
    Q_DISABLE_COPY_MOVE(OpenPgpTestKey)

    // Makes the key in `folder`; false, with the reason in `error`, when gpg fails.
    bool create(const QString &folder, QString *error);
    // The armored public key, as a file (for the setting ytdlpSigningKeyFile).
    QString publicKeyFile() const { return m_publicKeyFile; }
    QByteArray sign(const QByteArray &data) const;

private:
    QString m_home;
    QString m_publicKeyFile;
};

// One yt-dlp release as a test publishes it; the defaults make a good one.
struct PublishedYtDlp
{
    QString version;
    QByteArray program;                      // served under assetName
    QString assetName = QStringLiteral("yt-dlp_linux");
    bool listed = true;                      // false: SHA2-256SUMS has no line for assetName
    std::optional<QByteArray> listedBytes;   // the listed digest is of these bytes instead
    const OpenPgpTestKey *signer = nullptr;  // who signs the list (default: the pages' key)
    YtDlpChannel channel = YtDlpChannel::stable; // nightly: published in yt-dlp/yt-dlp-nightly-builds
};

// Mimics the makers' release pages on a LocalMediaServer: "<base>/latest/download/<file>"
// redirects (302) to "<base>/download/<tag>/<file>", where the files of the newest release are.
// yt-dlp's nightly builds have pages of their own, laid out and signed the same way.
class ReleasePages final
{
public:
    ReleasePages(LocalMediaServer &server, const OpenPgpTestKey &key);

    // https://127.0.0.1:<port>/yt-dlp/yt-dlp/releases, …/yt-dlp/yt-dlp-nightly-builds/releases
    QString ytDlpBase(YtDlpChannel channel = YtDlpChannel::stable) const;
    static QString ytDlpBasePath(YtDlpChannel channel);
    QString denoBase() const;  // https://127.0.0.1:<port>/denoland/deno/releases
    // Points the settings at these pages and their key, with automatic updates on.
    void configure(StorageService &storage) const;

    void publishYtDlp(const PublishedYtDlp &release);
    // deno-<target>.zip with `archive` and its .sha256sum (of `listedBytes` when given).
    void publishDeno(const QString &version, const QByteArray &archive,
                     const std::optional<QByteArray> &listedBytes = std::nullopt,
                     const QString &target = QStringLiteral("x86_64-unknown-linux-gnu"));
    // The route of a file in the newest release (to cut it off, slow it down, …).
    QString ytDlpFilePath(const QString &file, YtDlpChannel channel = YtDlpChannel::stable) const;
    QString denoFilePath(const QString &file) const;

private:
    void publish(const QString &basePath, const QString &tag, const QString &file, const QByteArray &bytes);

    LocalMediaServer &m_server;
    const OpenPgpTestKey &m_key;
    QString m_ytDlpTag;
    QString m_nightlyTag;
    QString m_denoTag;
};

// Stand-in programs for the tools, as shell scripts.
namespace StandIn {
// The oldest runtime versions a yt-dlp accepts, as yt_dlp/utils/_jsruntime.py lists them.
struct RuntimeMinimums
{
    QString deno = QStringLiteral("2.3.0");
    QString node = QStringLiteral("22.0.0");
    QString bun = QStringLiteral("1.2.11");
};
// A yt-dlp that answers --version with `version`, appends every other call's arguments (one a
// line, then "--") to `argumentLog` when given, and otherwise hands the call to the real
// yt-dlp (without --js-runtimes, which an old one does not know). From 2025.11.12 on, -v prints
// the verbose header lines that yt-dlp prints for the runtimes given with --js-runtimes
// ("[debug] JS runtimes: node-20.20.2 (unsupported)"), judged by `minimums`; without a link
// it then ends with yt-dlp's usage error.
QByteArray ytDlp(const QString &version, const QString &argumentLog = {}, const RuntimeMinimums &minimums = {});
// A runtime that never answers; each start is noted in `callLog`.
QByteArray silentRuntime(const QString &callLog);
// A program that fails every call, --version included.
QByteArray broken();
// `deno --version` and `node --version` answers of the given version.
QByteArray deno(const QString &version);
QByteArray node(const QString &version);
// Writes an executable script.
bool install(const QString &path, const QByteArray &script);
} // namespace StandIn
