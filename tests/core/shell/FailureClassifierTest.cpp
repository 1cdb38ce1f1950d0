// SPDX-License-Identifier: GPL-3.0-or-later
#include "TestEnvironment.h"
#include "shell/FailureClassifier.h"
#include "shell/YtDlpOutput.h"

// These enum types must be registered as meta-types before they can serve as QTest columns and be
// read with QFETCH.
Q_DECLARE_METATYPE(FailureKind)
Q_DECLARE_METATYPE(FailureAction)

namespace {
// How yt-dlp joins a YouTube sign-in reason with its hint (extractor/youtube/_video.py,
// _base.py _youtube_login_hint, common.py _login_hint(method="cookies")).
const QString cookiesHint = QStringLiteral(
    "Use --cookies-from-browser or --cookies for the authentication. See  "
    "https://github.com/yt-dlp/yt-dlp/wiki/FAQ#how-do-i-pass-cookies-to-yt-dlp  for how to manually pass cookies. "
    "Also see  https://github.com/yt-dlp/yt-dlp/wiki/Extractors#exporting-youtube-cookies  for tips on effectively "
    "exporting YouTube cookies");
// utils/_utils.py bug_reports_message(), after an unexpected ExtractorError.
const QString bugReport = QStringLiteral(
    "; please report this issue on  https://github.com/yt-dlp/yt-dlp/issues?q= , filling out the appropriate issue "
    "template. Confirm you are on the latest version using  yt-dlp -U");
// This help text ends both solving-failed warnings, in the "n challenge" row and the "signature"
// row.
const QString ejsHelp = QStringLiteral(
    "Ensure you have a supported JavaScript runtime and challenge solver script distribution installed. Review any "
    "warnings presented before this message. For more details, refer to  https://github.com/yt-dlp/yt-dlp/wiki/EJS");
} // namespace

