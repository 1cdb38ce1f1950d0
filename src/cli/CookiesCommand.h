// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "CliCommand.h"

// `lumora cookies from-browser NAME[:PROFILE] | import FILE | check [URL] | forget | sites`:
// the cookies yt-dlp signs in with and the sites they are for, as the Setting page's sign-in
// card chooses them.
class CookiesCommand final : public CliCommand
{
public:
    using CliCommand::CliCommand;
    QCoro::Task<int> run(QStringList arguments) override;

private:
    int showChoice();
    int fromBrowser(const QString &specification);
    int importFile(const QString &path);
    QCoro::Task<int> check(QString link);
    int forget();
    int sites(const QStringList &arguments);
    static bool isCheckableLink(const QString &link);
};
