// SPDX-License-Identifier: GPL-3.0-or-later
#include "update/ToolInstaller.h"

#include "net/HttpClient.h"
#include "platform/FileLock.h"
#include "shell/ProcessRunner.h"
#include "shell/ProgramCall.h"
#include "shell/ToolPin.h"
#include "update/ArchiveVerifier.h"
#include "update/SignatureVerifier.h"
#include "update/ToolVersion.h"
#include "update/ZipExtractor.h"
#include "util/LogCategories.h"

#include <QCryptographicHash>
#include <QDebug>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QSet>
#include <QTemporaryDir>
#include <QTemporaryFile>
#include <algorithm>
#include <utility>
#include <filesystem>
#include <optional>
#include <stdexcept>
#include <system_error>

namespace {
// Time limit for the first run of a freshly fetched program, and for the previous copy's check in
// rollback.
constexpr std::chrono::seconds kVersionTimeout{60};
// Owner read, write and execute; group and others read and execute (0755).
constexpr QFile::Permissions kExecutable = QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner | QFile::ReadGroup |
                                           QFile::ExeGroup | QFile::ReadOther | QFile::ExeOther;

// Every refusal goes through here, so callers receive it as ToolVerificationError rather than a
// generic error.
[[noreturn]] void refuse(const QString &message)
{
    throw ToolVerificationError(message.toStdString());
}

std::filesystem::path fsPath(const QString &path)
{
    // encodeName gives the bytes Qt itself uses for the file name, so std::filesystem and Qt reach
    // the same file.
    return std::filesystem::path(QFile::encodeName(path).toStdString());
}

// The partial files and folders of the installs running in this program.
QSet<QString> &partialFiles()
{
    // A function-local static shared by every ToolInstaller in the process. lockFolder spares
    // these paths, and discardPartialFiles removes them.
    static QSet<QString> paths;
    return paths;
}

void removeFileOrFolder(const QString &path)
{
    std::error_code error;
    // Best effort: the error is ignored. remove_all handles a file, a folder or a missing path
    // alike.
    std::filesystem::remove_all(fsPath(path), error);
}

// Removes a partial file or folder when it goes out of scope, unless it was kept.
class FileGuard final
{
public:
    // Registering the path keeps lockFolder's sweep from deleting a file this process is still
    // working on.
    explicit FileGuard(QString path) : m_path(std::move(path)) { partialFiles().insert(m_path); }
    ~FileGuard()
    {
        if (m_path.isEmpty())
            return;
        // The path is removed whether or not it still exists, for example after a rename moved it
        // away.
        partialFiles().remove(m_path);
        removeFileOrFolder(m_path);
    }
    Q_DISABLE_COPY_MOVE(FileGuard)
    void keep()
    {
        // Unregisters the path and gives up removing it; the caller then owns the file, usually
        // through another guard.
        partialFiles().remove(m_path);
        m_path.clear();
    }

private:
    QString m_path;
};

// Runs a fetched program for the first time, after its digest matched. Returns its answer.
QCoro::Task<QString> askVersion(QString tool, QString program, QString versionOption = QStringLiteral("--version"))
{
    const QStringList arguments{versionOption};
    QString output;
    try {
        // A program that cannot be run, or that fails or times out, becomes a refusal that names
        // the tool.
        output = co_await callProgram(program, arguments, kVersionTimeout);
    } catch (const ShellError &error) {
        refuse(QStringLiteral("The new %1 does not run, so it was not installed: %2").arg(tool, QString::fromUtf8(error.what())));
    }
    // Only the first line of output counts. An empty first line is treated as no version.
    const QString version = ToolVersion::firstLine(output);
    if (version.isEmpty())
        refuse(QStringLiteral("The new %1 gave no version, so it was not installed").arg(tool));
    co_return version;
}
} // namespace

// The installer keeps a reference to http, so the client must outlive it.
ToolInstaller::ToolInstaller(HttpClient &http, QString toolFolder) : m_http(http), m_toolFolder(std::move(toolFolder)) {}

