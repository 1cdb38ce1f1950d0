// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "CliCommand.h"

// `lumora folders`: the library's folders and where things are kept. Writes nothing.
class FoldersCommand final : public CliCommand
{
public:
    using CliCommand::CliCommand;
    QCoro::Task<int> run(QStringList arguments) override;
};
