// SPDX-License-Identifier: GPL-3.0-or-later
#include "AppLibrary.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QLibrary>

#ifndef LUMORA_INSTALLED_LIBRARY_DIR
// Relative to the runner's folder. A runner in /usr/bin gives /usr/lib/lumora after cleanPath.
#define LUMORA_INSTALLED_LIBRARY_DIR "../lib/lumora"
#endif

QStringList AppLibrary::searchFolders()
{
    const QDir own(QCoreApplication::applicationDirPath());
    return {own.absolutePath(), QDir::cleanPath(own.absoluteFilePath(QStringLiteral(LUMORA_INSTALLED_LIBRARY_DIR)))};
}

bool AppLibrary::load()
{
    QStringList tried;
    for (const QString &folder : searchFolders()) {
        const QString candidate = folder + QStringLiteral("/libApp.so");
        if (!QFileInfo(candidate).isFile()) {
            // Missing candidates are collected for the error message.
            tried.append(candidate);
            continue;
        }
        // The interface lives in the library for the whole run.
        auto library = std::make_unique<QLibrary>(candidate);
        // Set before load() so that the hint applies to this load.
        library->setLoadHints(QLibrary::PreventUnloadHint);
        // The first file that exists decides. If it fails to load, the next folder is not tried.
        if (!library->load()) {
            m_error = library->errorString();
            return false;
        }
        m_entry = reinterpret_cast<EntryPoint>(library->resolve("lumoraStart"));
        // Kept even when the entry point is missing, so fileName() names the library that lacked
        // it.
        m_library = std::move(library);
        m_fileName = candidate;
        if (!m_entry) {
            m_error = QStringLiteral("%1 has no entry point lumoraStart").arg(candidate);
            return false;
        }
        return true;
    }
    // Reached only when no candidate exists, and lists every path that was tried.
    m_error = QStringLiteral("libApp.so is not installed (looked for %1)").arg(tried.join(QStringLiteral(", ")));
    return false;
}
