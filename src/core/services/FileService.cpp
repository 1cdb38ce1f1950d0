// SPDX-License-Identifier: GPL-3.0-or-later
#include "services/FileService.h"

#include "platform/PlatformInfo.h"
#include "util/LogCategories.h"

#include <QDebug>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>
#include <QTemporaryFile>
#include <stdexcept>

namespace {
QString toolInForce(const QString &ownPath, const QString &systemName)
{
    // The own copy wins whenever its file exists; when neither it nor a system copy on PATH is
    // found, the own path is returned so errors name where the tool is expected.
    if (QFileInfo(ownPath).isFile())
        return ownPath;
    const QString onPath = QStandardPaths::findExecutable(systemName);
    return onPath.isEmpty() ? ownPath : onPath;
}
} // namespace

FileService::FileService(const QString &storedPath, QString documentsDirectory, QString resourceDirectory,
                         std::unique_ptr<FileRevealer> revealer)
    : m_documentsDirectory(std::move(documentsDirectory)), m_resourceDirectory(std::move(resourceDirectory)),
      m_revealer(std::move(revealer))
{
    // The folder is kept even when init() cannot create it.
    init(storedPath);
}

bool FileService::init(const QString &path)
{
    qInfo().noquote() << QStringLiteral("FileService init path: ") + path;
    // An empty path with documents folder "/home/u/Documents" gives "/home/u/Documents/Lumora"; a
    // relative path is made absolute against the working directory and cleaned.
    const QString folder = path.isEmpty() ? m_documentsDirectory + QLatin1Char('/') + defaultFolderName()
                                          : QDir::cleanPath(QDir(path).absolutePath());
    // Set before trying to create it, so an uncreatable folder still becomes the base and
    // folderProblem() can report it.
    m_baseDir = folder;
    // Listing, removing and showing the library work without it; only downloads need it.
    if (QFileInfo(folder).isDir() || QDir().mkpath(folder))
        return true;
    qWarning().noquote() << QStringLiteral("The download folder %1 cannot be created").arg(folder);
    return false;
}

QString FileService::folderProblem() const
{
    // Checked in this order and only the first failure is reported; this variant looks at the
    // permission bits only, unlike the static one.
    const QFileInfo folder(m_baseDir);
    if (!folder.exists())
        return QStringLiteral("the download folder %1 does not exist and cannot be created").arg(m_baseDir);
    if (!folder.isDir())
        return QStringLiteral("%1 is not a folder").arg(m_baseDir);
    if (!folder.isWritable())
        return QStringLiteral("the download folder %1 is not writable").arg(m_baseDir);
    return {};
}

QString FileService::usableBaseDir() const
{
    // Creation is tried again on each use; its result is ignored because folderProblem() reports
    // any failure.
    if (!QFileInfo(m_baseDir).isDir())
        QDir().mkpath(m_baseDir);
    const QString problem = folderProblem();
    if (!problem.isEmpty())
        throw std::runtime_error(QString(QStringLiteral("Cannot download: ") + problem).toStdString());
    return m_baseDir;
}

QString FileService::ownYtDlpPath() const
{
    return m_resourceDirectory + QLatin1Char('/') + toolFolderName() + QLatin1Char('/') + PlatformInfo::ytDlpFileName();
}

QString FileService::ownFfmpegPath() const
{
    return m_resourceDirectory + QLatin1Char('/') + toolFolderName() + QLatin1Char('/') +
           PlatformInfo::ffmpegFileName();
}

QString FileService::ytDlpPath() const
{
    return toolInForce(ownYtDlpPath(), PlatformInfo::systemYtDlpName());
}

QString FileService::ffmpegPath() const
{
    return toolInForce(ownFfmpegPath(), PlatformInfo::systemFfmpegName());
}

