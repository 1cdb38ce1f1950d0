// SPDX-License-Identifier: GPL-3.0-or-later
#include "shell/FailureClassifier.h"

#include "shell/YtDlpOutput.h"

#include <QRegularExpression>
#include <QStringList>
#include <QUrl>
#include <array>
#include <optional>

namespace {
struct Marker
{
    const char *text; // found in the message, case ignored
    FailureKind kind;
};

// yt-dlp's warnings that explain the error after them (extractor/youtube/_video.py; kept with
// the error): the missing runtime before the challenge failure it causes.
constexpr std::array explainingMarkers{
    Marker{"No supported JavaScript runtime could be found", FailureKind::noJsRuntime},
    // "Signature solving failed: Some formats may be missing. …", "n challenge solving failed: …"
    Marker{"Signature solving failed", FailureKind::outOfDate},
    Marker{"n challenge solving failed", FailureKind::outOfDate},
};

// The words of yt-dlp's messages. First match wins, so the more telling texts come first: a
// rate limit inside "Unable to download webpage". Where a text is quoted from yt-dlp's source,
// the file is named (yt-dlp 2026.08).
constexpr std::array markers{
    // extractor/youtube/_video.py: YouTube's "This content isn't available, try again later"
    // followed by "… has been rate-limited by YouTube for up to an hour"
    Marker{"Too Many Requests", FailureKind::rateLimited},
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
    // The site changed under yt-dlp: utils/_utils.py bug_reports_message() ends every
    // unexpected ExtractorError; extractor/common.py _search_regex(); _video.py
    Marker{"Confirm you are on the latest version", FailureKind::outOfDate},
    Marker{"Unable to extract", FailureKind::outOfDate},
    Marker{"Failed to extract any player response", FailureKind::outOfDate},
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

// The system's own words (strerror: ENOSPC, EDQUOT, EACCES, EROFS), from yt-dlp ("unable to
// open for writing: [Errno 13] Permission denied: '…'"), ffmpeg and Lumora alike. They are
// all that is read from a tool's raw output, where a title or a path may hold anything.
constexpr std::array systemMarkers{
    Marker{"No space left on device", FailureKind::diskFull},
    Marker{"Disk quota exceeded", FailureKind::diskFull},
    Marker{"Permission denied", FailureKind::folderNotWritable},
    Marker{"Read-only file system", FailureKind::folderNotWritable},
};

template<std::size_t N>
std::optional<FailureKind> firstMatch(const std::array<Marker, N> &list, const QString &text)
{
    for (const Marker &marker : list)
        if (text.contains(QLatin1String(marker.text), Qt::CaseInsensitive))
            return marker.kind;
    return std::nullopt;
}

// networking/exceptions.py HTTPError: f'HTTP Error {status}: {reason}'. The status says more
// than any word beside it.
std::optional<FailureKind> kindOfHttpStatus(const QString &message)
{
    static const QRegularExpression pattern(QStringLiteral("HTTP Error (\\d{3})"));
    const QRegularExpressionMatch match = pattern.match(message);
    if (!match.hasMatch())
        return std::nullopt;
    switch (match.captured(1).toInt()) {
    case 401: return FailureKind::signInNeeded; // a site that wants a signed-in session
    case 403: return FailureKind::outOfDate;    // YouTube refuses every format to an old yt-dlp
    case 404:
    case 410: return FailureKind::unavailable;
    case 429: return FailureKind::rateLimited;
    default: return FailureKind::unknown;
    }
}

// Links and paths name what the person chose ("…/age-restricted-videos.html", a folder
// "Private videos"); their words say nothing of the failure.
QString withoutPlaces(QString message)
{
    static const QRegularExpression links(QStringLiteral("[A-Za-z][A-Za-z0-9+.-]*://\\S+"));
    // Python quotes paths in its OSError texts: "[Errno 13] Permission denied: '/a b/c'"
    static const QRegularExpression quotedPaths(QStringLiteral("'/[^'\\n]*'|\"/[^\"\\n]*\""));
    // ffmpeg's and Lumora's own texts: "/a b/c.mp4: No space left on device"
    static const QRegularExpression paths(QStringLiteral("(^|\\s)/.*?(?=: |\\n|$)"));
    message.remove(links);
    message.remove(quotedPaths);
    message.replace(paths, QStringLiteral("\\1"));
    return message;
}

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
    const QStringList lines = YtDlpOutput::toolLines(rawError);
    for (const QString &line : lines)
        if (YtDlpOutput::explainsFailure(line))
            if (const auto kind = firstMatch(explainingMarkers, line))
                return *kind;
    QString message;
    if (const std::optional<QString> error = YtDlpOutput::errorMessageIn(lines))
        message = *error;
    else if (YtDlpOutput::isToolExit(rawError))
        // No yt-dlp error line: whatever the tool printed last (ffmpeg's lines, a traceback).
        return firstMatch(systemMarkers, withoutPlaces(lines.join(QLatin1Char('\n')))).value_or(FailureKind::unknown);
    else if (!lines.isEmpty())
        message = lines.first(); // a stored message: yt-dlp's error comes first
    message = YtDlpOutput::withoutSource(message);
    const QString words = withoutPlaces(message);
    if (const auto kind = kindOfHttpStatus(words))
        return *kind;
    if (isUnsupportedKnownSite(message))
        return FailureKind::outOfDate;
    if (const auto kind = firstMatch(markers, words))
        return *kind;
    return firstMatch(systemMarkers, words).value_or(FailureKind::unknown);
}

FailureAction FailureClassifier::actionFor(FailureKind kind, const Context &context)
{
    switch (kind) {
    case FailureKind::signInNeeded:
        return context.cookiesSet && context.cookiesCoverLink ? FailureAction::retry : FailureAction::signIn;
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

bool FailureClassifier::needsCookieSite(FailureKind kind, const Context &context)
{
    return kind == FailureKind::signInNeeded && !context.cookiesCoverLink;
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
