// SPDX-License-Identifier: GPL-3.0-or-later
#include "ResumeCommand.h"

#include "CliContext.h"
#include "DownloadWatcher.h"
#include "ProgressDisplay.h"
#include "RecordText.h"
#include "data/LibraryStore.h"
#include "data/StorageService.h"
#include "registry/ServiceRegistry.h"
#include "services/DownloadManager.h"
#include "services/FailureContext.h"

#include <unistd.h>

QCoro::Task<int> ResumeCommand::run(QStringList arguments)
{
    CliContext &cli = context();
    const QString command = QStringLiteral("resume");
    QCommandLineParser parser;
    parser.setApplicationDescription(QStringLiteral("Resumes a paused or failed download."));
    parser.addPositionalArgument(QStringLiteral("ID"), QStringLiteral("record id (see 'lumora list')"));
    parser.addHelpOption();
    if (!cli.parse(parser, command, arguments))
        co_return cli.usageError(parser.errorText(), command);
    if (parser.isSet(QStringLiteral("help"))) {
        cli.out() << cli.helpOf(parser, command);
        co_return 0;
    }
    bool ok = false;
    const qint64 id = parser.positionalArguments().value(0).toLongLong(&ok);
    if (parser.positionalArguments().size() != 1 || !ok || id <= 0)
        co_return cli.usageError(QStringLiteral("give one record id"), command);
    if (!cli.startEngine(true))
        co_return 1;
    co_await cli.lookAtTools();
    auto store = cli.registry().get<LibraryStore>();
    auto downloads = cli.registry().get<DownloadManager>();
    const std::optional<YdlFile> record = store->getFile(id);
    if (!record)
        co_return cli.failure(QStringLiteral("there is no record %1").arg(id));
    if (downloads->isOwnedElsewhere(id))
        co_return cli.failure(QStringLiteral("record %1 is being downloaded by another Lumora").arg(id));
    if (record->status != valueOf(DownloadStatus::paused) && record->status != valueOf(DownloadStatus::failed))
        co_return cli.failure(QStringLiteral("record %1 is %2; only paused or failed downloads resume")
                                  .arg(id)
                                  .arg(RecordText::statusName(record->status)));
    ProgressDisplay display(::isatty(STDOUT_FILENO) == 1);
    DownloadWatcher watcher(*store, *downloads, display);
    watcher.setFailureContext(FailureContext::read(*cli.registry().get<StorageService>(), std::nullopt));
    watcher.watch(id, RecordText::title(*record));
    if (!downloads->resume(id))
        co_return cli.failure(QStringLiteral("record %1 cannot be resumed now").arg(id));
    auto all = watcher.waitForAll();
    co_await all;
    co_return watcher.report(cli.out(), cli.err());
}
