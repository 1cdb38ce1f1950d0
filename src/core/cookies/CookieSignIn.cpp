// SPDX-License-Identifier: GPL-3.0-or-later
#include "cookies/CookieSignIn.h"

#include "cookies/BrowserProfiles.h"
#include "cookies/CookieSettings.h"
#include "data/StorageService.h"
#include "platform/FileLock.h"
#include "shell/PrivateCookieJar.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <cstdio>
#include <nlohmann/json.hpp>

namespace {
// yt-dlp reads a Firefox profile folder as a pattern (Python's glob), a browser specification
// up to "::" as the profile, and "$NAME" in it as a variable: a folder whose path holds one
// of those cannot be told to it.
std::optional<QString> unusableProfileReason(const BrowserProfile &profile)
{
    // For example, a profile at "/home/me/a::b" is refused, because yt-dlp would take "b" as the
    // start of a further part of the specification.
    if (profile.path.contains(QLatin1String("::")))
        return QStringLiteral("its path holds \"::\"");
    if (profile.path.contains(QLatin1Char('$')))
        return QStringLiteral("its path holds \"$\"");
    return std::nullopt;
}
} // namespace

// The library folder is not created here; each method that writes makes it first, so the lock file
// and the copy have a place.
CookieSignIn::CookieSignIn(StorageService &storage, QString libraryFolder)
    : m_storage(storage), m_libraryFolder(std::move(libraryFolder))
{
}

CookieChoice CookieSignIn::choice() const
{
    // Builds a CookieSettings each time, so it always reflects the storage's current values.
    return CookieSettings(m_storage).choice();
}

QString CookieSignIn::importedPath() const
{
    // For a library folder "/lib" this gives "/lib/cookies.txt"; the same path names the lock
    // taken by PrivateCookieJar::lockImport.
    return m_libraryFolder + QLatin1Char('/') + fileName();
}

QList<BrowserProfile> CookieSignIn::profiles()
{
    return BrowserProfiles::find();
}

BrowserProfile CookieSignIn::useBrowser(const QString &specification)
{
    // The browser is the part before the first ':', lowercased, so "Firefox:work" is checked as
    // "firefox"; an unknown browser is reported before any profile lookup.
    const QString browser = specification.section(QLatin1Char(':'), 0, 0).trimmed().toLower();
    if (!BrowserProfiles::browsers().contains(browser))
        throw SignInError(SignInError::Kind::unknownBrowser,
                          QStringLiteral("'%1' is not a browser Lumora can read: choose one of %2")
                              .arg(browser, BrowserProfiles::browsers().join(QStringLiteral(", "))));
    // Resolved against the profiles found on this machine at the moment of the call.
    const std::optional<BrowserProfile> profile = BrowserProfiles::resolve(specification, profiles());
    if (!profile)
        throw SignInError(SignInError::Kind::profileNotFound,
                          QStringLiteral("no %1 profile with cookies is there: %2")
                              .arg(BrowserProfile::productName(browser), specification.trimmed()));
    if (const std::optional<QString> reason = unusableProfileReason(*profile))
        throw SignInError(SignInError::Kind::profileUnusable,
                          QStringLiteral("yt-dlp cannot read the profile %1: %2; move or rename it").arg(profile->path, *reason));
    QDir().mkpath(m_libraryFolder);
    try {
        // The lock is held until the end of the try block, so the settings write, the flush and
        // the removal of the old copy happen while no other program imports or cleans up.
        const std::unique_ptr<FileLock> lock = PrivateCookieJar::lockImport(importedPath());
        CookieSettings(m_storage).setFromBrowser(profile->specification());
        // The settings reach disk before the copy is deleted; if the program ends in between, the
        // copy is left unnamed and removeOrphanedCopy deletes it later.
        m_storage.flush();
        QFile::remove(importedPath());
    } catch (const std::runtime_error &error) {
        // Failures of the lock or the storage surface as cannotStore; the removal's own result is
        // not checked.
        throw SignInError(SignInError::Kind::cannotStore, QString::fromUtf8(error.what()));
    }
    return *profile;
}

