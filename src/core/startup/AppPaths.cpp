// SPDX-License-Identifier: GPL-3.0-or-later
#include "startup/AppPaths.h"

#include <QDebug>
#include <QDir>
#include <QStandardPaths>
#include <stdexcept>

namespace {
// Empty until set runs; isInitialized relies on that.
QString g_resourceDirectory;
QString g_documentsDirectory;

QString withoutTrailingSeparator(const QString &path)
{
    // A relative path is resolved against the current folder. cleanPath drops "." and ".."
    // segments and any trailing separator, so "data/lib/" becomes "<current folder>/data/lib".
    QString clean = QDir::cleanPath(QDir(path).absolutePath());
    return clean;
}
} // namespace

void AppPaths::initResourcePath()
{
    // The application and the command line share one library, whatever the program's name.
    const QString dataHome = QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation);
    QString documents = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    // A missing data folder throws, while a missing documents folder falls back to the home
    // folder.
    if (dataHome.isEmpty())
        throw std::runtime_error("The platform reports no application data folder");
    if (documents.isEmpty())
        documents = QDir::homePath();
    set(dataHome + QStringLiteral("/Lumora"), documents);
    qInfo().noquote() << QStringLiteral("pathResource: ") + g_resourceDirectory;
    qInfo().noquote() << QStringLiteral("pathDocument: ") + g_documentsDirectory;
}

void AppPaths::set(const QString &resourceDirectory, const QString &documentsDirectory)
{
    // Both folders are recorded before either is created, so they stay recorded even when mkpath
    // then throws.
    g_resourceDirectory = withoutTrailingSeparator(resourceDirectory);
    g_documentsDirectory = withoutTrailingSeparator(documentsDirectory);
    for (const QString &dir : {g_resourceDirectory, g_documentsDirectory}) {
        // mkpath also succeeds for a folder that exists already. The first folder it cannot make
        // is named in the thrown error.
        if (!QDir().mkpath(dir))
            throw std::runtime_error(QString(QStringLiteral("Cannot create the folder ") + dir).toStdString());
    }
}

QString AppPaths::resourceDirectory()
{
    return g_resourceDirectory;
}

QString AppPaths::documentsDirectory()
{
    return g_documentsDirectory;
}

bool AppPaths::isInitialized()
{
    // True after the first call to set, whether it came through initResourcePath or directly.
    return !g_resourceDirectory.isEmpty();
}
