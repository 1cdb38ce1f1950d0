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

// The checks run in this order: engine, tools, record exists, not held by another Lumora, status
// paused or failed. Only then is a watcher built. It starts watching the record before resume is
// called, so it is already following it when the download begins. If resume refuses, the command
// fails without waiting.
QCoro::Task<int> ResumeCommand::runOn(qint64 id)
{
    CliContext &cli = context();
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
    // Any other status is refused with its name from RecordText::statusName, or "unknown" for a
    // value no status has.
    if (record->status != valueOf(DownloadStatus::paused) && record->status != valueOf(DownloadStatus::failed))
        co_return cli.failure(QStringLiteral("record %1 is %2; only paused or failed downloads resume")
                                  .arg(id)
                                  .arg(RecordText::statusName(record->status)));
    ProgressDisplay display(::isatty(STDOUT_FILENO) == 1);
    DownloadWatcher watcher(*store, *downloads, display);
    watcher.setFailureContext([storage = cli.registry().get<StorageService>()](const QString &link) {
        return FailureContext::read(*storage, std::nullopt, link);
    });
    watcher.watch(id, RecordText::title(*record));
    if (!downloads->resume(id))
        co_return cli.failure(QStringLiteral("record %1 cannot be resumed now").arg(id));
    auto all = watcher.waitForAll();
    co_await all;
    // The exit status comes from the watcher's report once the download has ended.
    co_return watcher.report(cli.out(), cli.err());
}
