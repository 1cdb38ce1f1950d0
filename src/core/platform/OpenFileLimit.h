// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// Every waiting or running download holds a lock file open, so a batch of a thousand links
// needs more descriptors than the 1,024 a desktop session usually allows by default. The
// session's hard limit is the real one; the soft default only guards old select() users.
namespace OpenFileLimit {
// Raises this process's soft limit of open files to its hard limit (where that fails, the
// limit stays as it was).
void raiseToMaximum();
} // namespace OpenFileLimit
