// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "model/ToolPaths.h"

#include <stdexcept>

class ServiceRegistry;
class ToolLocator;

class StartupError : public std::runtime_error
{
public:
    using std::runtime_error::runtime_error;
};

// The part of start-up that needs no window: opens the library and the settings, creates the
// file service and the owner of downloads, and registers them. The resource and documents
// folders must be recorded first (AppPaths); from here on they are handed down. Throws
// StartupError with a message for the user when the program cannot work (the library database
// cannot be opened).
namespace CoreStartup {
struct Options
{
    // Downloads left running by a program that ended become paused, now and whenever such a
    // program ends while this one runs, and a cookies copy the settings no longer name goes.
    // Off for commands that start no download: those that only read must write nothing.
    bool pauseInterrupted = true;
    // Failed downloads are followed up while the program runs: rate-limited ones are tried
    // again after a pause (RateLimitRetry), out-of-date ones ask for a tool check at most once
    // an hour (OutOfDateCheck). For the window; a command ends before any of that is due.
    bool followUpFailures = true;
};

void start(ServiceRegistry &registry, Options options = {});
// The tools a download runs now: the application's own copies, else the system's, the
// JavaScript runtime for a yt-dlp that takes one, and the cookies chosen to sign in.
ToolPaths currentToolPaths(const ToolLocator &locator);
} // namespace CoreStartup
