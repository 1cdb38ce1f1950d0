// SPDX-License-Identifier: GPL-3.0-or-later
#include "RecordCommand.h"

#include "CliContext.h"

// Reads help and exactly one positional id before any record work. value(0) is empty when no id is
// given, so the conversion fails. "0", "-3", "abc" and two ids all give the same usage error.
// runOn therefore only ever sees an id of 1 or more.
QCoro::Task<int> RecordCommand::run(QStringList arguments)
{
    CliContext &cli = context();
    QCommandLineParser parser;
    parser.setApplicationDescription(m_description);
    parser.addPositionalArgument(QStringLiteral("ID"), QStringLiteral("record id (see 'lumora list')"));
    parser.addHelpOption();
    if (!cli.parse(parser, m_name, arguments))
        co_return cli.usageError(parser.errorText(), m_name);
    if (parser.isSet(QStringLiteral("help"))) {
        cli.out() << cli.helpOf(parser, m_name);
        co_return 0;
    }
    bool ok = false;
    const qint64 id = parser.positionalArguments().value(0).toLongLong(&ok);
    if (parser.positionalArguments().size() != 1 || !ok || id <= 0)
        co_return cli.usageError(QStringLiteral("give one record id"), m_name);
    auto running = runOn(id);
    co_return co_await running;
}
