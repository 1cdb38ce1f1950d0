// SPDX-License-Identifier: GPL-3.0-or-later
#include "TestEnvironment.h"

#include "startup/AppPaths.h"
#include "util/ErrorLog.h"

#include <QDir>
#include <QFile>
#include <cstdlib>

namespace {
// The environment that makeTestFolder builds under; it is set only at the end of the constructor,
// so no test folder can be made before a TestEnvironment exists.
TestEnvironment *g_current = nullptr;
}

TestEnvironment::TestEnvironment()
{
    // Without a private root there is nowhere safe to point HOME, so the program stops rather than
    // run against the user's own folders.
    if (!m_root.isValid())
        qFatal("Cannot create a temporary folder for the test");
    const QByteArray root = m_root.path().toUtf8();
    // Each variable names a folder under the root that is made before it is exported, so code
    // reading the variable finds the folder there; setenv's 1 replaces any inherited value.
    const auto setDir = [&](const char *name, const QByteArray &sub) {
        const QByteArray path = root + '/' + sub;
        QDir().mkpath(QString::fromUtf8(path));
        ::setenv(name, path.constData(), 1);
    };
    setDir("HOME", "home");
    setDir("XDG_DATA_HOME", "home/.local/share");
    setDir("XDG_CONFIG_HOME", "home/.config");
    setDir("XDG_CACHE_HOME", "home/.cache");
    setDir("XDG_DOCUMENTS_DIR", "home/Documents");
    g_current = this;
}

void useFreshAppPaths()
{
    // Each call gets a new numbered folder, such as case-3 and then case-4, so no test case sees
    // another's settings or tools.
    const QString base = makeTestFolder(QStringLiteral("case"));
    // The settings are written before AppPaths::set, so the resource folder already holds them
    // when anything reads it.
    keepToolUpdatesLocal(base + QStringLiteral("/resources"));
    AppPaths::set(base + QStringLiteral("/resources"), base + QStringLiteral("/documents"));
    setErrorLogDirectory(AppPaths::resourceDirectory());
}

void keepToolUpdatesLocal(const QString &resourceDirectory)
{
    QDir().mkpath(resourceDirectory);
    QFile settings(resourceDirectory + QStringLiteral("/lumora_settings.json"));
    if (!settings.open(QIODevice::WriteOnly))
        qFatal("Cannot write the test settings");
    settings.write("{\n  \"autoUpdateTools\": false,\n"
                   "  \"ytdlpReleaseUrl\": \"https://127.0.0.1:9/yt-dlp/releases\",\n"
                   "  \"ytdlpNightlyReleaseUrl\": \"https://127.0.0.1:9/yt-dlp-nightly-builds/releases\",\n"
                   "  \"denoReleaseUrl\": \"https://127.0.0.1:9/deno/releases\"\n}\n");
}

QString makeTestFolder(const QString &name)
{
    // One counter is shared by every name, so numbers never repeat within the program even when
    // `name` does.
    static int counter = 0;
    const QString path = g_current->root() + QStringLiteral("/%1-%2").arg(name).arg(++counter);
    QDir().mkpath(path);
    return path;
}

QString writeTestFile(const QString &folder, const QString &fileName, const QByteArray &content)
{
    const QString path = makeTestFolder(folder) + QLatin1Char('/') + fileName;
    QFile file(path);
    // A short write counts as a failure, just as a failed open does.
    if (!file.open(QIODevice::WriteOnly) || file.write(content) != content.size())
        qFatal("cannot write %s", qPrintable(path));
    return path;
}
