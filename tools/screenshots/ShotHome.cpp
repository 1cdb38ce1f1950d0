// SPDX-License-Identifier: GPL-3.0-or-later
#include "ShotHome.h"

#include "startup/AppPaths.h"

#include <QDir>
#include <QFile>

// Writes the settings file, truncating any earlier one, before AppPaths::set points the
// application there; if the file cannot be opened, the folders are still set.
void useShotHome(const QString &folder)
{
    const QString resources = folder + QStringLiteral("/resources");
    QDir().mkpath(resources);
    QFile settings(resources + QStringLiteral("/lumora_settings.json"));
    if (settings.open(QIODevice::WriteOnly))
        settings.write("{\n  \"autoUpdateTools\": false\n}\n");
    AppPaths::set(resources, folder + QStringLiteral("/documents"));
}
