// SPDX-License-Identifier: GPL-3.0-or-later
#include "cookies/CookieCheck.h"

#include "cookies/BrowserProfile.h"
#include "shell/PrivateCookieJar.h"
#include "shell/ProgramCall.h"
#include "util/CookieText.h"

#include <QTemporaryDir>
#include <QUrl>
#include <optional>

namespace {
using Outcome = CookieCheck::Outcome;

// yt-dlp's texts (yt_dlp/cookies.py, extractor/common.py, extractor/youtube/_base.py) and the
// errors of what it builds on, in the order they are tried.
struct Pattern
{
    Outcome outcome;
    const char *text;
};

constexpr Pattern kPatterns[] = {
    // Reading a Chromium-family database the running browser holds (yt-dlp says so on
    // Windows; elsewhere the copy or SQLite fails with the system's words).
    {Outcome::browserLocked, "Could not copy Chrome cookie database"},
    {Outcome::browserLocked, "database is locked"},
    // The keyring that holds the key of Chromium-family cookies (the last two are the words of
    // secretstorage, which yt-dlp reads GNOME's keyring with).
    {Outcome::keyringLocked, "failed to read from keyring"},
    {Outcome::keyringLocked, "Collection is locked!"},
    {Outcome::keyringLocked, "Item is locked!"},
    {Outcome::keyringLocked, "secretstorage not available"},
    {Outcome::keyringLocked, "kwallet-query command not found"},
    {Outcome::keyringLocked, "kwallet-query failed with return code"},
    {Outcome::keyringLocked, "cannot decrypt v11 cookies: no key found"},
    {Outcome::keyringLocked, "cannot decrypt v10 cookies: no key found"},
    {Outcome::keyringLocked, "Possibly the key is wrong?"},
    // No database where the browser or profile should have one.
    {Outcome::notFound, "cookies database in"},
    {Outcome::notFound, "unsupported browser specified for cookies"},
    // A cookies file yt-dlp cannot read.
    {Outcome::unreadableFile, "does not look like a Netscape format cookies file"},
    {Outcome::unreadableFile, "Cookies file must be Netscape formatted, not JSON"},
    {Outcome::unreadableFile, "invalid Netscape format cookies file"},
    {Outcome::unreadableFile, "skipping cookie file entry"},
    // The site wants an account the cookies do not sign in.
    {Outcome::signedOut, "account cookies are no longer valid"},
    {Outcome::signedOut, "Login details are needed"},
    {Outcome::signedOut, "for the authentication"},
    {Outcome::signedOut, "This video is only available for registered users"},
    {Outcome::signedOut, "Sign in to confirm"},
    {Outcome::signedOut, "HTTP Error 401"},
    {Outcome::signedOut, "HTTP Error 403"},
};

QString browserOf(const QString &fromBrowser)
{
    return BrowserProfile::productName(fromBrowser.section(QLatin1Char(':'), 0, 0).trimmed().toLower());
}

QString lastErrorLine(const QStringList &lines)
{
    for (auto it = lines.crbegin(); it != lines.crend(); ++it) {
        if (it->startsWith(QLatin1String("ERROR:")))
            return it->trimmed();
    }
    return lines.isEmpty() ? QString() : lines.last().trimmed();
}
} // namespace

QString CookieCheck::Result::message() const
{
    switch (outcome) {
    case Outcome::works:
        return QStringLiteral("The cookies work: the site accepts them.");
    case Outcome::signedOut:
        return QStringLiteral("The cookies do not sign in: they have expired or the browser is signed out. Sign in "
                              "with the browser (or export a new cookies.txt) and check again.");
    case Outcome::notFound:
        return QStringLiteral("No cookie database was found for this browser profile; choose another one.");
    case Outcome::browserLocked:
        return QStringLiteral("%1 is running and keeps its cookies locked: close %1 and check again.").arg(browser);
    case Outcome::keyringLocked:
        return QStringLiteral("The cookies of %1 are encrypted with the desktop's keyring, which could not be "
                              "opened: unlock it (sign in to the desktop session) and check again.")
            .arg(browser);
    case Outcome::unreadableFile:
        return QStringLiteral("yt-dlp cannot read the cookies file: export it again in the Netscape cookies.txt format.");
    case Outcome::failed:
        return QStringLiteral("The check did not work: ") + detail;
    case Outcome::notSet:
        return QStringLiteral("No cookies are chosen: choose a browser profile or import a cookies.txt first.");
    case Outcome::linkNeeded:
        return QStringLiteral("Give a link of %1 to check with.").arg(detail);
    case Outcome::otherSite:
        return QStringLiteral("The cookies are not for %1: give a link of one of their sites.").arg(detail);
    }
    return {};
}

