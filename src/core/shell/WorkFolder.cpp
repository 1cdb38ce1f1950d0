// SPDX-License-Identifier: GPL-3.0-or-later
#include "shell/WorkFolder.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>
#include <QRegularExpression>
#include <stdexcept>

namespace {
// Must agree with the pattern in isWorkFolderOf, or remove refuses the folders that newPath names.
const QString kPrefix = QStringLiteral(".lumora-work-");

QFileInfoList filesIn(const QString &path, const QStringList &patterns)
{
    return QDir(path).entryInfoList(patterns, QDir::Files | QDir::Hidden | QDir::NoDotAndDotDot);
}

bool isPartOrBookkeeping(const QString &name)
{
    // yt-dlp's unfinished downloads, its resume bookkeeping and its fragment files.
    return name.endsWith(QLatin1String(".part")) || name.endsWith(QLatin1String(".ytdl")) ||
           name.contains(QLatin1String(".part-Frag"));
}

// The subtitles yt-dlp writes beside the media ("input.en.vtt"), in the formats sites serve.
bool isSubtitle(const QString &name)
{
    static const QStringList extensions{QStringLiteral("srt"),  QStringLiteral("vtt"),  QStringLiteral("ass"),
                                        QStringLiteral("ssa"),  QStringLiteral("ttml"), QStringLiteral("dfxp"),
                                        QStringLiteral("srv1"), QStringLiteral("srv2"), QStringLiteral("srv3"),
                                        QStringLiteral("json3"), QStringLiteral("lrc")};
    // The suffix is what follows the last dot, so "input.en.vtt" gives "vtt".
    return extensions.contains(QFileInfo(name).suffix());
}
} // namespace

QString WorkFolder::newPath(const QString &downloadDir, qint64 id)
{
    for (;;) {
        // Masking to 40 bits gives at most ten lowercase hex digits, which fit the [0-9a-f]+ part
        // of isWorkFolderOf's pattern. A name that already exists is drawn again. For id 42 the
        // result looks like ".lumora-work-42-3fa9c1" inside downloadDir.
        const QString suffix = QString::number(QRandomGenerator::global()->generate64() & 0xffffffffffULL, 16);
        const QString path = downloadDir + QLatin1Char('/') + kPrefix + QString::number(id) + QLatin1Char('-') + suffix;
        if (!QFileInfo::exists(path))
            return path;
    }
}

bool WorkFolder::isWorkFolderOf(const QString &path, qint64 id)
{
    static const QRegularExpression name(QStringLiteral("^\\.lumora-work-(\\d+)-[0-9a-f]+$"));
    const QRegularExpressionMatch match = name.match(QFileInfo(path).fileName());
    // The id is compared as a number, so ".lumora-work-042-ab" also counts as a work folder of 42.
    return match.hasMatch() && match.captured(1).toLongLong() == id;
}

void WorkFolder::create(const QString &path)
{
    const QString downloadDir = QFileInfo(path).absolutePath();
    // The download folder is made first. A work folder that then cannot be made is reported
    // against the download folder.
    if (!QFileInfo(downloadDir).isDir() && !QDir().mkpath(downloadDir))
        throw std::runtime_error(
            QString(QStringLiteral("The download folder %1 cannot be created").arg(downloadDir)).toStdString());
    if (!QFileInfo(path).isDir() && !QDir().mkpath(path))
        throw std::runtime_error(
            QString(QStringLiteral("The download folder %1 is not writable").arg(downloadDir)).toStdString());
    // A folder that exists already but cannot be written to also throws here.
    if (!QFileInfo(path).isWritable())
        throw std::runtime_error(QString(QStringLiteral("The folder %1 is not writable").arg(path)).toStdString());
}

void WorkFolder::remove(const QString &path, qint64 id)
{
    const QFileInfo info(path);
    // An empty path, a name of another id, a symbolic link or anything but a folder leaves the
    // disk untouched. The link check keeps removeRecursively from acting on a link named like a
    // work folder.
    if (path.isEmpty() || !isWorkFolderOf(path, id) || info.isSymLink() || !info.isDir())
        return;
    QDir(path).removeRecursively();
}

void WorkFolder::removePartialConversions(const QString &path, const QString &mediaExtension)
{
    for (const QFileInfo &file : filesIn(path, {QStringLiteral("*.temp.*")}))
        QFile::remove(file.absoluteFilePath());
    const QString converted = QStringLiteral("input.") + mediaExtension;
    bool sourceThere = false;
    // With mediaExtension "mkv", the presence of "input.webm" marks the source as present and
    // "input.mkv" is removed. If only "input.mkv", "input.webm.part" and "input.en.vtt" are there,
    // "input.mkv" stays.
    for (const QFileInfo &file : filesIn(path, {QStringLiteral("input.*")})) {
        if (file.fileName() != converted && !isPartOrBookkeeping(file.fileName()) && !isSubtitle(file.fileName()))
            sourceThere = true;
    }
    // yt-dlp converts into the final name directly: next to its source, that file is unfinished.
    if (sourceThere)
        QFile::remove(path + QLatin1Char('/') + converted);
}

void WorkFolder::removeMedia(const QString &path)
{
    // Every file whose name starts with "input." or "output." goes, including partial downloads
    // and subtitles named that way. Files named otherwise stay.
    for (const QFileInfo &file : filesIn(path, {QStringLiteral("input.*"), QStringLiteral("output.*")}))
        QFile::remove(file.absoluteFilePath());
}

void WorkFolder::removeOutputs(const QString &path)
{
    for (const QFileInfo &file : filesIn(path, {QStringLiteral("output.*")}))
        QFile::remove(file.absoluteFilePath());
}
