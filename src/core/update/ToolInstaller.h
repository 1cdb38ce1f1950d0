// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "update/ReleaseSource.h"

#include <QCoro/QCoroTask>
#include <QString>
#include <functional>
#include <memory>

class FileLock;
class HttpClient;

// Puts a release's program into the tool folder: fetched aside, its SHA-256 compared with the
// verified digest, run once with --version, and only then renamed into place. The copy it
// replaces is kept as "<name>.previous" so that a broken release can be rolled back. Any
// failure leaves the tool folder as it was and throws ToolVerificationError, HttpError or
// ZipError with a message that says what failed. One program at a time installs (a lock in the
// tool folder); each install first sweeps what an install that was killed left behind.
class ToolInstaller final
{
public:
    using OnProgress = std::function<void(qint64 received, qint64 total)>;
    static constexpr auto previousSuffix = ".previous";

    ToolInstaller(HttpClient &http, QString toolFolder);

    // yt-dlp's program, installed as `fileName` (yt-dlp_linux). Returns what it answered to --version.
    QCoro::Task<QString> installYtDlp(ReleaseAsset asset, QString fileName, OnProgress onProgress);
    // Deno's zip archive, unpacked; its "deno" installed as `fileName`. Returns its version.
    QCoro::Task<QString> installDeno(ReleaseAsset asset, QString fileName, OnProgress onProgress);
    // Swaps `fileName` with its previous copy, after the previous copy answered --version.
    // Returns what it answered.
    QCoro::Task<QString> rollback(QString fileName, QString versionOption);

    QString pathOf(const QString &fileName) const;
    bool hasPrevious(const QString &fileName) const;

    // Removes the partial files of the installs this program is running (a polite stop: the
    // program ends before their own clean-up runs).
    static void discardPartialFiles();
    // Whether `name` is one of an install's own temporary names in the tool folder: a program
    // being fetched (".yt-dlp_linux.Ab12Cd.part", ".deno-x86_64-unknown-linux-gnu.zip.Ab12Cd.part")
    // or Deno being unpacked (".deno-staging-Ab12Cd").
    static bool isPartialName(const QString &name);

private:
    // Takes the tool folder's install lock and sweeps the leftovers of killed installs; throws
    // ToolVerificationError when another program is installing.
    std::unique_ptr<FileLock> lockFolder() const;
    // Streams `asset` into a new hidden file of the tool folder while hashing it; throws when
    // the digest differs. Returns the file's path.
    QCoro::Task<QString> fetchVerified(ReleaseAsset asset, OnProgress onProgress);
    // Keeps the installed copy as the previous one, then renames `fresh` over it.
    void replace(const QString &fresh, const QString &fileName);

    HttpClient &m_http;
    QString m_toolFolder;
};
