// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QCoro/QCoroTask>
#include <QString>
#include <QStringList>

class CliContext;

// One command of `lumora` ("download", "list", …).
class CliCommand
{
public:
    explicit CliCommand(CliContext &context) : m_context(context) {}
    virtual ~CliCommand() = default;
    Q_DISABLE_COPY_MOVE(CliCommand)

    // Runs with the command's own arguments; the exit status: 0 done, 1 failed, 2 bad arguments.
    virtual QCoro::Task<int> run(QStringList arguments) = 0;

protected:
    CliContext &context() { return m_context; }

private:
    CliContext &m_context;
};
