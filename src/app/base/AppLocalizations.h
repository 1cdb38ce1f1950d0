// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "data/LocaleCode.h"

#include <QHash>
#include <QString>
#include <QStringList>
#include <memory>
#include <stdexcept>

// Every key of the text table, in table order. `delete` is a C++ keyword: its accessor is delete_().
// `download` names the Download folder; the download button (and the playlist dialog's) says
// `downloadAction`, the status chip of a running download `downloadingStatus`: several
// languages need a different word in each place. `cannotUseFolder` takes the folder (%1) and
// the reason (%2), `downloadsCannotGoHere` the reason (%1); `folderNotWritable` the system's
// own words, `fileCount` the count, `videoListInFolder` the folder's name and
// `websiteNotAnAddress` the setting's value. The folder reasons (`folderDoesNotExist` …)
// complete those two sentences. `failure…` say in one sentence why a download failed (one per
// FailureKind), `action…` name the one thing that fixes it; `retryingAt` takes the time (%1),
// `subtitlesNotOffered` the language tags a finished download lacks (%1),
// `keyHintFailureAction` the action's name (%1), `failureSiteNotInCookieSites` the host (%1).
#define LUMORA_TEXT_KEYS(X)                                                                                    \
    X(about) X(addToFolder) X(allFiles) X(anErrorHasOccurred) X(audio) X(audioFormat) X(audioQuality) X(cancel) \
    X(failureUnknown) X(failureSignInNeeded) X(failureUnavailable) X(failureNotInCountry) X(failureNotStarted) \
    X(failureRateLimited) X(failureFormatNotOffered) X(failureOutOfDate) X(failureNoJsRuntime) X(failureNetwork) \
    X(failureDiskFull) X(failureFolderNotWritable) X(failureSiteNotInCookieSites) X(actionUpdateYtDlp) X(actionTryNightly) X(actionSignIn) \
    X(actionRetryLater) X(actionChooseQuality) X(details) X(retryingAt) X(keyHintFailureAction) X(keyHintDetails) \
    X(updatingYtDlp) \
    X(cantResloveMediaSource) X(collections) X(confirm) X(convertFrom) X(convertTo) X(copiedToClipboard)        \
    X(copyUrl) X(dark) X(delete_) X(done) X(download) X(downloadFiles) X(downloadNow) X(downloadPath)          \
    X(checkForNewEntries) X(noNewEntries) X(playlistCheckFailed) \
    X(signIn) X(signInHint) X(browserProfile) X(noBrowserProfileFound) X(useThisProfile) X(importCookiesFile) X(linkToCheck) X(checkCookies) \
    X(forgetCookies) X(cookiesNotUsed) X(cookiesOfProfile) X(cookiesOfImportedFile) X(checkingCookies) X(cookiesWork) X(cookiesSignedOut) \
    X(cookiesNotFound) X(browserKeepsCookiesLocked) X(keyringLocked) X(cookiesFileUnreadable) X(cookieCheckFailed) X(chooseCookiesFirst) X(giveLinkToCheck) \
    X(linkNotForCookies) X(notACookiesFile) X(badCookieLine) X(noCookiesInFile) X(fileCannotBeRead) X(profileNotThere) X(cookiesCannotBeKept) \
    X(sitesForCookies) X(notASiteName) X(profileCannotBeRead) \
    X(downloadSuccessful) X(error) X(failed) X(fileDoesNotExist) X(format) X(language) X(light)                \
    X(minimizeToTrayOnClose) X(moreSetting) X(myFiles) X(nameOfCollection) X(nameOfPlaylist) X(nowPlaying)      \
    X(subtitles) X(subtitlesNone) X(subtitlesOwnLanguage) X(subtitlesListedLanguages) X(subtitleLanguageTags) \
    X(subtitleLanguageTagsInvalid) X(automaticCaptions) X(embedSubtitles) X(showSubtitles) X(hideSubtitles) \
    X(downloadLinks) X(skippedNotWebLinks) X(alreadyInLibrary) X(openFile) X(downloadAgain) \
    X(alreadyInLibrarySkipped) X(playlistsInBatchSkipped) \
    X(lumoraVideoWillBeHere) X(paste) X(paused) X(placeHolderDownload) X(playingList) X(playlist) X(prepare)     \
    X(processing) X(recentDownloaded) X(search) X(selectAll) X(setting) X(share) X(showFinder) X(showPopup)     \
    X(system) X(textConfirmCloseWindow) X(total) X(update) X(useExternalPlayer) X(video) X(videoFormat)         \
    X(videoQuality) X(close) X(downloadAction) X(downloadingStatus) X(loadMore)     \
    X(playlistIsEmpty) X(sendByEmail) X(autoUpdateTools) X(cannotUseFolder) X(downloadsCannotGoHere) \
    X(play) X(pause) X(resume) X(retry) X(more) X(mute) X(unmute) X(volume) X(shuffle) X(repeat) \
    X(repeatOne) X(repeatAll) X(noRepeat) X(previous) X(next) X(position) X(videoPosition) X(player) \
    X(closePlayer) X(closePlayingList) X(fullScreen) X(leaveFullScreen) X(expandList) X(collapseList) \
    X(back) X(closeVideo) X(openVideoScreen) X(videoControls) X(miniPlayer) X(files) X(fileCount) \
    X(loading) X(keyHintOpen) X(keyHintPause) X(keyHintResume) X(keyHintRetry) X(keyHintDelete) \
    X(keyHintMore) X(runningInAnotherProgram) X(subtitlesNotOffered) X(noSubtitlesOffered) X(savedWithoutCover) \
    X(downloadRunsInAnotherProgram) \
    X(downloadsKeptInAnotherProgram) X(deleteThisFile) X(confirmDelete) X(yes) X(no) X(ok) X(deleteFolder) \
    X(deleteFolderQuestion) X(create) X(startOfVideo) X(endOfVideo) X(timeHint) X(hour) X(minute) X(second) \
    X(pullToRefresh) X(pullDownToRefresh) X(releaseToRefresh) X(refreshing) X(refreshCompleted) \
    X(folderDoesNotExist) X(notAFolder) X(folderNotWritable) X(folderCannotBeCreated) \
    X(sponsorBlock) X(sponsorBlockHint) X(sponsorBlockOff) X(sponsorBlockMark) X(sponsorBlockRemove) \
    X(sponsorBlockCategories) X(sponsorCategorySponsor) X(sponsorCategorySelfPromotion) \
    X(sponsorCategoryInteraction) X(sponsorCategoryIntro) X(sponsorCategoryOutro) X(sponsorCategoryPreview) \
    X(sponsorCategoryOffTopicMusic) X(sponsorCategoryFiller) \
    X(downloadingResources) X(browse) X(checkUpdate) X(currentVersion) X(aboutTools) X(termOfService) \
    X(privacyPolicy) X(refundPolicy) X(contactUs) X(websiteNotSet) X(websiteNotAnAddress) \
    X(cannotCheckForUpdates) X(lastVersionInstalled) X(toolNotFound) X(showWindow) X(hide) X(exit) \
    X(writeTagsIntoFile) \
    X(useYtdlpNightly) X(ytdlpNightlyExplanation) \
    X(videoListInFolder)

