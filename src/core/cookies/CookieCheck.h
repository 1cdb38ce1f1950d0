// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "model/ToolPaths.h"

#include <QCoro/QCoroTask>
#include <QString>
#include <QStringList>
#include <chrono>

// "Check": a quick metadata query with the cookies (yt-dlp --simulate, nothing downloaded)
// that says whether they sign in, and when not, why, from yt-dlp's own words.
namespace CookieCheck {
inline constexpr std::chrono::seconds timeout{90};

enum class Outcome {
    works,          // the query went through
    signedOut,      // the site wants a signed-in account: the cookies expired or the browser is signed out
    notFound,       // yt-dlp found no cookie database for the browser or profile
    browserLocked,  // the browser runs and keeps its database locked
    keyringLocked,  // the cookies are encrypted with a keyring that could not be opened
    unreadableFile, // the cookies file is not one yt-dlp reads
    failed,         // anything else (the network, the link): see the detail
    notSet,         // no cookies chosen
    linkNeeded,     // no link given and none known for the first site
    otherSite,      // the link is not for one of the cookies' sites
};

struct Result
{
    Outcome outcome = Outcome::failed;
    // The browser's product name ("Chromium"), for the outcomes that name it.
    QString browser;
    // yt-dlp's line that decided, or the link's host for otherSite; never a cookie.
    QString detail;
    // One sentence in English with what to do, for the command line and the log.
    QString message() const;
};

// yt-dlp's keyword for YouTube's watch history, which it refuses to list without the cookies
// of a signed-in account ("Login details are needed …").
inline constexpr char youtubeHistory[] = ":ythistory";
// The link checked when none is given: for YouTube its watch history; empty when none is
// known for the first site.
QString defaultLink(const QStringList &sites);
// From yt-dlp's exit and its standard error.
Result classify(bool exitedWell, const QStringList &errorLines, const QString &fromBrowser);
// Runs the query with `tools.cookies` for `link` (empty: defaultLink).
QCoro::Task<Result> run(ToolPaths tools, QString link);
} // namespace CookieCheck
