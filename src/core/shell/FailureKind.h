// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// Why a download failed, read from the tools' own words (FailureClassifier), and the one
// thing the person can do about it.
enum class FailureKind {
    unknown,           // none of the known lines: the raw message is all there is
    signInNeeded,      // bot check, age check, members-only, private
    unavailable,       // removed, deleted, terminated, never existed
    notInCountry,      // geo restriction
    notStarted,        // a live event or a premiere that has not begun
    rateLimited,       // HTTP 429, "try again later"
    formatNotOffered,  // the chosen quality or format is not there
    outOfDate,         // the site changed: extraction, 403 on every format, signature / n challenge
    noJsRuntime,       // yt-dlp found no JavaScript runtime to solve YouTube's challenges
    network,           // name not resolved, refused, timed out, cut off
    diskFull,          // no space left, quota exceeded
    folderNotWritable, // permission denied, read-only file system
};

enum class FailureAction {
    none,
    updateYtDlp,      // the tool update, then the download again
    tryNightly,       // the nightly channel, the tool update, then the download again
    signIn,           // the Sign-in card of the Setting page
    retryLater,       // retried by itself after a growing pause
    chooseQuality,    // the format choice, with the record's link
    retry,            // the download again now
};
