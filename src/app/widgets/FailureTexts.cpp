// SPDX-License-Identifier: GPL-3.0-or-later
#include "widgets/FailureTexts.h"

#include "base/Localization.h"

// Turns each failure kind and each failure action into its text in the current language through
// l10n(). sentence falls back to the unknown-failure text; actionLabel falls back to an empty
// string. The row's tooltip code treats an empty action label as "no tooltip".
QString FailureTexts::sentence(FailureKind kind)
{
    switch (kind) {
    case FailureKind::signInNeeded: return l10n().failureSignInNeeded();
    case FailureKind::unavailable: return l10n().failureUnavailable();
    case FailureKind::notInCountry: return l10n().failureNotInCountry();
    case FailureKind::notStarted: return l10n().failureNotStarted();
    case FailureKind::rateLimited: return l10n().failureRateLimited();
    case FailureKind::formatNotOffered: return l10n().failureFormatNotOffered();
    case FailureKind::outOfDate: return l10n().failureOutOfDate();
    case FailureKind::noJsRuntime: return l10n().failureNoJsRuntime();
    case FailureKind::network: return l10n().failureNetwork();
    case FailureKind::diskFull: return l10n().failureDiskFull();
    case FailureKind::folderNotWritable: return l10n().failureFolderNotWritable();
    // unknown leaves the switch, so it and any value the switch does not name share the fallback
    // sentence below.
    case FailureKind::unknown: break;
    }
    return l10n().failureUnknown();
}

QString FailureTexts::actionLabel(FailureAction action)
{
    switch (action) {
    case FailureAction::updateYtDlp: return l10n().actionUpdateYtDlp();
    case FailureAction::tryNightly: return l10n().actionTryNightly();
    case FailureAction::signIn: return l10n().actionSignIn();
    case FailureAction::retryLater: return l10n().actionRetryLater();
    case FailureAction::chooseQuality: return l10n().actionChooseQuality();
    case FailureAction::retry: return l10n().retry();
    // none, and any value the switch does not name, falls through to the empty label.
    case FailureAction::none: break;
    }
    return QString();
}
