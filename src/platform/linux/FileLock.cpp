// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/FileLock.h"

#include <QDir>
#include <QFileInfo>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <stdexcept>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {
// The locked descriptor still names the file at `path` (nobody removed or replaced it
// between our open and our lock).
bool stillNamesPath(int descriptor, const QByteArray &path)
{
    struct stat opened = {};
    struct stat named = {};
    if (::fstat(descriptor, &opened) != 0 || ::stat(path.constData(), &named) != 0)
        return false;
    return opened.st_dev == named.st_dev && opened.st_ino == named.st_ino;
}
} // namespace

FileLock::FileLock(QString path, int descriptor) : m_path(std::move(path)), m_descriptor(descriptor) {}

FileLock::~FileLock()
{
    // Removed first: whoever opens the path afterwards gets a new file, not ours.
    ::unlink(QFile::encodeName(m_path).constData());
    ::close(m_descriptor);
}

std::unique_ptr<FileLock> FileLock::tryAcquire(const QString &path)
{
    const QString folder = QFileInfo(path).absolutePath();
    if (!QDir().mkpath(folder))
        throw std::runtime_error(QString(QStringLiteral("Cannot create the folder ") + folder).toStdString());
    const QByteArray encoded = QFile::encodeName(path);
    for (int attempt = 0; attempt < 10; ++attempt) {
        const int descriptor = ::open(encoded.constData(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
        if (descriptor < 0)
            throw std::runtime_error(QStringLiteral("Cannot open the lock file %1: %2")
                                         .arg(path, QString::fromLocal8Bit(std::strerror(errno)))
                                         .toStdString());
        if (::flock(descriptor, LOCK_EX | LOCK_NB) != 0) {
            ::close(descriptor);
            return nullptr;
        }
        if (stillNamesPath(descriptor, encoded))
            return std::unique_ptr<FileLock>(new FileLock(path, descriptor));
        // The previous holder removed the file between our open and our lock: try the new one.
        ::close(descriptor);
    }
    return nullptr;
}

bool FileLock::isHeldElsewhere(const QString &path)
{
    const int descriptor = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_CLOEXEC);
    if (descriptor < 0)
        return false;
    const bool held = ::flock(descriptor, LOCK_SH | LOCK_NB) != 0;
    ::close(descriptor);
    return held;
}