// Real failure lines of yt-dlp and ffmpeg → kind → action.
class FailureClassifierTest : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    // Each row gives one piece of output text, the kind that kindOf() must find in it, and the
    // action that actionFor() returns for that kind with an empty Context.
    void classify_data()
    {
        QTest::addColumn<QString>("line");
        QTest::addColumn<FailureKind>("kind");
        QTest::addColumn<FailureAction>("action"); // without cookies, yt-dlp not known newest

        // The lambda keeps each row to one call. The name is a const char* because that is what
        // QTest::newRow takes.
        const auto row = [](const char *name, const QString &line, FailureKind kind, FailureAction action) {
            QTest::newRow(name) << line << kind << action;
        };
        // Every sign-in row maps to signInNeeded and signIn. These cover a bot check, an age
        // check, members-only content, a private video, registered-users-only content, and HTTP
        // 401 on either the page or the media.
        row("bot check", QStringLiteral("ERROR: [youtube] dQw4w9WgXcQ: Sign in to confirm you\u2019re not a bot. ") + cookiesHint,
            FailureKind::signInNeeded, FailureAction::signIn);
        row("age check", QStringLiteral("ERROR: [youtube] 07FYdnEawAQ: Sign in to confirm your age. This video may be "
                                        "inappropriate for some users. ") + cookiesHint,
            FailureKind::signInNeeded, FailureAction::signIn);
        row("members-only", QStringLiteral("ERROR: [youtube] Tq92D6wQ1mg: Join this channel to get access to "
                                           "members-only content like this video, and other exclusive perks."),
            FailureKind::signInNeeded, FailureAction::signIn);
        row("private", QStringLiteral("ERROR: [youtube] yYr8q0y5Jfg: Private video. Sign in if you've been granted "
                                      "access to this video. ") + cookiesHint,
            FailureKind::signInNeeded, FailureAction::signIn);
        row("registered users only", QStringLiteral("ERROR: [vimeo] 123: This video is only available for registered "
                                                    "users. Use --cookies, --cookies-from-browser, --username and "
                                                    "--password, --netrc-cmd, or --netrc (vimeo) to provide account "
                                                    "credentials"),
            FailureKind::signInNeeded, FailureAction::signIn);
        row("page 401", QStringLiteral("ERROR: [generic] Unable to download webpage: HTTP Error 401: Unauthorized "
                                       "(caused by <HTTPError 401: Unauthorized>)"),
            FailureKind::signInNeeded, FailureAction::signIn);
        row("media 401", QStringLiteral("ERROR: unable to download video data: HTTP Error 401: Unauthorized"),
            FailureKind::signInNeeded, FailureAction::signIn);
        // Removed videos, terminated accounts and HTTP 404 pages are unavailable, and no action
        // can help with them.
        row("removed", QStringLiteral("ERROR: [youtube] abcdefghijk: Video unavailable. This video has been removed by "
                                      "the uploader"),
            FailureKind::unavailable, FailureAction::none);
        row("terminated", QStringLiteral("ERROR: [youtube] abcdefghijk: Video unavailable. This video is no longer "
                                         "available because the YouTube account associated with this video has been "
                                         "terminated."),
            FailureKind::unavailable, FailureAction::none);
        row("not found", QStringLiteral("ERROR: [generic] Unable to download webpage: HTTP Error 404: Not Found "
                                        "(caused by <HTTPError 404: Not Found>)"),
            FailureKind::unavailable, FailureAction::none);
        // Both country wordings give notInCountry. The second wording begins with "Video
        // unavailable." like the removed rows, so the country wording must take precedence over
        // that prefix.
        row("geo default", QStringLiteral("ERROR: [nhk] 123: This video is not available from your location due to geo "
                                          "restriction"),
            FailureKind::notInCountry, FailureAction::none);
        row("geo youtube", QStringLiteral("ERROR: [youtube] abcdefghijk: Video unavailable. The uploader has not made "
                                          "this video available in your country"),
            FailureKind::notInCountry, FailureAction::none);
        // An event that has not started yet is worth retrying.
        row("live not begun", QStringLiteral("ERROR: [youtube] abcdefghijk: This live event will begin in 3 hours."),
            FailureKind::notStarted, FailureAction::retry);
        row("premiere", QStringLiteral("ERROR: [youtube] abcdefghijk: Premieres in 10 hours"), FailureKind::notStarted,
            FailureAction::retry);
        // Both an HTTP 429 and the session message are rateLimited, with retryLater. The session
        // message also says "isn't available", and that wording must not turn it into unavailable.
        row("rate limit 429", QStringLiteral("ERROR: [youtube] abcdefghijk: Unable to download API page: HTTP Error 429: "
                                             "Too Many Requests (caused by <HTTPError 429: Too Many Requests>)"),
            FailureKind::rateLimited, FailureAction::retryLater);
        row("rate limit session", QStringLiteral("ERROR: [youtube] abcdefghijk: This content isn't available, try again "
                                                 "later. The current session has been rate-limited by YouTube for up "
                                                 "to an hour. It is recommended to use `-t sleep` to add a delay between "
                                                 "video requests to avoid exceeding the rate limit. For more "
                                                 "information, refer to  https://github.com/yt-dlp/yt-dlp/wiki/"
                                                 "Extractors#this-content-isnt-available-try-again-later"),
            FailureKind::rateLimited, FailureAction::retryLater);
        // A missing format on its own means formatNotOffered, which asks for a different quality.
        // Compare the "n challenge" row, where the same error follows a warning.
        row("format", QStringLiteral("ERROR: [youtube] abcdefghijk: Requested format is not available. Use "
                                     "--list-formats for a list of available formats"),
            FailureKind::formatNotOffered, FailureAction::chooseQuality);
        // Extraction failures that carry the bug-report suffix count as outOfDate and ask for a
        // yt-dlp update.
        row("extraction", QStringLiteral("ERROR: [youtube] abcdefghijk: Unable to extract yt initial data") + bugReport,
            FailureKind::outOfDate, FailureAction::updateYtDlp);
        row("player response", QStringLiteral("ERROR: [youtube] abcdefghijk: Failed to extract any player response") +
                                   bugReport,
            FailureKind::outOfDate, FailureAction::updateYtDlp);
        // A 403 on the media data is read as outOfDate, unlike a 401, which means sign-in.
        row("every format 403", QStringLiteral("ERROR: unable to download video data: HTTP Error 403: Forbidden"),
            FailureKind::outOfDate, FailureAction::updateYtDlp);
        // This text spans two lines, and the earlier challenge warning decides the kind. So the
        // final "Requested format is not available" does not give formatNotOffered here.
        row("n challenge", QStringLiteral("WARNING: [youtube] abcdefghijk: n challenge solving failed: Some formats may "
                                          "be missing. ") + ejsHelp +
                               QStringLiteral("\nERROR: [youtube] abcdefghijk: Requested format is not available. Use "
                                              "--list-formats for a list of available formats"),
            FailureKind::outOfDate, FailureAction::updateYtDlp);
        row("signature", QStringLiteral("WARNING: [youtube] abcdefghijk: Signature solving failed: Some formats may be "
                                        "missing. ") + ejsHelp,
            FailureKind::outOfDate, FailureAction::updateYtDlp);
        // Unsupported URL errors are told apart only by the host. A host the classifier recognises
        // gives outOfDate, and any other host falls through to unknown.
        row("unsupported known site", QStringLiteral("ERROR: Unsupported URL: https://www.youtube.com/newpage/abc"),
            FailureKind::outOfDate, FailureAction::updateYtDlp);
        row("unsupported other site", QStringLiteral("ERROR: Unsupported URL: https://example.org/video"),
            FailureKind::unknown, FailureAction::retry);
        // A warning about a missing runtime is a kind of its own, but it still leads to the update
        // action.
        row("no runtime", QStringLiteral("WARNING: [youtube] No supported JavaScript runtime could be found. Only deno "
                                         "is enabled by default; to use another runtime add  --js-runtimes "
                                         "RUNTIME[:PATH]  to your command/config. YouTube extraction without a JS "
                                         "runtime has been deprecated, and some formats may be missing. See  "
                                         "https://github.com/yt-dlp/yt-dlp/wiki/EJS  for details on installing one"),
            FailureKind::noJsRuntime, FailureAction::updateYtDlp);
        // Name resolution, refused connections, timeouts, cut-off transfers and connection resets
        // are all network failures, and each is retried.
        row("name not resolved", QStringLiteral("ERROR: [youtube] abcdefghijk: Unable to download webpage: <urlopen error "
                                                "[Errno -2] Name or service not known> (caused by TransportError("
                                                "'<urlopen error [Errno -2] Name or service not known>'))"),
            FailureKind::network, FailureAction::retry);
        row("refused", QStringLiteral("ERROR: [generic] Unable to download webpage: <urlopen error [Errno 111] "
                                      "Connection refused> (caused by TransportError('<urlopen error [Errno 111] "
                                      "Connection refused>'))"),
            FailureKind::network, FailureAction::retry);
        row("timed out", QStringLiteral("ERROR: [youtube] abcdefghijk: Unable to download API page: Connection to "
                                        "www.youtube.com timed out. (connect timeout=20.0)"),
            FailureKind::network, FailureAction::retry);
        row("cut off", QStringLiteral("ERROR: 1048576 bytes read, 5242880 more expected. Giving up after 10 retries"),
            FailureKind::network, FailureAction::retry);
        row("reset", QStringLiteral("ERROR: [download] Got error: [Errno 104] Connection reset by peer. Giving up "
                                    "after 10 retries"),
            FailureKind::network, FailureAction::retry);
        // A full disk is recognised in the wording of both yt-dlp and ffmpeg.
        row("disk full, yt-dlp", QStringLiteral("ERROR: unable to write data: [Errno 28] No space left on device"),
            FailureKind::diskFull, FailureAction::retry);
        row("disk full, ffmpeg", QStringLiteral("[out#0/mp4 @ 0x55d0c8a0] Error writing trailer: No space left on device"),
            FailureKind::diskFull, FailureAction::retry);
        // Permission errors from either tool mean the folder is not writable, and retrying alone
        // cannot help.
        row("not writable, yt-dlp", QStringLiteral("ERROR: unable to open for writing: [Errno 13] Permission denied: "
                                                   "'/media/x/input.f137.mp4.part'"),
            FailureKind::folderNotWritable, FailureAction::none);
        row("not writable, ffmpeg", QStringLiteral("/media/x/output.mp4: Permission denied"),
            FailureKind::folderNotWritable, FailureAction::none);
        // The words of other kinds inside links, ids made from links, and folders say nothing.
        row("404, the link names an age check",
            QStringLiteral("ERROR: [generic] age-restricted-videos: Unable to download webpage: HTTP Error 404: Not "
                           "Found (caused by <HTTPError 404: Not Found>)"),
            FailureKind::unavailable, FailureAction::none);
        // The HTTP status wins over the id wording. 404 gives unavailable here even though the id
        // mentions a rate limit.
        row("404, the link names a rate limit",
            QStringLiteral("ERROR: [generic] rate-limited-tips: Unable to download webpage: HTTP Error 404: Not Found "
                           "(caused by <HTTPError 404: Not Found>)"),
            FailureKind::unavailable, FailureAction::none);
        // Here 429 gives rateLimited even though the id reads "Private video".
        row("429, the link names a private video",
            QStringLiteral("ERROR: [generic] Private video: Unable to download webpage: HTTP Error 429: Too Many "
                           "Requests (caused by <HTTPError 429: Too Many Requests>)"),
            FailureKind::rateLimited, FailureAction::retryLater);
        // Here 401 gives signInNeeded even though the id reads "video-unavailable".
        row("401, the link names a removed video",
            QStringLiteral("ERROR: [generic] video-unavailable: Unable to download webpage: HTTP Error 401: "
                           "Unauthorized (caused by <HTTPError 401: Unauthorized>)"),
            FailureKind::signInNeeded, FailureAction::signIn);
        // Words inside the URL are ignored, so the other-host rule still gives unknown.
        row("unsupported link full of other words",
            QStringLiteral("ERROR: Unsupported URL: https://example.org/members-only-content/Private-video/timed-out"),
            FailureKind::unknown, FailureAction::retry);
        // The words "Private videos" in a folder path inside a disk-full message must not make it
        // sign-in.
        row("disk full, yt-dlp, in a folder named Private videos",
            QStringLiteral("ERROR: unable to write data: [Errno 28] No space left on device: '/home/me/Private "
                           "videos/.lumora-work-3-ab12/input.f137.mp4.part'"),
            FailureKind::diskFull, FailureAction::retry);
        row("disk full, ffmpeg, in a folder named Private videos",
            QStringLiteral("/home/me/Private videos/.lumora-work-3-ab12/output.mp4: No space left on device"),
            FailureKind::diskFull, FailureAction::retry);
        // The folder path contains sign-in text, but the read-only file system error decides, on
        // either of the two ffmpeg lines.
        row("ffmpeg's last lines, in a folder named after a sign-in text",
            QStringLiteral("/usr/bin/ffmpeg exited with status 1: [out#0/mp4 @ 0x55d0c8a0] Error opening output "
                           "/home/me/Sign in to confirm/.lumora-work-3-ab12/output.mp4: Read-only file system\n"
                           "Error opening output files: Read-only file system"),
            FailureKind::folderNotWritable, FailureAction::none);
        // A message from the application itself that quotes a folder path stays unknown.
        row("our own words, in a folder named Private videos",
            QStringLiteral("Cannot move the download into /home/me/Private videos"), FailureKind::unknown,
            FailureAction::retry);
        // In the metadata step's full output, the leading version warning must not give outOfDate,
        // and "members-only" in the id must not give sign-in. The 404 in the ERROR line decides.
        row("the metadata step's whole output, a warning first",
            QStringLiteral("/usr/bin/yt-dlp exited with status 1: WARNING: Your yt-dlp version (2023.03.04) is older "
                           "than 90 days!\n         It is strongly recommended to always use the latest version.\n"
                           "ERROR: [generic] members-only: Unable to download webpage: HTTP Error 404: Not Found"),
            FailureKind::unavailable, FailureAction::none);
        // The application's own stop text matches no kind.
        row("our own stop text", QStringLiteral("Error! An error occurred. Please try again later"),
            FailureKind::unknown, FailureAction::retry);
        // Any failure that matches no rule is unknown, and unknown leads to retry.
        row("anything else", QStringLiteral("ERROR: Postprocessing: Conversion failed!"), FailureKind::unknown,
            FailureAction::retry);
    }
    void classify()
    {
        QFETCH(QString, line);
        QFETCH(FailureKind, kind);
        QFETCH(FailureAction, action);
        // Records keep yt-dlp's message without its "ERROR: " prefix.
        const QString stored = YtDlpOutput::isErrorLine(line) ? YtDlpOutput::errorMessage(line) : line;
        // Comparing through name() makes a mismatch report the kinds by name.
        QCOMPARE(FailureClassifier::name(FailureClassifier::kindOf(stored)), FailureClassifier::name(kind));
        // actionFor() gets the expected kind, not the classified one, so the action column checks
        // actionFor() alone with a default Context.
        QCOMPARE(FailureClassifier::actionFor(kind, {}), action);
    }

    void actionsDependOnContext_data()
    {
        QTest::addColumn<FailureKind>("kind");
        QTest::addColumn<bool>("cookiesSet");
        QTest::addColumn<bool>("ytDlpIsNewest");
        QTest::addColumn<bool>("nightly");
        QTest::addColumn<bool>("coversLink"); // the link's host is one of the cookie sites
        QTest::addColumn<FailureAction>("action");
        QTest::addColumn<bool>("needsCookieSite");
        // When cookies are set and the link's host is covered, a sign-in failure is simply
        // retried, and no cookie site is asked for.
        QTest::newRow("sign-in with cookies set") << FailureKind::signInNeeded << true << false << false << true
                                                  << FailureAction::retry << false;
        // When the link's host is not one of the cookie sites, a sign-in failure still asks for
        // sign-in and a cookie site is needed, whether or not cookies are set.
        QTest::newRow("sign-in, cookies set, site not listed")
            << FailureKind::signInNeeded << true << false << false << false << FailureAction::signIn << true;
        QTest::newRow("sign-in, no cookies, site not listed")
            << FailureKind::signInNeeded << false << false << false << false << FailureAction::signIn << true;
        // A network failure ignores the cookie state. Only sign-in failures ask for a cookie site.
        QTest::newRow("network, site not listed") << FailureKind::network << true << false << false << false
                                                  << FailureAction::retry << false;
        // When an outOfDate failure happens on the newest stable yt-dlp, the action is to try the
        // nightly build.
        QTest::newRow("out of date, newest stable") << FailureKind::outOfDate << false << true << false << true
                                                    << FailureAction::tryNightly << false;
        // If the newest nightly is already in use, nothing newer exists, so the action falls back
        // to retry.
        QTest::newRow("out of date, newest nightly") << FailureKind::outOfDate << false << true << true << true
                                                     << FailureAction::retry << false;
        // While an update is still available, the action is updateYtDlp, even on the nightly
        // build.
        QTest::newRow("out of date, an update waits") << FailureKind::outOfDate << false << false << true << true
                                                      << FailureAction::updateYtDlp << false;
    }
    void actionsDependOnContext()
    {
        QFETCH(FailureKind, kind);
        QFETCH(bool, cookiesSet);
        QFETCH(bool, ytDlpIsNewest);
        QFETCH(bool, nightly);
        QFETCH(bool, coversLink);
        QFETCH(FailureAction, action);
        QFETCH(bool, needsCookieSite);
        // Brace initialisation is positional, so this order must match the field order of Context:
        // cookies set, newest, nightly, covers link.
        const FailureClassifier::Context context{cookiesSet, ytDlpIsNewest, nightly, coversLink};
        QCOMPARE(FailureClassifier::actionFor(kind, context), action);
        // needsCookieSite() is checked with the same Context as the action.
        QCOMPARE(FailureClassifier::needsCookieSite(kind, context), needsCookieSite);
    }
};

LUMORA_TEST_MAIN(FailureClassifierTest)
#include "FailureClassifierTest.moc"
