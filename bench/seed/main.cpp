// SPDX-License-Identifier: GPL-3.0-or-later
// Seeds the library of the current user (HOME, XDG_DATA_HOME) with records for the start-up
// benchmark: creates the library when missing, then adds the records and their media files
// in the download folder. Usage: lumora_seed_library <record-count>
#include "LibrarySeed.h"
#include "data/LibraryStore.h"
#include "registry/ServiceRegistry.h"
#include "services/FileService.h"
#include "startup/AppPaths.h"
#include "startup/CoreStartup.h"

#include <QCoreApplication>
#include <cstdio>

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    const int count = argc > 1 ? QString::fromLocal8Bit(argv[1]).toInt() : 0;
    if (count <= 0) {
        std::fprintf(stderr, "usage: lumora_seed_library <record-count>\n");
        return 2;
    }
    try {
        AppPaths::initResourcePath();
        ServiceRegistry registry;
        CoreStartup::start(registry, {.pauseInterrupted = false});
        LibrarySeed::seed(registry.get<LibraryStore>()->databasePath(), registry.get<FileService>()->baseDir(), count);
    } catch (const std::exception &error) {
        std::fprintf(stderr, "cannot seed the library: %s\n", error.what());
        return 1;
    }
    return 0;
}
