// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// The C library's heap, where it can be told how to behave.
namespace ProcessMemory {
// Keeps the number of heap arenas small. Decoders work on many threads; with one arena per
// thread, memory they free stays spread over arenas the process never returns.
// Call first thing in main: the C library settles it once threads exist. Does nothing
// where the C library has no such setting.
void limitArenas();
// Hands memory freed meanwhile back to the system (after a player closed). It takes a few
// milliseconds on a large heap, so the caller runs it off the GUI thread.
void returnFreeMemory();
} // namespace ProcessMemory