QString CookieCheck::defaultLink(const QStringList &sites)
{
    if (sites.isEmpty())
        return {};
    const QString first = sites.first().toLower();
    if (first == QLatin1String("youtube.com") || first.endsWith(QLatin1String(".youtube.com")) ||
        first == QLatin1String("youtu.be"))
        return QString::fromLatin1(youtubeHistory);
    return {};
}

CookieCheck::Result CookieCheck::classify(bool exitedWell, const QStringList &errorLines, const QString &fromBrowser)
{
    // The page was read: whatever yt-dlp warned about on the way did not stop it.
    if (exitedWell)
        return Result{Outcome::works, browserOf(fromBrowser), {}};
    for (const Pattern &pattern : kPatterns) {
        for (const QString &line : errorLines) {
            if (!line.contains(QLatin1String(pattern.text), Qt::CaseInsensitive))
                continue;
            return Result{pattern.outcome, browserOf(fromBrowser), CookieText::redacted(line.trimmed())};
        }
    }
    return Result{Outcome::failed, browserOf(fromBrowser), CookieText::redacted(lastErrorLine(errorLines))};
}

QCoro::Task<CookieCheck::Result> CookieCheck::run(ToolPaths tools, QString link)
{
    const CookieChoice &cookies = tools.cookies;
    if (!cookies.isSet())
        co_return Result{Outcome::notSet, {}, {}};
    link = link.trimmed();
    if (link.isEmpty())
        link = defaultLink(cookies.sites);
    if (link.isEmpty())
        co_return Result{Outcome::linkNeeded, {}, cookies.sites.value(0)};
    const bool own = link == QLatin1String(youtubeHistory);
    if (!own && !cookies.coversLink(link))
        co_return Result{Outcome::otherSite, {}, QUrl(link).host()};

    // yt-dlp writes the jar it was given back when it ends: its own copy.
    std::optional<PrivateCookieJar> jar;
    try {
        jar.emplace(cookies, own ? QStringLiteral("https://www.youtube.com/") : link);
    } catch (const std::runtime_error &error) {
        co_return Result{Outcome::unreadableFile, {}, QString::fromUtf8(error.what())};
    }
    QStringList arguments = jar->choice().arguments();
    arguments << QStringLiteral("--simulate") << QStringLiteral("--no-playlist") << QStringLiteral("--flat-playlist")
              << QStringLiteral("--playlist-items") << QStringLiteral("1") << QStringLiteral("--no-progress")
              << QStringLiteral("--no-update");
    if (!tools.jsRuntime.isEmpty())
        arguments << QStringLiteral("--js-runtimes") << tools.jsRuntime;
    arguments << QStringLiteral("--") << link;
    // yt-dlp may leave files where it runs: a private folder, gone afterwards.
    QTemporaryDir folder;
    QStringList errorLines;
    bool exitedWell = true;
    try {
        auto call = callProgram(tools.ytDlp, arguments, timeout, folder.path(), &errorLines);
        co_await call;
    } catch (const std::exception &error) {
        exitedWell = false;
        if (errorLines.isEmpty())
            errorLines.append(QString::fromUtf8(error.what()));
    }
    co_return classify(exitedWell, errorLines, cookies.file.isEmpty() ? cookies.fromBrowser : QString());
}