QString ToolInstaller::pathOf(const QString &fileName) const
{
    // The name is appended as given, so fileName must be a bare file name.
    return m_toolFolder + QLatin1Char('/') + fileName;
}

bool ToolInstaller::hasPrevious(const QString &fileName) const
{
    // False when the previous copy is missing or is not a regular file.
    return QFileInfo(pathOf(fileName) + QLatin1String(previousSuffix)).isFile();
}

void ToolInstaller::discardPartialFiles()
{
    // Takes the whole set at once and leaves it empty before removing anything.
    const QSet<QString> paths = std::exchange(partialFiles(), {});
    for (const QString &path : paths)
        removeFileOrFolder(path);
}

bool ToolInstaller::isPartialName(const QString &name)
{
    // The names QTemporaryFile and QTemporaryDir make from the patterns below (six characters
    // for "XXXXXX").
    static const QRegularExpression pattern(
        QStringLiteral("^\\.(?:(?:yt-dlp[^/]*|deno-[^/]*\\.zip|ffmpeg\\.zip)\\.[A-Za-z0-9]{6}\\.part"
                       "|(?:deno|yt-dlp|ffmpeg)-staging-[A-Za-z0-9]{6})$"));
    // Anchored at both ends. "deno-staging-Ab12Cd" without the leading dot does not match, nor
    // does a suffix longer than six characters.
    return pattern.match(name).hasMatch();
}

std::unique_ptr<FileLock> ToolInstaller::lockFolder() const
{
    // The folder must exist before the lock file can be made inside it.
    if (!QDir().mkpath(m_toolFolder))
        refuse(QString(QStringLiteral("Cannot create ") + m_toolFolder));
    std::unique_ptr<FileLock> lock;
    try {
        // A null result means another holder has the lock. An exception means the lock file itself
        // could not be used.
        lock = FileLock::tryAcquire(m_toolFolder + QStringLiteral("/.install.lock"));
    } catch (const std::runtime_error &error) {
        refuse(QStringLiteral("Cannot lock %1 for the install: %2").arg(m_toolFolder, QString::fromUtf8(error.what())));
    }
    if (!lock)
        refuse(QStringLiteral("Another Lumora program is installing tools into %1; try again once it has finished")
                   .arg(m_toolFolder));
    // Nobody else installs now: what matches an install's temporary names was left by one
    // that was killed.
    const QFileInfoList entries = QDir(m_toolFolder).entryInfoList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot);
    for (const QFileInfo &entry : entries) {
        // Paths this process has registered belong to installs still running here, so only
        // leftovers from other processes are removed.
        if (!isPartialName(entry.fileName()) || partialFiles().contains(entry.filePath()))
            continue;
        qInfo().noquote() << QStringLiteral("removing what an interrupted install left: ") + entry.filePath();
        removeFileOrFolder(entry.filePath());
    }
    ToolPin::sweepAbandoned(m_toolFolder);
    // The lock lasts as long as the caller keeps the pointer; each install holds it across all of
    // its awaits.
    return lock;
}

