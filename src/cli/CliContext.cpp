// SPDX-License-Identifier: GPL-3.0-or-later
#include "CliContext.h"

#include "registry/ServiceRegistry.h"
#include "services/FileService.h"
#include "update/ToolLocator.h"
#include "startup/AppPaths.h"
#include "startup/CoreStartup.h"

#include <QCoreApplication>
#include <QIODevice>
#include <cstdio>

// Both streams write to the C standard streams.
CliContext::CliContext() : m_out(stdout), m_err(stderr) {}

CliContext::~CliContext() = default;

int CliContext::usageError(const QString &message, const QString &command)
{
    // Example: "lumora: unknown command 'x'" is followed by "Run 'lumora --help' for the
    // commands.", or by the per-command hint when a command is named.
    m_err << program() << ": " << message << Qt::endl;
    m_err << (command.isEmpty() ? QStringLiteral("Run 'lumora --help' for the commands.")
                                : QStringLiteral("Run 'lumora %1 --help' for its options.").arg(command))
          << Qt::endl;
    return 2;
}

int CliContext::failure(const QString &message)
{
    m_err << program() << ": " << message << Qt::endl;
    return 1;
}

bool CliContext::parse(QCommandLineParser &parser, const QString &command, const QStringList &arguments)
{
    // Single-dash words are read as long options, so "-help" is the same as "--help". The first
    // element stands in for argv[0], making the parser's messages name "lumora <command>".
    parser.setSingleDashWordOptionMode(QCommandLineParser::ParseAsLongOptions);
    return parser.parse(QStringList{program() + QLatin1Char(' ') + command} + arguments);
}

QString CliContext::helpOf(const QCommandLineParser &parser, const QString &command) const
{
    // helpText() starts with the process's own argv[0]. That is replaced with "lumora <command>"
    // so the help shows the command's name.
    return parser.helpText().replace(QCoreApplication::arguments().constFirst(),
                                     program() + QLatin1Char(' ') + command);
}

bool CliContext::verbose()
{
    // Reads the whole process argument list, so the flags count even though Cli::run removed them
    // from its own copy.
    const QStringList arguments = QCoreApplication::arguments();
    return arguments.contains(QStringLiteral("-v")) || arguments.contains(QStringLiteral("--verbose"));
}

int CliContext::endOutput(int status)
{
    // Flushing first makes a write failure show up in status(). Example: a closed pipe with status
    // 0 returns 1, while status 2 stays 2.
    m_out.flush();
    if (m_out.status() == QTextStream::Ok)
        return status;
    const QString reason = m_out.device() ? m_out.device()->errorString() : QString();
    m_err << program() << ": cannot write the output" << (reason.isEmpty() ? QString() : QStringLiteral(": ") + reason)
          << Qt::endl;
    return status == 0 ? 1 : status;
}

bool CliContext::startEngine(bool pauseInterrupted)
{
    // A new registry every call. On an exception it is reset, so hasEngine() is false and
    // Cli::stop() skips the download shutdown.
    m_registry = std::make_unique<ServiceRegistry>();
    try {
        // The resource path is set only if nothing set it before.
        if (!AppPaths::isInitialized())
            AppPaths::initResourcePath();
        CoreStartup::start(*m_registry, {.pauseInterrupted = pauseInterrupted, .followUpFailures = false});
        return true;
    } catch (const std::exception &error) {
        m_registry.reset();
        failure(QString::fromUtf8(error.what()));
        return false;
    }
}

// A raw pointer is kept across the wait, not a shared pointer; the registry keeps the locator
// alive.
QCoro::Task<void> CliContext::lookAtTools()
{
    ToolLocator *locator = m_registry->get<ToolLocator>().get();
    auto looking = locator->refresh();
    co_await looking;
}

bool CliContext::checkDownloadFolder()
{
    try {
        // The returned folder is not used. Only whether the call throws decides the answer.
        m_registry->get<FileService>()->usableBaseDir();
        return true;
    } catch (const std::exception &error) {
        failure(QString::fromUtf8(error.what()));
        return false;
    }
}
