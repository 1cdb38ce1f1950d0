#include "services/FileService.h"

#include "data/StorageService.h"
#include "platform/PlatformInfo.h"
#include "startup/AppPaths.h"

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
    if (QFileInfo(ownPath).isFile())
        return ownPath;
    const QString onPath = QStandardPaths::findExecutable(systemName);
    return onPath.isEmpty() ? ownPath : onPath;
}
} // namespace

FileService::FileService(const StorageService &storage, std::unique_ptr<FileRevealer> revealer)
    : m_revealer(std::move(revealer))
{
    init(storage.pathDonwload());
}

void FileService::init(const QString &path)
{
    qInfo().noquote() << QStringLiteral("FileService init path: ") + path;
    const QString folder = path.isEmpty()
                               ? AppPaths::documentsDirectory() + QLatin1Char('/') + defaultFolderName()
                               : QDir::cleanPath(QDir(path).absolutePath());
    m_baseDir = folder;
    createDirectory(folder);
}

QString FileService::ytDlpMacos() const
{
    return AppPaths::resourceDirectory() + QLatin1Char('/') + toolFolderName() + QLatin1Char('/') +
           PlatformInfo::ytDlpFileName();
}

QString FileService::ffmpegPathMacos() const
{
    return AppPaths::resourceDirectory() + QLatin1Char('/') + toolFolderName() + QLatin1Char('/') +
           PlatformInfo::ffmpegFileName();
}

QString FileService::ytDlpPath() const
{
    return toolInForce(ytDlpMacos(), PlatformInfo::systemYtDlpName());
}

QString FileService::ffmpegPath() const
{
    return toolInForce(ffmpegPathMacos(), PlatformInfo::systemFfmpegName());
}

void FileService::createDirectory(const QString &path) const
{
    if (QFileInfo(path).isDir())
        return;
    if (!QDir().mkpath(path))
        throw std::runtime_error(QString(QStringLiteral("Cannot create the folder ") + path).toStdString());
}

QString FileService::folderProblem(const QString &path)
{
    const QFileInfo folder(path);
    if (!folder.exists())
        return QStringLiteral("the folder does not exist");
    if (!folder.isDir())
        return QStringLiteral("it is not a folder");
    // A real write (not only the permission bits) also finds a read-only or full disk.
    QTemporaryFile probe(QDir(path).filePath(QStringLiteral(".lumora-write-test-XXXXXX")));
    if (!probe.open())
        return QStringLiteral("it cannot be written: ") + probe.errorString();
    const QByteArray block(4096, '\0');
    if (probe.write(block) != block.size() || !probe.flush())
        return QStringLiteral("it cannot be written: ") + probe.errorString();
    return {};
}

bool FileService::isExistFile(const QString &path) const
{
    return QFileInfo(path).isFile();
}

void FileService::deleteFile(const QString &path) const
{
    qInfo().noquote() << QStringLiteral("delete file: ") + path;
    QFileInfo info(path);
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
    const auto entries = dir.entryInfoList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
                                           QDir::Name);
    for (const QFileInfo &entry : entries)
        paths.append(entry.absoluteFilePath());
    return paths;
}

bool FileService::belongsToRecord(const QString &fileName, qint64 id)
{
    // Finished downloads are named "<title>.<ext>", or "<title>_<id>.<ext>" on a clash; a
    // file named after the id alone is a record's too. The extension never holds a dot.
    const QString idText = QString::number(id);
    const qsizetype dot = fileName.lastIndexOf(QLatin1Char('.'));
    const QString base = dot > 0 ? fileName.left(dot) : fileName;
    return base == idText || base.endsWith(QLatin1Char('_') + idText);
}

void FileService::deleteFileWithId(qint64 id) const
{
    for (const QString &path : listFiles()) {
        const QFileInfo info(path);
        if (info.isFile() && belongsToRecord(info.fileName(), id))
            deleteFile(path);
    }
}

QCoro::Task<void> FileService::showFinderInDirectory(const QString &path) const
{
    qInfo().noquote() << QStringLiteral("show in folder: ") + path;
    try {
        co_await m_revealer->reveal(path);
    } catch (const std::exception &error) {
        qDebug() << "Cannot show the file in its folder:" << error.what();
    }
}