QCoro::Task<QString> ToolInstaller::fetchVerified(ReleaseAsset asset, OnProgress onProgress, DigestOrigin origin,
                                                  qint64 assumedSize)
{
    // The scheme is compared in lower case, so "HTTPS" also passes. Any other scheme is refused
    // before anything is written.
    if (asset.url.scheme().toLower() != QLatin1String("https"))
        throw HttpError(QStringLiteral("Refusing to fetch %1 over anything but https: %2")
                            .arg(asset.tool, asset.url.toString())
                            .toStdString());
    if (!QDir().mkpath(m_toolFolder))
        throw HttpError(QString(QStringLiteral("Cannot create ") + m_toolFolder).toStdString());
    // The name ".<asset>.XXXXXX.part" matches isPartialName. Auto-removal is off because the file
    // must outlive this object; the guard removes it if anything throws.
    QTemporaryFile file(m_toolFolder + QStringLiteral("/.") + asset.name + QStringLiteral(".XXXXXX.part"));
    file.setAutoRemove(false);
    if (!file.open())
        throw HttpError(QStringLiteral("Cannot write into %1: %2").arg(m_toolFolder, file.errorString()).toStdString());
    const QString path = file.fileName();
    FileGuard guard(path);

    // The digest is computed as the chunks arrive, so the file is never read back.
    QCryptographicHash digest(QCryptographicHash::Sha256);
    qint64 total = 0;
    qint64 received = 0;
    int refusedStatus = 0;
    bool writeFailed = false;
    // Returning false turns the transfer down on any status but 200. The status is kept for the
    // error message.
    auto onStart = [&](int status, std::optional<qint64> length) {
        if (status != 200) {
            refusedStatus = status;
            return false;
        }
        // With no length, or a length of 0, the total falls back to assumedSize.
        total = length && *length > 0 ? *length : assumedSize;
        return true;
    };
    auto onChunk = [&](const QByteArray &chunk) {
        digest.addData(chunk);
        // A short write cannot throw from inside the callback, so it is only recorded and checked
        // after the transfer.
        if (file.write(chunk) != chunk.size())
            writeFailed = true;
        received += chunk.size();
        if (onProgress)
            onProgress(received, std::max(total, received));
    };
    qCDebug(lcUpdate).noquote() << QStringLiteral("fetching ") + asset.url.toString();
    auto transfer = m_http.stream(asset.url, onStart, onChunk);
    const int status = co_await transfer;
    // Fails on a non-200 final status, or on a status that onStart turned down.
    if (status != 200 || refusedStatus != 0)
        throw HttpError(QStringLiteral("Fetching %1 failed: the server answered %2 for %3")
                            .arg(asset.name)
                            .arg(refusedStatus != 0 ? refusedStatus : status)
                            .arg(asset.url.toString())
                            .toStdString());
    // flush reports whether buffered data reached the file.
    if (writeFailed || !file.flush())
        throw HttpError(QStringLiteral("Cannot write %1: %2").arg(path, file.errorString()).toStdString());
    file.close();
    const QString actual = QString::fromLatin1(digest.result().toHex());
    // toHex yields lower case, and the expected digest is lowered too, so an upper-case digest
    // still matches.
    if (actual != asset.sha256.toLower())
        refuse(QStringLiteral("The SHA-256 digest of %1 (%2) differs from the one %3 (%4); nothing was installed")
                   .arg(asset.name, actual,
                        origin == DigestOrigin::release ? QStringLiteral("its release lists")
                                                        : QStringLiteral("the update service announced"),
                        asset.sha256));
    // A final report with total equal to received makes progress end at exactly 1.
    if (onProgress)
        onProgress(received, received);
    // The path is handed to the caller, which guards it from here on.
    guard.keep();
    co_return path;
}

void ToolInstaller::replace(const QString &fresh, const QString &fileName)
{
    const QString target = pathOf(fileName);
    const QString previous = target + QLatin1String(previousSuffix);
    std::error_code error;
    if (QFileInfo(target).isFile()) {
        // A second name for the copy in use becomes the previous copy; the copy in use stays
        // in place until the rename below replaces it in one step.
        const QString link = previous + QStringLiteral(".new");
        // A stale ".new" left by an earlier attempt is removed first, because create_hard_link
        // fails when its destination exists.
        std::filesystem::remove(fsPath(link), error);
        // A hard link keeps the current program's data without copying it. A copy is made only
        // when linking fails.
        std::filesystem::create_hard_link(fsPath(target), fsPath(link), error);
        if (error) {
            error.clear();
            std::filesystem::copy_file(fsPath(target), fsPath(link), error);
        }
        if (!error)
            std::filesystem::rename(fsPath(link), fsPath(previous), error);
        // Failing to keep the previous copy is only logged; the install goes on without it.
        if (error)
            qWarning().noquote() << QStringLiteral("Cannot keep the previous %1: %2")
                                        .arg(fileName, QString::fromStdString(error.message()));
        error.clear();
    }
    // fresh lies in the tool folder, so this is a rename within one directory that replaces the
    // target in one step.
    std::filesystem::rename(fsPath(fresh), fsPath(target), error);
    if (error)
        refuse(QStringLiteral("Cannot install %1: %2").arg(target, QString::fromStdString(error.message())));
}

