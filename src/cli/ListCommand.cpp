// SPDX-License-Identifier: GPL-3.0-or-later
#include "ListCommand.h"

#include "CliContext.h"
#include "RecordText.h"
#include "data/LibraryStore.h"
#include "registry/ServiceRegistry.h"
#include "services/DownloadManager.h"
#include "services/FolderContent.h"

#include <algorithm>
#include <nlohmann/json.hpp>

// Lists the records and subfolders of one folder, either as aligned text or as a JSON array
// holding the records only. The folder id is checked to be a positive number before the engine
// starts, and then checked against the store. Each record's shown status comes from RecordText,
// together with whether DownloadManager reports that another program owns it. In text output such
// records get a "*" and a closing legend line.
QCoro::Task<int> ListCommand::run(QStringList arguments)
{
    CliContext &cli = context();
    const QString command = QStringLiteral("list");
    QCommandLineParser parser;
    parser.setApplicationDescription(QStringLiteral("Lists the records of a library folder, newest first "
                                                    "(default: Download, which holds every record)."));
    parser.addHelpOption();
    parser.addOption({QStringLiteral("folder"), QStringLiteral("Folder id (see 'lumora folders')"),
                      QStringLiteral("id"), QString::number(RootFolderId::download)});
    parser.addOption({QStringLiteral("json"), QStringLiteral("Print a JSON array")});
    if (!cli.parse(parser, command, arguments))
        co_return cli.usageError(parser.errorText(), command);
    if (parser.isSet(QStringLiteral("help"))) {
        cli.out() << cli.helpOf(parser, command);
        co_return 0;
    }
    if (!parser.positionalArguments().isEmpty())
        co_return cli.usageError(
            QStringLiteral("unexpected argument '%1'").arg(parser.positionalArguments().first()), command);
    // "abc", "0" and "-3" are all refused: toLongLong fails on the first, and the other two are
    // not positive.
    bool ok = false;
    const qint64 folderId = parser.value(QStringLiteral("folder")).toLongLong(&ok);
    if (!ok || folderId <= 0)
        co_return cli.usageError(QStringLiteral("--folder takes a folder id"), command);
    if (!cli.startEngine(false))
        co_return 1;
    auto store = cli.registry().get<LibraryStore>();
    auto downloads = cli.registry().get<DownloadManager>();
    // A positive id that names no folder is reported as a failure, not as a usage error.
    if (!store->getFolderById(folderId))
        co_return cli.failure(QStringLiteral("there is no folder %1").arg(folderId));
    const FolderContent content = FolderContent::read(*store, folderId);
    const auto status = [&downloads](const YdlFile &file) {
        return RecordText::shownStatus(file, downloads->isOwnedElsewhere(file.id));
    };
    if (parser.isSet(QStringLiteral("json"))) {
        // ordered_json keeps the keys in the order they are written, so every object starts with
        // id, title and status.
        nlohmann::ordered_json rows = nlohmann::ordered_json::array();
        for (const YdlFile &file : content.files) {
            rows.push_back({{"id", file.id},
                            {"title", file.shownTitle().toStdString()},
                            {"status", status(file).toStdString()},
                            {"runningElsewhere", downloads->isOwnedElsewhere(file.id)},
                            {"percentDownloaded", file.percentDownloaded},
                            {"format", file.format.toStdString()},
                            {"videoQuality", file.videoQuality.toStdString()},
                            {"duration", file.duration},
                            {"url", file.url.toStdString()},
                            {"path", file.path.toStdString()},
                            {"error", file.error.toStdString()},
                            {"updatedAt", file.updatedAt.toStdString()}});
        }
        // dump(2) indents the JSON by two spaces per level.
        cli.out() << QString::fromStdString(rows.dump(2)) << Qt::endl;
        co_return 0;
    }
    for (const YdlFile &file : content.files) {
        // A download another program runs is marked, so that nobody takes it over from here.
        const QString shown = status(file) + (downloads->isOwnedElsewhere(file.id) ? QStringLiteral("*") : QString());
        // The status is padded to 12 characters and the percent is 5 wide with one decimal, so
        // 37.5 prints as " 37.5%".
        cli.out() << QStringLiteral("%1  %2 %3%  %4  %5")
                         .arg(file.id, 5)
                         .arg(shown.leftJustified(12))
                         .arg(file.percentDownloaded, 5, 'f', 1)
                         .arg(file.format.leftJustified(4), RecordText::title(file))
                  << Qt::endl;
    }
    // Subfolders follow the records, with the word "folder" in the status column.
    for (const YdlFolder &folder : content.folders)
        cli.out() << QStringLiteral("%1  folder        %2").arg(folder.id, 5).arg(folder.name) << Qt::endl;
    // The legend is printed only when at least one listed record is marked with "*".
    if (std::any_of(content.files.cbegin(), content.files.cend(),
                    [&downloads](const YdlFile &file) { return downloads->isOwnedElsewhere(file.id); }))
        cli.out() << "* being downloaded by another Lumora" << Qt::endl;
    co_return 0;
}
