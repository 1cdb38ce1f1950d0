// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QLibrary>
#include <QString>
#include <memory>

class QObject;
class QWidget;

// The application library (libApp): found next to the runner, or where the installation
// puts it, loaded once and never unloaded, and its entry point resolved.
class AppLibrary final
{
public:
    using EntryPoint = int (*)(QWidget *window, QObject *platformServices);

    // Loads the library; false with the reason in error() when it cannot be used.
    bool load();
    EntryPoint entryPoint() const { return m_entry; }
    QString fileName() const { return m_fileName; }
    QString error() const { return m_error; }

    // The folders searched, in order: the runner's own, then the installed library folder.
    static QStringList searchFolders();

private:
    // Loaded with PreventUnloadHint: the code stays when this object goes.
    std::unique_ptr<QLibrary> m_library;
    EntryPoint m_entry = nullptr;
    QString m_fileName;
    QString m_error;
};
