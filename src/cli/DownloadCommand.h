// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "CliCommand.h"

// `lumora download URL...`: downloads links into the library, three at a time.
class DownloadCommand final : public CliCommand
{
public:
    using CliCommand::CliCommand;
    QCoro::Task<int> run(QStringList arguments) override;
};
