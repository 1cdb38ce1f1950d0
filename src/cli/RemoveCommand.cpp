// SPDX-License-Identifier: GPL-3.0-or-later
#include "RemoveCommand.h"

#include "CliContext.h"
#include "data/LibraryStore.h"
#include "registry/ServiceRegistry.h"
#include "services/DownloadManager.h"

// Checks that the record exists before asking the download manager to remove it. An exception's
// text is kept and reported after the try. A false result means another Lumora holds the download.
// Only a completed removal prints "Removed" and returns 0.
QCoro::Task<int> RemoveCommand::runOn(qint64 id)
{
    CliContext &cli = context();
    if (!cli.startEngine(false))
        co_return 1;
    auto store = cli.registry().get<LibraryStore>();
    auto downloads = cli.registry().get<DownloadManager>();
    if (!store->getFile(id))
        co_return cli.failure(QStringLiteral("there is no record %1").arg(id));
    std::optional<QString> failure;
    bool removed = false;
    try {
        auto removing = downloads->remove(id);
        removed = co_await removing;
    } catch (const std::exception &error) {
        failure = QString::fromUtf8(error.what());
    }
    if (failure)
        co_return cli.failure(*failure);
    if (!removed)
        co_return cli.failure(
            QStringLiteral("record %1 is being downloaded by another Lumora; stop it there first").arg(id));
    cli.out() << "Removed " << id << Qt::endl;
    co_return 0;
}
