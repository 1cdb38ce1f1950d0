// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "CliCommand.h"

// `lumora list`: the records of a library folder, newest first. Writes nothing.
class ListCommand final : public CliCommand
{
public:
    using CliCommand::CliCommand;
    QCoro::Task<int> run(QStringList arguments) override;
};
