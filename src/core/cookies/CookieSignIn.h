// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "cookies/BrowserProfile.h"
#include "cookies/CookieFile.h"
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
    enum class Kind { unknownBrowser, profileNotFound, fileUnreadable, fileMalformed, cannotStore };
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
// Choosing one forgets the other; "forget" forgets both and deletes the copy.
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
    // Copies a valid Netscape cookies.txt into the library folder. Throws SignInError; the
    // cookies in use stay then.
    void importFile(const QString &path);
    void forget();

private:
    // A copy left behind: yt-dlp writes the file back when it ends, after a "forget" too.
    void removeOrphanedCopy();

    StorageService &m_storage;
    QString m_libraryFolder;
};
