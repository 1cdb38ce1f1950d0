// SPDX-License-Identifier: GPL-3.0-or-later
#include "FoldersCommand.h"

#include "CliContext.h"
#include "data/LibraryStore.h"
#include "registry/ServiceRegistry.h"
#include "services/FileService.h"
#include "util/TextUtils.h"

// Prints where the library database, the download folder and the tools are, then one line per
// folder with its id, localized name and item count. Only a leading --help is accepted as an
// argument.
QCoro::Task<int> FoldersCommand::run(QStringList arguments)
{
    CliContext &cli = context();
    // Only the first argument is checked, so ["--help", "x"] prints the help, while ["x"] is a
    // usage error.
    if (!arguments.isEmpty() && arguments.first() != QLatin1String("--help"))
        co_return cli.usageError(QStringLiteral("'folders' takes no arguments"), QStringLiteral("folders"));
    if (!arguments.isEmpty()) {
        cli.out() << "Usage: lumora folders\nShows the library's folders and where the library, the downloads and "
                     "the tools are.\n";
        co_return 0;
    }
    if (!cli.startEngine(false))
        co_return 1;
    auto store = cli.registry().get<LibraryStore>();
    auto files = cli.registry().get<FileService>();
    QTextStream &out = cli.out();
    out << "Library:         " << store->databasePath() << Qt::endl;
    out << "Download folder: " << files->baseDir() << Qt::endl;
    // An unusable download folder is still shown, with the reason printed on the line under it.
    const QString problem = files->folderProblem();
    if (!problem.isEmpty())
        out << "                 (cannot be used: " << problem << ")" << Qt::endl;
    out << "yt-dlp:          " << files->ytDlpPath() << Qt::endl;
    out << "ffmpeg:          " << files->ffmpegPath() << Qt::endl << Qt::endl;
    // The id is right-aligned in four columns, so id 7 prints as "   7", and the name is padded to
    // 14 characters to keep the counts lined up.
    for (const YdlFolder &folder : store->getAllFolders())
        out << QStringLiteral("%1  %2  %3 files")
                   .arg(folder.id, 4)
                   .arg(getNameL10n(folder.name).leftJustified(14))
                   .arg(store->numberOfItemsInFolder(folder.id))
            << Qt::endl;
    co_return 0;
}
