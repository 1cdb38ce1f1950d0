// SPDX-License-Identifier: GPL-3.0-or-later
#include "shell/FailureClassifier.h"

#include <QUrl>
#include <array>

namespace {
struct Marker
{
    const char *text; // found anywhere in the message, case ignored
    FailureKind kind;
};

// First match wins, so the more telling texts come first: a rate limit inside "Unable to
// download webpage", the missing runtime before the challenge failure it causes. Where a
// text is quoted from yt-dlp's source, the file is named (yt-dlp 2026.08).
constexpr std::array markers{
    // extractor/youtube/_video.py, warning kept with the error
    Marker{"No supported JavaScript runtime could be found", FailureKind::noJsRuntime},
    // extractor/youtube/_video.py: "Signature solving failed: Some formats may be missing. …",
    // "n challenge solving failed: …"
    Marker{"Signature solving failed", FailureKind::outOfDate},
    Marker{"n challenge solving failed", FailureKind::outOfDate},
    // networking/exceptions.py: f'HTTP Error {status}: {reason}'
    Marker{"HTTP Error 429", FailureKind::rateLimited},
    Marker{"Too Many Requests", FailureKind::rateLimited},
    // extractor/youtube/_video.py: YouTube's "This content isn't available, try again later"
    // followed by "… has been rate-limited by YouTube for up to an hour"
    Marker{"isn't available, try again later", FailureKind::rateLimited},
    Marker{"rate-limited", FailureKind::rateLimited},
    // extractor/common.py _login_hint(): every sign-in reason of YouTube ("Sign in to confirm
    // you’re not a bot", "Sign in to confirm your age", "Private video. Sign in if you've been
    // granted access") is followed by this hint
    Marker{"--cookies for the authentication", FailureKind::signInNeeded},
    Marker{"Sign in to confirm", FailureKind::signInNeeded},
    // extractor/common.py raise_login_required() default message
    Marker{"This video is only available for registered users", FailureKind::signInNeeded},
    // extractor/youtube/_base.py _check_login_required()
    Marker{"Login details are needed", FailureKind::signInNeeded},
    Marker{"members-only content", FailureKind::signInNeeded},
    Marker{"Private video", FailureKind::signInNeeded},
    Marker{"This video is private", FailureKind::signInNeeded},
    Marker{"age-restricted", FailureKind::signInNeeded},
    // networking/exceptions.py: a site that answers 401 (page or media) wants a signed-in session
    Marker{"HTTP Error 401", FailureKind::signInNeeded},
    // extractor/common.py raise_geo_restricted() default message; YouTube's subreason
    Marker{"not available from your location", FailureKind::notInCountry},
    Marker{"not made this video available in your country", FailureKind::notInCountry},
    // YouTube's reasons passed on by raise_no_formats(); extractor/eplus.py and
    // niconicochannelplus.py: "This live event will begin at …"; utils/_utils.py UserNotLive
    Marker{"This live event will begin", FailureKind::notStarted},
    Marker{"Premieres in", FailureKind::notStarted},
    Marker{"The channel is not currently live", FailureKind::notStarted},
    // YoutubeDL.py
    Marker{"Requested format is not available", FailureKind::formatNotOffered},
    // YouTube's reasons passed on by raise_no_formats(); extractor/youtube/_tab.py
    Marker{"Video unavailable", FailureKind::unavailable},
    Marker{"This video has been removed", FailureKind::unavailable},
    Marker{"This video is no longer available", FailureKind::unavailable},
    Marker{"has been terminated", FailureKind::unavailable},
    Marker{"The channel/playlist does not exist", FailureKind::unavailable},
    Marker{"HTTP Error 404", FailureKind::unavailable},
    // utils/_utils.py XAttrMetadataError; ffmpeg's and the system's ENOSPC / EDQUOT texts
    Marker{"No space left on device", FailureKind::diskFull},
    Marker{"Disk quota exceeded", FailureKind::diskFull},
    // EACCES / EROFS, from yt-dlp ("unable to open for writing: [Errno 13] Permission denied")
    // and from ffmpeg alike
    Marker{"Permission denied", FailureKind::folderNotWritable},
    Marker{"Read-only file system", FailureKind::folderNotWritable},
    // The site changed under yt-dlp: utils/_utils.py bug_reports_message() ends every
    // unexpected ExtractorError; extractor/common.py _search_regex(); _video.py
    Marker{"Confirm you are on the latest version", FailureKind::outOfDate},
    Marker{"Unable to extract", FailureKind::outOfDate},
    Marker{"Failed to extract any player response", FailureKind::outOfDate},
    Marker{"HTTP Error 403", FailureKind::outOfDate},
    // Python's socket and ssl texts inside yt-dlp's TransportError, and networking/_requests.py
    Marker{"Name or service not known", FailureKind::network},
    Marker{"Temporary failure in name resolution", FailureKind::network},
    Marker{"getaddrinfo failed", FailureKind::network},
    Marker{"No address associated with hostname", FailureKind::network},
    Marker{"Connection refused", FailureKind::network},
    Marker{"timed out", FailureKind::network},
    Marker{"Connection reset by peer", FailureKind::network},
    Marker{"Connection aborted", FailureKind::network},
    Marker{"Remote end closed connection", FailureKind::network},
    Marker{"Network is unreachable", FailureKind::network},
    Marker{"No route to host", FailureKind::network},
    // networking/exceptions.py IncompleteRead: f'{partial} bytes read, {expected} more expected'
    Marker{"more expected", FailureKind::network},
    Marker{"Did not get any data blocks", FailureKind::network},
};

// Sites yt-dlp has long supported: "Unsupported URL" for one of them means the site's
// addresses changed faster than the copy in use.
bool isKnownSite(const QString &host)
{
    static const std::array<QLatin1String, 12> sites{
        QLatin1String("youtube.com"),     QLatin1String("youtu.be"),    QLatin1String("youtube-nocookie.com"),
        QLatin1String("vimeo.com"),       QLatin1String("soundcloud.com"), QLatin1String("dailymotion.com"),
        QLatin1String("twitch.tv"),       QLatin1String("tiktok.com"),  QLatin1String("instagram.com"),
        QLatin1String("facebook.com"),    QLatin1String("twitter.com"), QLatin1String("x.com")};
    for (const QLatin1String &site : sites)
        if (host == site || host.endsWith(QLatin1Char('.') + site))
            return true;
    return false;
}

// utils/_utils.py UnsupportedError: f'Unsupported URL: {url}'
bool isUnsupportedKnownSite(const QString &message)
{
    static const QLatin1String marker("Unsupported URL: ");
    const qsizetype at = message.indexOf(marker);
    if (at < 0)
        return false;
    const QString link = message.mid(at + marker.size()).section(QLatin1Char(' '), 0, 0).trimmed();
    return isKnownSite(QUrl(link).host().toLower());
}
} // namespace

