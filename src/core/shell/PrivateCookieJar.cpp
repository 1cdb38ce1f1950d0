// SPDX-License-Identifier: GPL-3.0-or-later
#include "shell/PrivateCookieJar.h"

#include "model/CookieFile.h"
#include "platform/FileLock.h"
#include "util/LogCategories.h"

#include <QDeadlineTimer>
#include <QDebug>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QThread>
#include <cstdio>
#include <stdexcept>

namespace {
// Nobody holds the lock for longer than a small file takes to write.
constexpr int lockWaitMs = 5000;

// Directories and missing paths give none. At most one byte past CookieFile::maximumBytes is read,
// so a larger file comes back longer than the limit rather than cut exactly at it.
std::optional<QByteArray> readRegularFile(const QString &path)
{
    if (!QFileInfo(path).isFile())
        return std::nullopt;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return std::nullopt;
    return file.read(CookieFile::maximumBytes + 1);
}

// Readable by its owner only from the start.
bool writePrivateFile(const QString &path, const QByteArray &content)
{
    // The old file is removed first because NewOnly refuses an existing file, and the owner-only
    // permissions apply only when the file is created.
    QFile::remove(path);
    QFile file(path);
    // Success needs the open, a complete write and the flush to all succeed.
    const bool written = file.open(QIODevice::WriteOnly | QIODevice::NewOnly, QFileDevice::ReadOwner | QFileDevice::WriteOwner) &&
                         file.write(content) == content.size() && file.flush();
    file.close();
    return written;
}
} // namespace

PrivateCookieJar::PrivateCookieJar(const CookieChoice &cookies, const QString &link) : m_choice(cookies)
{
    // A browser's cookies, or a link outside the cookie sites, leave m_folder null. The choice
    // then passes through unchanged, and foldBack does nothing.
    if (cookies.file.isEmpty() || !cookies.coversLink(link))
        return;
    m_import = cookies.file;
    const std::optional<QByteArray> content = readRegularFile(m_import);
    if (!content)
        throw std::runtime_error(QStringLiteral("Cannot read the imported cookies %1: import them again or forget them")
                                     .arg(m_import)
                                     .toStdString());
    m_folder = std::make_unique<QTemporaryDir>(QDir::tempPath() + QStringLiteral("/lumora-cookies-XXXXXX"));
    if (!m_folder->isValid())
        throw std::runtime_error(QStringLiteral("Cannot make a private folder for the cookies: %1")
                                     .arg(m_folder->errorString())
                                     .toStdString());
    // The folder is made owner-only, so the copy inside it is reachable by its owner alone.
    QFile::setPermissions(m_folder->path(), QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    const QString copy = m_folder->filePath(QStringLiteral("cookies.txt"));
    if (!writePrivateFile(copy, *content))
        throw std::runtime_error(QStringLiteral("Cannot copy the cookies into %1").arg(m_folder->path()).toStdString());
    // The bytes copied are kept to tell later whether yt-dlp changed the copy, and whether the
    // import still holds the same cookies.
    m_copied = *content;
    m_choice.file = copy;
}

PrivateCookieJar::~PrivateCookieJar()
{
    // Failures in foldBack, including the lock wait running out, are logged here instead of
    // escaping the destructor.
    try {
        foldBack();
    } catch (const std::exception &error) {
        qWarning() << "The renewed cookies were not kept:" << error.what();
    }
}

void PrivateCookieJar::foldBack()
{
    if (!m_folder)
        return;
    // The copy goes whatever happens here.
    const std::unique_ptr<QTemporaryDir> folder = std::move(m_folder);
    const std::optional<QByteArray> renewed = readRegularFile(m_choice.file);
    // Nothing is written back when the copy is gone, unchanged, or CookieFile::validate reports
    // something about it.
    if (!renewed || *renewed == m_copied || CookieFile::validate(*renewed))
        return;
    // The lock is held until this function returns, covering both the check and the replacement.
    const std::unique_ptr<FileLock> lock = lockImport(m_import);
    // Forgotten, replaced by another import or already renewed by another run: theirs stays.
    if (readRegularFile(m_import) != m_copied)
        return;
    // The renewed cookies go to a sibling file that is then renamed over the import. The import is
    // thus replaced in one step, never left half written.
    const QString partial = m_import + QStringLiteral(".renewed");
    if (!writePrivateFile(partial, *renewed) ||
        std::rename(QFile::encodeName(partial).constData(), QFile::encodeName(m_import).constData()) != 0) {
        // On failure the partial file is removed and the import stays as it was.
        QFile::remove(partial);
        qWarning() << "Cannot keep the renewed cookies in" << m_import;
        return;
    }
    qCDebug(lcEngine) << "The cookies the site renewed are kept in" << m_import;
}

std::unique_ptr<FileLock> PrivateCookieJar::lockImport(const QString &importedFile)
{
    const QString path = importedFile + QStringLiteral(".lock");
    // This waits up to 5000 ms, retrying every 10 ms, and throws once the deadline passes.
    const QDeadlineTimer deadline(lockWaitMs);
    while (true) {
        if (std::unique_ptr<FileLock> lock = FileLock::tryAcquire(path))
            return lock;
        if (deadline.hasExpired())
            throw std::runtime_error(
                QStringLiteral("Another Lumora program is changing the cookies (%1): try again").arg(path).toStdString());
        // The sleep blocks the calling thread between tries.
        QThread::msleep(10);
    }
}
