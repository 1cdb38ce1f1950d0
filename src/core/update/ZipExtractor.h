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

// Unpacks a zip archive into a folder, on a worker thread. Entries with absolute names or
// ".." segments are skipped; each file is written under a temporary name and renamed into
// place, so an interrupted unpack never leaves a half-written program; existing files are
// replaced. Returns the paths written. Throws ZipError for a damaged archive.
QCoro::Task<QStringList> unzipFile(QString archivePath, QString targetFolder);

// The same, synchronously (the worker's part).
QStringList unzipFileNow(const QString &archivePath, const QString &targetFolder);
