// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "CliCommand.h"

// `lumora resume ID`: runs a paused or failed download again.
class ResumeCommand final : public CliCommand
{
public:
    using CliCommand::CliCommand;
    QCoro::Task<int> run(QStringList arguments) override;
};
