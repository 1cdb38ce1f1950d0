// SPDX-License-Identifier: GPL-3.0-or-later
#include "shell/ToolPin.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <atomic>
#include <cerrno>
#include <csignal>
#include <filesystem>
#include <system_error>

namespace {
std::filesystem::path fsPath(const QString &path)
{
    // QFile::encodeName gives std::filesystem the same local 8-bit bytes Qt uses for this path.
    return std::filesystem::path(QFile::encodeName(path).toStdString());
}

bool isRunning(qint64 processId)
{
    // Signal 0 only probes for the process. EPERM means it exists under another user, so it still
    // counts as running. Ids of 0 or below count as not running.
    return processId > 0 && (::kill(pid_t(processId), 0) == 0 || errno == EPERM);
}
} // namespace

ToolPin::ToolPin(const QString &program, const QString &toolFolder) : m_path(program)
{
    const QFileInfo file(program);
    // Only a regular file lying directly in the tool folder is pinned. cleanPath makes "tools/"
    // and "tools" compare equal.
    if (toolFolder.isEmpty() || !file.isFile() || QDir::cleanPath(file.absolutePath()) != QDir::cleanPath(toolFolder))
        return;
    sweepAbandoned(toolFolder);
    // The process id plus this process-wide counter gives each pin its own folder, such as
    // "4321-1" and then "4321-2".
    static std::atomic<int> serial{0};
    const QString folder = toolFolder + QLatin1Char('/') + QLatin1String(folderName) + QLatin1Char('/') +
                           QStringLiteral("%1-%2").arg(QCoreApplication::applicationPid()).arg(++serial);
    const QString link = folder + QLatin1Char('/') + file.fileName();
    std::error_code error;
    std::filesystem::create_directories(fsPath(folder), error);
    if (!error)
        std::filesystem::create_hard_link(fsPath(program), fsPath(link), error);
    // On any failure the partly made folder is removed, and m_path stays the program's own path.
    if (error) {
        std::filesystem::remove_all(fsPath(folder), error);
        return;
    }
    m_path = link;
    m_folder = folder;
}

ToolPin::~ToolPin()
{
    if (m_folder.isEmpty())
        return;
    std::error_code error;
    std::filesystem::remove_all(fsPath(m_folder), error);
    // The shared folder goes with its last pin.
    std::filesystem::remove(fsPath(QFileInfo(m_folder).path()), error);
}

void ToolPin::sweepAbandoned(const QString &toolFolder)
{
    const QDir pins(toolFolder + QLatin1Char('/') + QLatin1String(folderName));
    for (const QFileInfo &pin : pins.entryInfoList(QDir::Dirs | QDir::Hidden | QDir::NoDotAndDotDot)) {
        bool numeric = false;
        // A folder named "4321-2" gives owner 4321. A name whose part before the first dash is not
        // a number is never removed.
        const qint64 owner = pin.fileName().section(QLatin1Char('-'), 0, 0).toLongLong(&numeric);
        if (!numeric || isRunning(owner))
            continue;
        std::error_code error;
        std::filesystem::remove_all(fsPath(pin.filePath()), error);
    }
    // rmdir fails while any pin folder is left, so the shared folder stays.
    pins.rmdir(pins.path()); // only when no pin is left
}
