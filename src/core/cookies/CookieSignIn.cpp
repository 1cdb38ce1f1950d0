// SPDX-License-Identifier: GPL-3.0-or-later
#include "cookies/CookieSignIn.h"

#include "cookies/BrowserProfiles.h"
#include "cookies/CookieSettings.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <cstdio>

CookieSignIn::CookieSignIn(StorageService &storage, QString libraryFolder)
    : m_storage(storage), m_libraryFolder(std::move(libraryFolder))
{
    removeOrphanedCopy();
}

CookieChoice CookieSignIn::choice() const
{
    return CookieSettings(m_storage).choice();
}

QString CookieSignIn::importedPath() const
{
    return m_libraryFolder + QLatin1Char('/') + fileName();
}

QList<BrowserProfile> CookieSignIn::profiles()
{
    return BrowserProfiles::find();
}

BrowserProfile CookieSignIn::useBrowser(const QString &specification)
{
    const QString browser = specification.section(QLatin1Char(':'), 0, 0).trimmed().toLower();
    if (!BrowserProfiles::browsers().contains(browser))
        throw SignInError(SignInError::Kind::unknownBrowser,
                          QStringLiteral("'%1' is not a browser Lumora can read: choose one of %2")
                              .arg(browser, BrowserProfiles::browsers().join(QStringLiteral(", "))));
    const std::optional<BrowserProfile> profile = BrowserProfiles::resolve(specification, profiles());
    if (!profile)
        throw SignInError(SignInError::Kind::profileNotFound,
                          QStringLiteral("no %1 profile with cookies is there: %2")
                              .arg(BrowserProfile::productName(browser), specification.trimmed()));
    CookieSettings(m_storage).setFromBrowser(profile->specification());
    QFile::remove(importedPath());
    return *profile;
}

void CookieSignIn::importFile(const QString &path)
{
    QFile source(path);
    if (!source.open(QIODevice::ReadOnly))
        throw SignInError(SignInError::Kind::fileUnreadable,
                          QStringLiteral("cannot read %1: %2").arg(path, source.errorString()));
    const QByteArray text = source.read(CookieFile::maximumBytes + 1);
    if (const std::optional<CookieFile::Problem> problem = CookieFile::validate(text))
        throw SignInError(SignInError::Kind::fileMalformed, path + QStringLiteral(": ") + problem->message(), problem);

    // Written beside the target, readable by its owner only from the start, then renamed
    // over it in one step.
    QDir().mkpath(m_libraryFolder);
    const QString target = importedPath();
    const QString partial = target + QStringLiteral(".part");
    QFile::remove(partial);
    QFile copy(partial);
    const bool written = copy.open(QIODevice::WriteOnly | QIODevice::NewOnly, QFileDevice::ReadOwner | QFileDevice::WriteOwner) &&
                         copy.write(text) == text.size() && copy.flush();
    copy.close();
    if (!written || std::rename(QFile::encodeName(partial).constData(), QFile::encodeName(target).constData()) != 0) {
        const QString reason = copy.errorString();
        QFile::remove(partial);
        throw SignInError(SignInError::Kind::cannotStore, QStringLiteral("cannot keep the cookies in %1: %2").arg(target, reason));
    }
    CookieSettings(m_storage).setFile(target);
}

void CookieSignIn::forget()
{
    CookieSettings(m_storage).clear();
    QFile::remove(importedPath());
}

void CookieSignIn::removeOrphanedCopy()
{
    if (CookieSettings(m_storage).file().isEmpty())
        QFile::remove(importedPath());
}