QCoro::Task<QString> ToolInstaller::installYtDlp(ReleaseAsset asset, QString fileName, OnProgress onProgress)
{
    // The order is lock, fetch with digest check, make executable, run once, then rename into
    // place. The tool is not touched until the run succeeds.
    const std::unique_ptr<FileLock> lock = lockFolder();
    const QString fresh = co_await fetchVerified(asset, onProgress);
    // If the version run fails, the guard deletes the download.
    FileGuard guard(fresh);
    // The permission must be set before askVersion runs the file.
    QFile::setPermissions(fresh, kExecutable);
    auto asking = askVersion(QStringLiteral("yt-dlp"), fresh);
    const QString version = co_await asking;
    replace(fresh, fileName);
    // After the rename, fresh names nothing, so keep just unregisters it.
    guard.keep();
    qInfo().noquote() << QStringLiteral("installed yt-dlp %1 as %2").arg(version, pathOf(fileName));
    co_return version;
}

QCoro::Task<QString> ToolInstaller::unpackAside(QString archive, QString tool, QString archiveName,
                                                UnsafeEntries unsafeEntries)
{
    // The tool name is lowered, so "Deno" gives ".deno-staging-XXXXXX", a name that isPartialName
    // recognises.
    QTemporaryDir staging(m_toolFolder + QStringLiteral("/.") + tool.toLower() + QStringLiteral("-staging-XXXXXX"));
    if (!staging.isValid())
        refuse(QStringLiteral("Cannot unpack %1 into %2: %3").arg(archiveName, m_toolFolder, staging.errorString()));
    // The guard removes the folder instead, so it is also tracked in partialFiles.
    staging.setAutoRemove(false);
    FileGuard guard(staging.path());
    std::optional<QString> unpackError;
    try {
        auto unpacking = unzipFile(archive, staging.path(), unsafeEntries);
        co_await unpacking;
    } catch (const ZipError &error) {
        unpackError = QString::fromUtf8(error.what());
    }
    // A ZipError becomes a ToolVerificationError that names the tool and the archive.
    if (unpackError)
        refuse(QStringLiteral("%1's %2 cannot be unpacked, so nothing was installed: %3")
                   .arg(tool, archiveName, *unpackError));
    // The caller guards the folder from here on.
    guard.keep();
    co_return staging.path();
}

QString ToolInstaller::unpackedProgram(const QString &staging, const QString &archiveName, const QString &name)
{
    const QString program = staging + QLatin1Char('/') + name;
    // Only the top level of the staging folder is searched.
    if (!QFileInfo(program).isFile())
        refuse(QStringLiteral("%1 holds no program named %2; nothing was installed").arg(archiveName, name));
    // Set regardless of what the archive stored for the entry.
    QFile::setPermissions(program, kExecutable);
    return program;
}

QCoro::Task<QString> ToolInstaller::installDeno(ReleaseAsset asset, QString fileName, OnProgress onProgress)
{
    const std::unique_ptr<FileLock> lock = lockFolder();
    // The archive guard and the staging guard delete the archive and the rest of the folder once
    // the program has been moved out, on success as well.
    const QString archive = co_await fetchVerified(asset, onProgress);
    FileGuard archiveGuard(archive);
    const QString staging = co_await unpackAside(archive, QStringLiteral("Deno"), asset.name, UnsafeEntries::refuse);
    FileGuard stagingGuard(staging);
    const QString program = unpackedProgram(staging, asset.name, QStringLiteral("deno"));
    auto asking = askVersion(QStringLiteral("Deno"), program);
    const QString answer = co_await asking;
    // The answer must start with "deno ", for example "deno 1.2.3". Anything else is refused, even
    // when it has a first line.
    if (!answer.startsWith(QLatin1String("deno ")))
        refuse(QStringLiteral("The new Deno answered \"%1\" instead of its version; nothing was installed").arg(answer));
    // The installed version is the number parsed from that answer, not the whole line.
    const QString version = ToolVersion::runtimeVersion(answer).toString();
    replace(program, fileName);
    qInfo().noquote() << QStringLiteral("installed Deno %1 as %2").arg(version, pathOf(fileName));
    co_return version;
}

