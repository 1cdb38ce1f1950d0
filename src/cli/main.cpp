// SPDX-License-Identifier: GPL-3.0-or-later
#include "Cli.h"

#include "LumoraVersion.h"
#include "platform/TerminationSignals.h"
#include "shell/ProcessRunner.h"
#include "util/Detached.h"
#include "util/LogCategories.h"

#include <QCoreApplication>
#include <QTimer>
#include <cstdio>

namespace {
bool g_verbose = false;

// The engine's debug lines are for developers; the command line shows them with --verbose.
void messageHandler(QtMsgType type, const QMessageLogContext &, const QString &message)
{
    if (!g_verbose && (type == QtDebugMsg || type == QtInfoMsg))
        return;
    std::fprintf(stderr, "%s\n", message.toLocal8Bit().constData());
}

QCoro::Task<void> runAndQuit(Cli &cli, QStringList arguments)
{
    int status = 1;
    try {
        auto running = cli.run(std::move(arguments));
        status = co_await running;
    } catch (const std::exception &error) {
        // A store or file error nobody expected: say so, never hang.
        std::fprintf(stderr, "lumora: %s\n", error.what());
    }
    QCoreApplication::exit(status);
}

// Ctrl+C, a polite kill or a closed terminal: the running downloads stop and stay paused,
// then the program ends. A second such signal ends it at once.
QCoro::Task<void> stopAndQuit(Cli &cli, int signalNumber)
{
    auto stopping = cli.stop();
    co_await stopping;
    QCoreApplication::exit(128 + signalNumber);
}
} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("lumora"));
    QCoreApplication::setApplicationVersion(QStringLiteral(LUMORA_VERSION));
    const QStringList arguments = QCoreApplication::arguments();
    g_verbose = arguments.contains(QStringLiteral("-v")) || arguments.contains(QStringLiteral("--verbose"));
    if (g_verbose)
        LogCategories::enableDebug();
    qInstallMessageHandler(messageHandler);

    Cli cli;
    TerminationSignals termination;
    bool stopping = false;
    QObject::connect(&termination, &TerminationSignals::received, &app, [&cli, &stopping](int signalNumber) {
        if (stopping) {
            ProcessRunner::killAll();
            QCoreApplication::exit(128 + signalNumber);
            return;
        }
        stopping = true;
        runDetached(stopAndQuit(cli, signalNumber), QStringLiteral("Stopping"));
    });
    QTimer::singleShot(0, &app, [&cli, arguments] { runDetached(runAndQuit(cli, arguments), QStringLiteral("lumora")); });
    return app.exec();
}
