// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QCoro/QCoroTask>
#include <QString>

// Lets a coroutine run on without anyone awaiting it. What it throws is written to the
// developer log with `what` (nobody else would ever see it). Every coroutine that is not
// awaited goes through here.
void runDetached(QCoro::Task<void> task, QString what);
