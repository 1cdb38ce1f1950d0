// SPDX-License-Identifier: GPL-3.0-or-later
#include "shell/SponsorBlockArguments.h"

#include "shell/CommandLine.h"

QString SponsorBlockArguments::reportFile(const QString &workFolder)
{
    return workFolder + QStringLiteral("/sponsorblock.json");
}

QString SponsorBlockArguments::forDownload(const SponsorBlockChoice &choice, const QString &api,
                                           const QString &reportFile)
{
    if (!choice.isActive())
        return {};
    const QString option = choice.mode == SponsorBlockMode::remove ? QStringLiteral(" --sponsorblock-remove ")
                                                                    : QStringLiteral(" --sponsorblock-mark ");
    QString words = option + CommandLine::quote(choice.categories.join(QLatin1Char(',')));
    if (!api.isEmpty())
        words += QStringLiteral(" --sponsorblock-api ") + CommandLine::quote(api);
    // After the file is in place: ModifyChapters has set the duration of what it cut by then,
    // and the chapters it wrote into the file (the segments marked, or the rest moved up).
    words += QStringLiteral(" --print-to-file ") +
             CommandLine::quote(QStringLiteral("after_move:%(.{duration,sponsorblock_chapters,chapters})j")) + QLatin1Char(' ') +
             CommandLine::quote(reportFile);
    return words;
}
