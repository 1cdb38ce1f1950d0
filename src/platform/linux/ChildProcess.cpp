// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/ChildProcess.h"

#include <csignal>
#include <fcntl.h>
#include <sys/prctl.h>
#include <sys/resource.h>
#include <sys/syscall.h>
#include <unistd.h>

#ifndef CLOSE_RANGE_CLOEXEC
#define CLOSE_RANGE_CLOEXEC (1U << 2)
#endif

namespace {
void closeEverythingOnExec()
{
#ifdef SYS_close_range
    if (::syscall(SYS_close_range, 3U, ~0U, CLOSE_RANGE_CLOEXEC) == 0)
        return;
#endif
    // Older kernels: mark them one by one.
    struct rlimit limit = {};
    rlim_t highest = 4096;
    if (::getrlimit(RLIMIT_NOFILE, &limit) == 0 && limit.rlim_cur != RLIM_INFINITY)
        highest = limit.rlim_cur < 65536 ? limit.rlim_cur : 65536;
    for (int descriptor = 3; descriptor < int(highest); ++descriptor) {
        const int flags = ::fcntl(descriptor, F_GETFD);
        if (flags >= 0 && !(flags & FD_CLOEXEC))
            ::fcntl(descriptor, F_SETFD, flags | FD_CLOEXEC);
    }
}
} // namespace

void ChildProcess::prepare(qint64 parentProcessId)
{
    ::setpgid(0, 0);
    // The tool ends when the thread that started it (the program's main thread) ends, however
    // it ends; if it already has, end now.
    ::prctl(PR_SET_PDEATHSIG, SIGTERM);
    if (::getppid() != pid_t(parentProcessId))
        ::_exit(127);
    closeEverythingOnExec();
}

qint64 ChildProcess::currentProcessId()
{
    return ::getpid();
}
