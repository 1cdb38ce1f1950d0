// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "CliCommand.h"

class ServiceRegistry;
struct ToolCheck;

// `lumora tools check|update|rollback`: what the window's update flow does, on the command line.
class ToolsCommand final : public CliCommand
{
public:
    using CliCommand::CliCommand;
    QCoro::Task<int> run(QStringList arguments) override;

private:
    void describe(const ToolCheck &check);
    QCoro::Task<int> rollback(ServiceRegistry &registry, QString tool);
};
