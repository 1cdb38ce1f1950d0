// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QCoro/QCoroTask>
#include <QString>
#include <QStringList>
#include <stdexcept>

class ZipError : public std::runtime_error
{
public:
    using std::runtime_error::runtime_error;
};

// What to do with entries whose names are absolute or hold ".." segments.
enum class UnsafeEntries {
    skip,   // leave them out and unpack the rest
    refuse, // refuse the whole archive before anything is written
};

// Unpacks a zip archive into a folder, on a worker thread. Unsafe entries are skipped or
// refuse the archive; each file is written under a temporary name and renamed into place, so
// an interrupted unpack never leaves a half-written program; existing files are replaced.
// Returns the paths written. Throws ZipError for a damaged or refused archive.
QCoro::Task<QStringList> unzipFile(QString archivePath, QString targetFolder,
                                   UnsafeEntries unsafeEntries = UnsafeEntries::skip);

// The same, synchronously (the worker's part).
QStringList unzipFileNow(const QString &archivePath, const QString &targetFolder,
                         UnsafeEntries unsafeEntries = UnsafeEntries::skip);
