// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "CliCommand.h"

// `lumora remove ID`: the record, its unfinished work and its downloaded file.
class RemoveCommand final : public CliCommand
{
public:
    using CliCommand::CliCommand;
    QCoro::Task<int> run(QStringList arguments) override;
};
