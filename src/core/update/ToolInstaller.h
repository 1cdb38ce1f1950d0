// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "update/ReleaseSource.h"
#include "update/ServiceArchive.h"
#include "update/ZipExtractor.h"

#include <QCoro/QCoroTask>
#include <QString>
#include <functional>
#include <memory>

class FileLock;
class HttpClient;

// Puts a tool's program into the tool folder, from a release or from the update service: fetched
// aside, its SHA-256 compared with the verified digest while it streams to disk, run once for
// its version, and only then renamed into place. The copy it replaces is kept as
// "<name>.previous" so that a broken release can be rolled back. Any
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
    // The update service's archive, its announcement checked before anything is fetched; only
    // its program is installed. Returns what the program answered with its version.
    QCoro::Task<QString> installFromService(ServiceArchive archive, OnProgress onProgress);
    // Swaps `fileName` with its previous copy, after the previous copy answered --version.
    // Returns what it answered.
    QCoro::Task<QString> rollback(QString fileName, QString versionOption);

    QString pathOf(const QString &fileName) const;
    bool hasPrevious(const QString &fileName) const;

    // Removes the partial files of the installs this program is running (a polite stop: the
    // program ends before their own clean-up runs).
    static void discardPartialFiles();
    // Whether `name` is one of an install's own temporary names in the tool folder: a program
    // or archive being fetched (".yt-dlp_linux.Ab12Cd.part", ".ffmpeg.zip.Ab12Cd.part",
    // ".deno-x86_64-unknown-linux-gnu.zip.Ab12Cd.part") or an archive being unpacked
    // (".deno-staging-Ab12Cd", ".ffmpeg-staging-Ab12Cd").
    static bool isPartialName(const QString &name);

private:
    // Takes the tool folder's install lock and sweeps the leftovers of killed installs; throws
    // ToolVerificationError when another program is installing.
    std::unique_ptr<FileLock> lockFolder() const;
    // Where an archive's digest came from, for the message that says it differs.
    enum class DigestOrigin { release, updateService };
    // Streams `asset` into a new hidden file of the tool folder while hashing it; throws when
    // the digest differs. Progress counts against `assumedSize` while the server announces no
    // size. Returns the file's path.
    QCoro::Task<QString> fetchVerified(ReleaseAsset asset, OnProgress onProgress,
                                       DigestOrigin origin = DigestOrigin::release, qint64 assumedSize = 0);
    // Unpacks `archive` into a new hidden folder of the tool folder (named after `tool`) and
    // returns its path.
    QCoro::Task<QString> unpackAside(QString archive, QString tool, QString archiveName, UnsafeEntries unsafeEntries);
    // The program `name` at the top of an archive unpacked into `staging`, made executable;
    // throws when the archive holds none.
    static QString unpackedProgram(const QString &staging, const QString &archiveName, const QString &name);
    // Keeps the installed copy as the previous one, then renames `fresh` over it.
    void replace(const QString &fresh, const QString &fileName);

    HttpClient &m_http;
    QString m_toolFolder;
};