QCoro::Task<QString> ToolInstaller::installFromService(ServiceArchive archive, OnProgress onProgress)
{
    const QString archiveName = archive.tool + QStringLiteral(".zip");
    // The announcement is checked before the lock is taken and before anything is fetched.
    ArchiveVerifier::checkAnnouncement(archive.tool, archive.sha256, archive.signature, archive.publicKey);
    const std::unique_ptr<FileLock> lock = lockFolder();
    // The announced digest is trimmed and lowered before the comparison in fetchVerified.
    const ReleaseAsset asset{archive.tool, archiveName, {}, archive.url, archive.sha256.trimmed().toLower()};
    const QString fetched =
        co_await fetchVerified(asset, onProgress, DigestOrigin::updateService, ServiceArchive::assumedSize);
    FileGuard fetchedGuard(fetched);
    // Entries named outside the folder are left out; nothing but the program is installed anyway.
    const QString staging = co_await unpackAside(fetched, archive.tool, archiveName, UnsafeEntries::skip);
    FileGuard stagingGuard(staging);
    const QString program = unpackedProgram(staging, archiveName, archive.fileName);
    auto asking = askVersion(archive.tool, program, archive.versionOption);
    const QString answer = co_await asking;
    // The program is installed under the archive's own file name, so the replaced copy becomes
    // that name's previous copy.
    replace(program, archive.fileName);
    qInfo().noquote() << QStringLiteral("installed %1 (%2) as %3").arg(archive.tool, answer, pathOf(archive.fileName));
    co_return answer;
}

QCoro::Task<QString> ToolInstaller::rollback(QString fileName, QString versionOption)
{
    const QString target = pathOf(fileName);
    const QString previous = target + QLatin1String(previousSuffix);
    // Checked before the lock is taken, so a missing previous copy fails without sweeping
    // anything.
    if (!QFileInfo(previous).isFile())
        refuse(QStringLiteral("There is no previous copy of %1 to go back to").arg(fileName));
    const std::unique_ptr<FileLock> lock = lockFolder();
    const QStringList arguments{versionOption};
    QString output;
    try {
        // The previous copy has to run before anything is moved. If it does not, both files stay
        // as they are.
        output = co_await callProgram(previous, arguments, kVersionTimeout);
    } catch (const ShellError &error) {
        refuse(QStringLiteral("The previous %1 does not run, so it was not restored: %2")
                   .arg(fileName, QString::fromUtf8(error.what())));
    }
    std::error_code error;
    if (QFileInfo(target).isFile()) {
        // The copy in use becomes the previous one, so a second rollback undoes the first.
        const QString aside = target + QStringLiteral(".rollback");
        std::filesystem::remove(fsPath(aside), error);
        std::filesystem::create_hard_link(fsPath(target), fsPath(aside), error);
        if (!error)
            std::filesystem::rename(fsPath(previous), fsPath(target), error);
        // A three-step swap. With v2 in use and v1 as previous, the result is v1 in use and v2 as
        // previous.
        if (!error)
            std::filesystem::rename(fsPath(aside), fsPath(previous), error);
    } else {
        // With no current copy, the previous copy simply becomes it, and no previous copy remains.
        std::filesystem::rename(fsPath(previous), fsPath(target), error);
    }
    if (error)
        refuse(QStringLiteral("Cannot restore the previous %1: %2").arg(fileName, QString::fromStdString(error.message())));
    // The answer was taken before the swap, from the file now in use.
    co_return ToolVersion::firstLine(output);
}
