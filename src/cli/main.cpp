#include "data/LibraryStore.h"
#include "registry/ServiceRegistry.h"
#include "services/FileService.h"
#include "startup/AppPaths.h"
#include "startup/CoreStartup.h"
#include "util/TextUtils.h"

#include <QCoreApplication>
#include <QTextStream>
#include <cstdio>

// Command-line face of the engine: works on the same library as the application.
int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("lumora"));
    QCoreApplication::setApplicationVersion(QStringLiteral(LUMORA_VERSION));
    QTextStream out(stdout);
    QTextStream err(stderr);

    ServiceRegistry registry;
    try {
        AppPaths::initResourcePath();
        CoreStartup::start(registry);
    } catch (const std::exception &error) {
        err << "lumora: " << QString::fromUtf8(error.what()) << Qt::endl;
        return 1;
    }

    auto store = registry.get<LibraryStore>();
    auto files = registry.get<FileService>();
    out << "Library: " << store->databasePath() << Qt::endl;
    out << "Download folder: " << files->baseDir() << Qt::endl;
    out << "yt-dlp: " << files->ytDlpPath() << Qt::endl;
    out << "ffmpeg: " << files->ffmpegPath() << Qt::endl;
    out << Qt::endl << "Folders:" << Qt::endl;
    for (const YdlFolder &folder : store->getAllFolders())
        out << "  " << folder.id << "  " << getNameL10n(folder.name) << "  (" << store->numberOfItemsInFolder(folder.id)
            << " files)" << Qt::endl;
    return 0;
}
