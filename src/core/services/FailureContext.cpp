// SPDX-License-Identifier: GPL-3.0-or-later
#include "services/FailureContext.h"

#include "cookies/CookieSettings.h"
#include "data/StorageService.h"
#include "update/ToolCheck.h"
#include "update/ToolSettings.h"

FailureClassifier::Context FailureContext::read(StorageService &storage, const std::optional<ToolCheck> &lastCheck,
                                                const QString &link)
{
    FailureClassifier::Context context;
    const CookieChoice cookies = CookieSettings(storage).choice();
    context.cookiesSet = cookies.isSet();
    // With no link at hand this is true, so only whether cookies are set matters.
    context.cookiesCoverLink = link.isEmpty() || cookies.coversLink(link);
    context.nightlyChannel = ToolSettings(storage).ytdlpChannel() == YtDlpChannel::nightly;
    if (lastCheck) {
        const ToolStatus *ytDlp = lastCheck->tool(QStringLiteral("yt-dlp"));
        // True only when the last check has a yt-dlp entry with no due update, no failed check and
        // a known newest version; without a last check the Context default stays.
        context.ytDlpIsNewest = ytDlp && !ytDlp->updateDue && !ytDlp->checkFailed && !ytDlp->newest.isEmpty();
    }
    return context;
}

void FailureContext::chooseNightly(StorageService &storage)
{
    // Only the stored channel changes; nothing is downloaded here.
    ToolSettings(storage).setYtdlpChannel(YtDlpChannel::nightly);
}
