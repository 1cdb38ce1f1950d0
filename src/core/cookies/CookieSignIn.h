// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "cookies/BrowserProfile.h"
#include "model/CookieFile.h"
#include "model/CookieChoice.h"

#include <QList>
#include <QString>
#include <optional>
#include <stdexcept>

class StorageService;

// Signing in was refused; nothing was changed. what() says why in English.
class SignInError : public std::runtime_error
{
public:
    enum class Kind { unknownBrowser, profileNotFound, profileUnusable, fileUnreadable, fileMalformed, cannotStore };
    SignInError(Kind kind, const QString &message, std::optional<CookieFile::Problem> problem = std::nullopt)
        : std::runtime_error(message.toStdString()), m_kind(kind), m_problem(problem)
    {
    }
    Kind kind() const { return m_kind; }
    const std::optional<CookieFile::Problem> &problem() const { return m_problem; }

private:
    Kind m_kind;
    std::optional<CookieFile::Problem> m_problem;
};

// The cookies yt-dlp signs in with, for the window and `lumora` alike: a browser profile of
// this machine, or a cookies.txt copied into the library folder (readable by its owner only).
// Choosing one forgets the other; "forget" forgets both and deletes the copy. Each change is
// on disk, settings included, when the call returns, and is made under the import's lock
// (PrivateCookieJar::lockImport), so programs sharing the library never undo each other's.
class CookieSignIn final
{
public:
    static QString fileName() { return QStringLiteral("cookies.txt"); }

    CookieSignIn(StorageService &storage, QString libraryFolder);

    CookieChoice choice() const;
    // Where an imported file is kept.
    QString importedPath() const;
    // The browser profiles of this user, most recently used first.
    static QList<BrowserProfile> profiles();

    // "BROWSER[:PROFILE]": a profile found, or that folder. Throws SignInError.
    BrowserProfile useBrowser(const QString &specification);
    // Copies a valid Netscape cookies.txt (a regular file) into the library folder, as yt-dlp
    // is to read it. Throws SignInError; the cookies in use stay then.
    void importFile(const QString &path);
    // Throws SignInError (cannotStore) when the copy cannot be deleted.
    void forget();
    // Deletes a copy the settings no longer name (a program that ended between writing the
    // settings and the file). Only for programs that write: read-only commands leave it.
    void removeOrphanedCopy();

private:
    // What the settings file on disk says now, not what this program read at its start.
    QString importNamedOnDisk() const;

    StorageService &m_storage;
    QString m_libraryFolder;
};