void FileService::createDirectory(const QString &path) const
{
    // An existing folder is accepted as is; only a failed mkpath throws.
    if (QFileInfo(path).isDir())
        return;
    if (!QDir().mkpath(path))
        throw std::runtime_error(QString(QStringLiteral("Cannot create the folder ") + path).toStdString());
}

FileService::FolderProblem FileService::folderProblem(const QString &path, QString *systemReason)
{
    const QFileInfo folder(path);
    if (!folder.exists())
        return FolderProblem::missing;
    if (!folder.isDir())
        return FolderProblem::notAFolder;
    // A real write (not only the permission bits) also finds a read-only or full disk.
    QTemporaryFile probe(QDir(path).filePath(QStringLiteral(".lumora-write-test-XXXXXX")));
    const QByteArray block(4096, '\0');
    // flush() forces the 4096-byte block out, so a full disk fails here rather than later.
    if (!probe.open() || probe.write(block) != block.size() || !probe.flush()) {
        if (systemReason)
            *systemReason = probe.errorString();
        return FolderProblem::notWritable;
    }
    return FolderProblem::none;
}

bool FileService::isExistFile(const QString &path) const
{
    return QFileInfo(path).isFile();
}

void FileService::deleteFile(const QString &path) const
{
    qInfo().noquote() << QStringLiteral("delete file: ") + path;
    QFileInfo info(path);
    // A missing path or a directory is quietly ignored; only a failed removal throws.
    if (!info.isFile() && !info.isSymLink())
        return;
    QFile file(path);
    if (!file.remove())
        throw std::runtime_error(
            QString(QStringLiteral("Cannot delete ") + path + QStringLiteral(": ") + file.errorString()).toStdString());
}

QStringList FileService::listFiles() const
{
    QDir dir(m_baseDir);
    if (!dir.exists())
        return {};
    QStringList paths;
    // Hidden and system entries are included so every entry directly in the folder is listed,
    // sorted by name.
    const auto entries = dir.entryInfoList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
                                           QDir::Name);
    for (const QFileInfo &entry : entries)
        paths.append(entry.absoluteFilePath());
    return paths;
}

bool FileService::belongsToRecord(const QString &fileName, qint64 id)
{
    return recordIdOf(fileName) == id;
}

std::optional<qint64> FileService::recordIdOf(const QString &fileName)
{
    // Finished downloads are named "<title>.<ext>", or "<title>_<id>.<ext>" on a clash; a
    // file named after the id alone is a record's too. The extension never holds a dot.
    const qsizetype dot = fileName.lastIndexOf(QLatin1Char('.'));
    // A leading dot at index 0 is not treated as an extension, so ".42" keeps its whole name as
    // the base.
    const QString base = dot > 0 ? fileName.left(dot) : fileName;
    // Without an underscore lastIndexOf gives -1 and the whole base is taken: "Song_42.mp3" gives
    // "42", and "42.mp4" gives "42" too.
    const QString idText = base.mid(base.lastIndexOf(QLatin1Char('_')) + 1);
    bool number = false;
    const qint64 id = idText.toLongLong(&number);
    // Written as ids are: digits only, no sign, no leading zero.
    if (!number || id <= 0 || QString::number(id) != idText)
        return std::nullopt;
    return id;
}

void FileService::deleteFileWithId(qint64 id) const
{
    for (const QString &path : listFiles()) {
        const QFileInfo info(path);
        // Only files directly in the folder are matched; a deleteFile() error stops the remaining
        // deletions.
        if (info.isFile() && belongsToRecord(info.fileName(), id))
            deleteFile(path);
    }
}

QCoro::Task<void> FileService::revealInFileManager(const QString &path) const
{
    qInfo().noquote() << QStringLiteral("show in folder: ") + path;
    // Failures to reveal are only logged at debug level and never reach the caller.
    try {
        co_await m_revealer->reveal(path);
    } catch (const std::exception &error) {
        qCDebug(lcLibrary) << "Cannot show the file in its folder:" << error.what();
    }
}
