// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "CliContext.h"

#include <QCoro/QCoroTask>
#include <QStringList>

// The command line: download, list, resume and remove library records without a window, on
// the same library and engine as the application. Picks the command and runs it.
class Cli final
{
public:
    Cli() = default;
    Q_DISABLE_COPY_MOVE(Cli)

    // Exit status: 0 done, 1 failed, 2 bad arguments.
    QCoro::Task<int> run(QStringList arguments);
    // The program is told to end: running downloads stop and are left paused.
    QCoro::Task<void> stop();

private:
    CliContext m_context;
};
