// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/OpenFileLimit.h"

#include <sys/resource.h>

void OpenFileLimit::raiseToMaximum()
{
    rlimit limit{};
    // Nothing to do when the limit cannot be read or the soft limit already equals the hard one.
    if (::getrlimit(RLIMIT_NOFILE, &limit) != 0 || limit.rlim_cur >= limit.rlim_max)
        return;
    // Raises the soft limit to the hard limit.
    limit.rlim_cur = limit.rlim_max;
    ::setrlimit(RLIMIT_NOFILE, &limit);
}