class UnsupportedLocaleError : public std::invalid_argument
{
public:
    using std::invalid_argument::invalid_argument;
};

// The interface texts of one language, read from the application's resources.
class AppLocalizations final
{
public:
    // The key as stored in the tables ("delete" for delete_).
    static QString storedKey(const char *accessorName);
    static QStringList keys();
    // Languages that have a table (the country plays no part).
    static bool isSupported(const LocaleCode &locale);
    // The table for the locale: zh_CN and zh_TW have their own, other Chinese locales the
    // simplified one, every other language its own. Throws UnsupportedLocaleError.
    static std::shared_ptr<const AppLocalizations> lookup(const LocaleCode &locale);
    // The table stored in `resourceName` (":/translations/de.json"); throws when it is missing or broken.
    static std::shared_ptr<const AppLocalizations> load(const QString &resourceName, const QString &variant);

    const QString &variant() const { return m_variant; }
    QString text(const QString &key) const { return m_texts.value(key); }
    const QHash<QString, QString> &texts() const { return m_texts; }

#define LUMORA_TEXT_ACCESSOR(key) QString key() const { return m_texts.value(storedKey(#key)); }
    LUMORA_TEXT_KEYS(LUMORA_TEXT_ACCESSOR)
#undef LUMORA_TEXT_ACCESSOR

private:
    QString m_variant;
    QHash<QString, QString> m_texts;
};

// The table for a locale, as AppLocalizations::lookup chooses it.
inline std::shared_ptr<const AppLocalizations> lookupAppLocalizations(const LocaleCode &locale)
{
    return AppLocalizations::lookup(locale);
}