void CookieSignIn::importFile(const QString &path)
{
    // Opening a named pipe or a device would wait for a writer for good.
    const QFileInfo info(path);
    // A path that does not exist passes this check and fails at open() below, with its error text.
    if (info.exists() && !info.isFile())
        throw SignInError(SignInError::Kind::fileUnreadable,
                          QStringLiteral("cannot read %1: %2").arg(path, info.isDir() ? QStringLiteral("it is a folder")
                                                                                       : QStringLiteral("it is not a regular file")));
    QFile source(path);
    if (!source.open(QIODevice::ReadOnly))
        throw SignInError(SignInError::Kind::fileUnreadable,
                          QStringLiteral("cannot read %1: %2").arg(path, source.errorString()));
    // No more than maximumBytes + 1 bytes are read, so a huge file is never loaded whole; the text
    // is converted before validation, so the checked bytes are the ones written.
    const QByteArray text = CookieFile::forYtDlp(source.read(CookieFile::maximumBytes + 1));
    source.close();
    if (const std::optional<CookieFile::Problem> problem = CookieFile::validate(text))
        throw SignInError(SignInError::Kind::fileMalformed, path + QStringLiteral(": ") + problem->message(), problem);

    // Written beside the target, readable by its owner only from the start, then renamed
    // over it in one step.
    QDir().mkpath(m_libraryFolder);
    const QString target = importedPath();
    try {
        const std::unique_ptr<FileLock> lock = PrivateCookieJar::lockImport(target);
        const QString partial = target + QStringLiteral(".part");
        // A ".part" file left by an earlier run is removed first, because NewOnly refuses to open
        // an existing file.
        QFile::remove(partial);
        QFile copy(partial);
        // The permissions apply at creation, so the cookies are never readable by others; a short
        // write or a failed flush counts as failure.
        const bool written = copy.open(QIODevice::WriteOnly | QIODevice::NewOnly, QFileDevice::ReadOwner | QFileDevice::WriteOwner) &&
                             copy.write(text) == text.size() && copy.flush();
        copy.close();
        // The rename replaces the target in one step, so readers see either the old copy or the
        // whole new one, never a partial file.
        if (!written || std::rename(QFile::encodeName(partial).constData(), QFile::encodeName(target).constData()) != 0) {
            const QString reason = copy.errorString();
            QFile::remove(partial);
            throw SignInError(SignInError::Kind::cannotStore, QStringLiteral("cannot keep the cookies in %1: %2").arg(target, reason));
        }
        // The settings name the copy only after it is in place, so they never point at a missing
        // or half-written file.
        CookieSettings(m_storage).setFile(target);
        m_storage.flush();
    } catch (const SignInError &) {
        // Rethrown unchanged, because SignInError is also a std::runtime_error and the next
        // handler would wrap it again.
        throw;
    } catch (const std::runtime_error &error) {
        throw SignInError(SignInError::Kind::cannotStore, QString::fromUtf8(error.what()));
    }
}

void CookieSignIn::forget()
{
    QDir().mkpath(m_libraryFolder);
    try {
        const std::unique_ptr<FileLock> lock = PrivateCookieJar::lockImport(importedPath());
        // The settings are cleared and flushed before the copy is deleted, in the same order as
        // useBrowser.
        CookieSettings(m_storage).clear();
        m_storage.flush();
        QFile::remove(importedPath());
    } catch (const std::runtime_error &error) {
        throw SignInError(SignInError::Kind::cannotStore, QString::fromUtf8(error.what()));
    }
}

QString CookieSignIn::importNamedOnDisk() const
{
    // Reads the settings file directly instead of asking m_storage, so a write by another program
    // since this one started is seen.
    QFile file(m_storage.filePath());
    if (!file.open(QIODevice::ReadOnly))
        return {};
    const QByteArray text = file.readAll();
    // Parsing without exceptions gives a discarded value on bad JSON, which fails the object check
    // below; an unreadable or invalid file reads as naming nothing.
    const nlohmann::json settings = nlohmann::json::parse(text.constData(), text.constData() + text.size(), nullptr, false);
    if (!settings.is_object())
        return {};
    const auto named = settings.find(CookieSettingsKey::cookiesFile);
    return named != settings.end() && named->is_string() ? QString::fromStdString(named->get<std::string>()).trimmed()
                                                        : QString();
}

void CookieSignIn::removeOrphanedCopy()
{
    // Without a copy on disk, no lock is taken.
    if (!QFileInfo::exists(importedPath()))
        return;
    try {
        // Under the lock an import has finished, its settings written, or has not begun.
        const std::unique_ptr<FileLock> lock = PrivateCookieJar::lockImport(importedPath());
        // The copy is deleted only when neither the settings on disk nor this program's settings
        // name a file.
        if (importNamedOnDisk().isEmpty() && CookieSettings(m_storage).file().isEmpty())
            QFile::remove(importedPath());
    } catch (const std::exception &error) {
        qWarning("Cookies left in the library folder stay for now: %s", error.what());
    }
}