FailureKind FailureClassifier::kindOf(const QString &rawError)
{
    for (const Marker &marker : markers)
        if (rawError.contains(QLatin1String(marker.text), Qt::CaseInsensitive))
            return marker.kind;
    if (isUnsupportedKnownSite(rawError))
        return FailureKind::outOfDate;
    return FailureKind::unknown;
}

FailureAction FailureClassifier::actionFor(FailureKind kind, const Context &context)
{
    switch (kind) {
    case FailureKind::signInNeeded:
        return context.cookiesSet ? FailureAction::retry : FailureAction::signIn;
    case FailureKind::unavailable:
    case FailureKind::notInCountry:
    case FailureKind::folderNotWritable:
        return FailureAction::none;
    case FailureKind::rateLimited:
        return FailureAction::retryLater;
    case FailureKind::formatNotOffered:
        return FailureAction::chooseQuality;
    case FailureKind::outOfDate:
        // The newest stable did not help: the nightly build often fixes a site days earlier.
        if (!context.ytDlpIsNewest)
            return FailureAction::updateYtDlp;
        return context.nightlyChannel ? FailureAction::retry : FailureAction::tryNightly;
    case FailureKind::noJsRuntime:
        // The tool update fetches a runtime when yt-dlp has none.
        return FailureAction::updateYtDlp;
    case FailureKind::unknown:
    case FailureKind::notStarted:
    case FailureKind::network:
    case FailureKind::diskFull:
        return FailureAction::retry;
    }
    return FailureAction::retry;
}

QString FailureClassifier::name(FailureKind kind)
{
    switch (kind) {
    case FailureKind::unknown: return QStringLiteral("unknown");
    case FailureKind::signInNeeded: return QStringLiteral("signInNeeded");
    case FailureKind::unavailable: return QStringLiteral("unavailable");
    case FailureKind::notInCountry: return QStringLiteral("notInCountry");
    case FailureKind::notStarted: return QStringLiteral("notStarted");
    case FailureKind::rateLimited: return QStringLiteral("rateLimited");
    case FailureKind::formatNotOffered: return QStringLiteral("formatNotOffered");
    case FailureKind::outOfDate: return QStringLiteral("outOfDate");
    case FailureKind::noJsRuntime: return QStringLiteral("noJsRuntime");
    case FailureKind::network: return QStringLiteral("network");
    case FailureKind::diskFull: return QStringLiteral("diskFull");
    case FailureKind::folderNotWritable: return QStringLiteral("folderNotWritable");
    }
    return QStringLiteral("unknown");
}
