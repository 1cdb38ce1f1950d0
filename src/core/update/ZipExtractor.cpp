// SPDX-License-Identifier: GPL-3.0-or-later
#include "update/ZipExtractor.h"

#include "util/LogCategories.h"
#include "util/WorkerTask.h"

#include <QDebug>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <memory>
#include <zip.h>

namespace {
// A name that stays inside the target folder: relative, no "..", no empty path.
bool isSafeEntryName(const QString &name)
{
    // Rejects empty names, names starting with either slash, and names whose second character is
    // ':' as in "C:x".
    if (name.isEmpty() || name.startsWith(QLatin1Char('/')) || name.startsWith(QLatin1Char('\\')) ||
        (name.size() > 1 && name.at(1) == QLatin1Char(':')))
        return false;
    // Backslashes also count as separators, so "a\..\b" is caught. A ".." inside a segment, as in
    // "a..b", is allowed.
    const QStringList parts = QString(name).replace(QLatin1Char('\\'), QLatin1Char('/')).split(QLatin1Char('/'));
    for (const QString &part : parts)
        if (part == QLatin1String(".."))
            return false;
    return true;
}

struct ZipCloser
{
    // zip_discard closes the archive without writing anything back.
    void operator()(zip_t *archive) const { zip_discard(archive); }
};
struct ZipFileCloser
{
    void operator()(zip_file_t *file) const { zip_fclose(file); }
};
} // namespace

QStringList unzipFileNow(const QString &archivePath, const QString &targetFolder, UnsafeEntries unsafeEntries)
{
    QFile source(archivePath);
    if (!source.open(QIODevice::ReadOnly))
        throw ZipError(QString(QStringLiteral("Cannot read ") + archivePath + QStringLiteral(": ") + source.errorString())
                           .toStdString());
    // The whole archive is read into memory. The buffer source below points into these bytes
    // without owning them (flag 0). The bytes are declared before the archive, so they outlive it.
    const QByteArray bytes = source.readAll();

    zip_error_t error;
    zip_error_init(&error);
    zip_source_t *buffer = zip_source_buffer_create(bytes.constData(), zip_uint64_t(bytes.size()), 0, &error);
    if (!buffer)
        throw ZipError(std::string("Cannot read the archive: ") + zip_error_strerror(&error));
    // ZIP_CHECKCONS asks libzip for extra consistency checks while opening, so a damaged central
    // directory fails here.
    std::unique_ptr<zip_t, ZipCloser> archive(zip_open_from_source(buffer, ZIP_RDONLY | ZIP_CHECKCONS, &error));
    if (!archive) {
        // When opening fails, the source still belongs to this code and is freed here. Once
        // opening succeeds, the archive owns it.
        zip_source_free(buffer);
        const std::string text = zip_error_strerror(&error);
        zip_error_fini(&error);
        throw ZipError(QFileInfo(archivePath).fileName().toStdString() + " is not a valid zip archive: " + text);
    }
    const zip_int64_t count = zip_get_num_entries(archive.get(), 0);
    // With refuse, every name is checked before the folder is made or any file is written. A
    // refused archive therefore leaves the disk untouched.
    if (unsafeEntries == UnsafeEntries::refuse) {
        for (zip_int64_t index = 0; index < count; ++index) {
            const char *name = zip_get_name(archive.get(), zip_uint64_t(index), 0);
            if (!name)
                throw ZipError(std::string("Damaged archive entry: ") + zip_strerror(archive.get()));
            if (!isSafeEntryName(QString::fromUtf8(name)))
                throw ZipError(QFileInfo(archivePath).fileName().toStdString() +
                               " was refused: it holds an entry that leads out of its folder (" + name + ")");
        }
    }
    // mkpath also succeeds when the folder already exists.
    if (!QDir().mkpath(targetFolder))
        throw ZipError(QString(QStringLiteral("Cannot create ") + targetFolder).toStdString());

    QStringList written;
    for (zip_int64_t index = 0; index < count; ++index) {
        zip_stat_t stat;
        if (zip_stat_index(archive.get(), zip_uint64_t(index), 0, &stat) != 0)
            throw ZipError(std::string("Damaged archive entry: ") + zip_strerror(archive.get()));
        const QString name = QString::fromUtf8(stat.name);
        // Under skip, an unsafe entry is logged and passed over. Under refuse, no unsafe entry
        // reaches this point.
        if (!isSafeEntryName(name)) {
            qWarning().noquote() << QStringLiteral("Skipping archive entry outside the folder: ") + name;
            continue;
        }
        const QString target = targetFolder + QLatin1Char('/') + name;
        // Names ending in "/" are folder entries. They are created but not listed in the result,
        // which holds only the files written.
        if (name.endsWith(QLatin1Char('/'))) {
            QDir().mkpath(target);
            continue;
        }
        std::unique_ptr<zip_file_t, ZipFileCloser> entry(zip_fopen_index(archive.get(), zip_uint64_t(index), 0));
        if (!entry)
            throw ZipError(std::string("Cannot open archive entry ") + stat.name + ": " + zip_strerror(archive.get()));
        // The buffer is sized from the uncompressed size that the directory reports for the entry.
        QByteArray content(qsizetype(stat.size), Qt::Uninitialized);
        const zip_int64_t read = zip_fread(entry.get(), content.data(), stat.size);
        // Reading on to the end makes libzip compare the entry's checksum.
        char end = 0;
        // Fails the entry on a read error, a short read, or any byte beyond the reported size. The
        // extra one-byte read must return 0.
        if (read < 0 || zip_uint64_t(read) != stat.size || zip_fread(entry.get(), &end, 1) != 0)
            throw ZipError(std::string("Damaged archive entry ") + stat.name + ": " + zip_file_strerror(entry.get()));
        // Makes the parent folders of nested entries, such as "bin" for "bin/tool", even when the
        // archive has no folder entry for them.
        QDir().mkpath(QFileInfo(target).absolutePath());
        qCDebug(lcUpdate).noquote() << (QFileInfo::exists(target) ? QStringLiteral("Replacing ") : QStringLiteral("Writing ")) +
                                  target;
        // Written aside and renamed: a crash leaves the old program or the new one.
        QSaveFile file(target);
        // A failed open, a short write or a failed commit throws. Files written earlier in the
        // loop stay in place.
        if (!file.open(QIODevice::WriteOnly) || file.write(content) != content.size() || !file.commit())
            throw ZipError(QString(QStringLiteral("Cannot write ") + target + QStringLiteral(": ") + file.errorString())
                               .toStdString());
        written.append(target);
    }
    return written;
}

QCoro::Task<QStringList> unzipFile(QString archivePath, QString targetFolder, UnsafeEntries unsafeEntries)
{
    // Captures the arguments by value, so the work does not refer to this coroutine's parameters.
    std::function<QStringList()> work = [archivePath, targetFolder, unsafeEntries] {
        return unzipFileNow(archivePath, targetFolder, unsafeEntries);
    };
    auto unpacking = onWorker<QStringList>(std::move(work));
    co_return co_await unpacking;
}
