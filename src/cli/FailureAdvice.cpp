// SPDX-License-Identifier: GPL-3.0-or-later
#include "FailureAdvice.h"

// Turns a failure kind and action into the text that lumora prints: one sentence per kind, and a
// fix command built from the Fix fields. An unknown kind gives an empty sentence, and
// FailureAction::none an empty command; callers read empty as nothing to say.
QString FailureAdvice::sentence(FailureKind kind)
{
    switch (kind) {
    case FailureKind::signInNeeded: return QStringLiteral("the site wants you to sign in before it gives this video");
    case FailureKind::unavailable: return QStringLiteral("this video has been removed or is not available");
    case FailureKind::notInCountry: return QStringLiteral("this video is not available in your country");
    case FailureKind::notStarted: return QStringLiteral("this live stream or premiere has not started yet");
    case FailureKind::rateLimited: return QStringLiteral("the site is limiting downloads for now");
    case FailureKind::formatNotOffered:
        return QStringLiteral("the chosen quality or format is not offered for this video");
    case FailureKind::outOfDate: return QStringLiteral("the site has changed; yt-dlp needs an update to read it again");
    case FailureKind::noJsRuntime: return QStringLiteral("yt-dlp needs a JavaScript runtime to read this site");
    case FailureKind::network: return QStringLiteral("the connection to the site failed");
    case FailureKind::diskFull: return QStringLiteral("the disk is full");
    case FailureKind::folderNotWritable: return QStringLiteral("the download folder cannot be written to");
    case FailureKind::unknown: break;
    }
    return QString();
}

QString FailureAdvice::cookieSiteNote(const QString &host)
{
    return QStringLiteral("cookies are given to the cookie sites only, and %1 is not one of them").arg(host);
}

QString FailureAdvice::fixCommand(FailureKind kind, FailureAction action, const Fix &fix)
{
    const QString &resume = fix.again;
    // The browser names are only advice text; the user picks one of them.
    const QString browser = QStringLiteral("lumora cookies from-browser firefox (or chromium, chrome, brave, edge, vivaldi, opera)");
    switch (action) {
    case FailureAction::updateYtDlp:
        // An out-of-date failure also gets the nightly channel as a fallback, in the same line;
        // other update failures just update and then retry.
        if (kind == FailureKind::outOfDate)
            return QStringLiteral("lumora tools update, then %1 (still failing: lumora tools update --channel nightly)")
                .arg(resume);
        return QStringLiteral("lumora tools update, then ") + resume;
    case FailureAction::tryNightly:
        return QStringLiteral("lumora tools update --channel nightly, then ") + resume;
    case FailureAction::signIn:
        // With a cookie site, the host is added to the cookie sites, with a browser import as well
        // only when no cookies are set yet. For example, host "example.com" with no cookies gives
        // "lumora cookies sites add example.com and lumora cookies from-browser firefox (...),
        // then lumora resume 12".
        if (!fix.cookieSite.isEmpty())
            return QStringLiteral("lumora cookies sites add %1%2, then %3")
                .arg(fix.cookieSite, fix.cookiesSet ? QString() : QStringLiteral(" and ") + browser, resume);
        return browser + QStringLiteral(", then ") + resume;
    case FailureAction::retryLater:
        return resume + QStringLiteral(" in an hour or so (yt-dlp: YouTube limits a session for up to an hour)");
    case FailureAction::chooseQuality:
        // This uses the quoted link rather than fix.again, so the suggested command line can carry
        // a new --size.
        return QStringLiteral("lumora download --size 480 %1 (or another --size, --video or --audio)").arg(fix.link);
    case FailureAction::retry:
        return resume;
    case FailureAction::none:
        break;
    }
    return QString();
}
