// SPDX-License-Identifier: GPL-3.0-or-later
#include "RemoveCommand.h"

#include "CliContext.h"
#include "data/LibraryStore.h"
#include "registry/ServiceRegistry.h"
#include "services/DownloadManager.h"

QCoro::Task<int> RemoveCommand::run(QStringList arguments)
{
    CliContext &cli = context();
    const QString command = QStringLiteral("remove");
    QCommandLineParser parser;
    parser.setApplicationDescription(
        QStringLiteral("Removes a record from the library with its downloaded file (or its unfinished work)."));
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
