// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>

// A download's own name for the program it started with: a hard link in a hidden folder of
// the tool folder (".in-use/<process id>-<n>/yt-dlp_linux"), so that an update or a rollback,
// which renames another file over the program's name, leaves the program of a running download
// as it was until the download ends. The link goes with the object; those of a program that
// was killed are swept by sweepAbandoned. A program outside the tool folder (the system's), or
// one that cannot be linked, is used by its own path.
class ToolPin final
{
public:
    static constexpr auto folderName = ".in-use";

    ToolPin(const QString &program, const QString &toolFolder);
    ~ToolPin();
    Q_DISABLE_COPY_MOVE(ToolPin)

    // The path to run.
    const QString &path() const { return m_path; }

    // Removes the links of programs that no longer run from `toolFolder`.
    static void sweepAbandoned(const QString &toolFolder);

private:
    QString m_path;
    QString m_folder; // this pin's own folder; empty when the program is used by its path
};
