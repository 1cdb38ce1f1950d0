// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/ProcessMemory.h"

#include <cstdlib> // defines __GLIBC__ with the GNU C library
#if defined(__GLIBC__)
#include <malloc.h>
#endif

namespace ProcessMemory {

void limitArenas()
{
#if defined(__GLIBC__)
    // Two: the GUI thread's and one shared by the rest.
    mallopt(M_ARENA_MAX, 2);
#endif
}

void returnFreeMemory()
{
#if defined(__GLIBC__)
    malloc_trim(0);
#endif
}

} // namespace ProcessMemory
