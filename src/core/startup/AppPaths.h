// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>

// The two folders every path of the program is built on: the resource directory (tools,
// settings, library, error logs) and the user's documents directory (default download
// folder). Recorded once at start-up and read everywhere after.
class AppPaths final
{
public:
    // Asks the platform for both folders, creates them when missing and records them.
    // Logs "pathResource: …" and "pathDocument: …".
    static void initResourcePath();
    // Records explicit folders (tests, and the command line's --data-dir).
    static void set(const QString &resourceDirectory, const QString &documentsDirectory);

    static QString resourceDirectory();
    static QString documentsDirectory();
    static bool isInitialized();

private:
    AppPaths() = delete;
};
