// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QtGlobal>

// Runs in a freshly forked child just before it becomes a tool: a process group of its own
// (so a stop reaches whatever the tool starts), an end together with the program that started
// it, and no descriptors inherited beyond standard input, output and error.
// Only async-signal-safe calls: the parent may have other threads.
namespace ChildProcess {
// `parentProcessId`: the starting program's id, taken before the fork.
void prepare(qint64 parentProcessId);
// This program's process id.
qint64 currentProcessId();
} // namespace ChildProcess
