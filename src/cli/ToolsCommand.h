#pragma once

#include "CliCommand.h"

// `lumora tools check|update`: what the update service offers, and fetching it.
class ToolsCommand final : public CliCommand
{
public:
    using CliCommand::CliCommand;
    QCoro::Task<int> run(QStringList arguments) override;
};
