// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>
#include <memory>

// An advisory lock on a file, held while the object lives and released by the system when the
// process ends in any way (even killed), so a lock never outlives its owner. The lock file is
// removed when the lock is let go. Children started meanwhile do not inherit it.
class FileLock final
{
public:
    ~FileLock();
    Q_DISABLE_COPY_MOVE(FileLock)

    // The lock, or none when another holder has it. Throws std::runtime_error when the file
    // cannot be made (its folder is created when missing).
    static std::unique_ptr<FileLock> tryAcquire(const QString &path);
    // Whether someone else (another process, or another lock object) holds the lock now.
    static bool isHeldElsewhere(const QString &path);

    const QString &path() const { return m_path; }

private:
    FileLock(QString path, int descriptor);

    QString m_path;
    int m_descriptor;
};
