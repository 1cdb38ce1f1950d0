#include "Cli.h"

#include "shell/ProcessRunner.h"

#include <QCoreApplication>
#include <QSocketNotifier>
#include <QTimer>
#include <csignal>
#include <cstdio>
#include <unistd.h>

namespace {
bool g_verbose = false;
int g_signalPipe[2] = {-1, -1};

void onTerminationSignal(int signal)
{
    const char byte = char(signal);
    [[maybe_unused]] const auto written = ::write(g_signalPipe[1], &byte, 1);
}

// Ctrl+C or a polite kill: stop the tools this program started, then end (their records are
// paused at the next start).
void installTerminationHandler(QCoreApplication &app)
{
    if (::pipe(g_signalPipe) != 0)
        return;
    auto *notifier = new QSocketNotifier(g_signalPipe[0], QSocketNotifier::Read, &app);
    QObject::connect(notifier, &QSocketNotifier::activated, &app, [] {
        char byte = 0;
        [[maybe_unused]] const auto read = ::read(g_signalPipe[0], &byte, 1);
        ProcessRunner::killAll();
        QCoreApplication::exit(128 + byte);
    });
    struct sigaction action = {};
    action.sa_handler = onTerminationSignal;
    sigemptyset(&action.sa_mask);
    ::sigaction(SIGINT, &action, nullptr);
    ::sigaction(SIGTERM, &action, nullptr);
}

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
} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("lumora"));
    QCoreApplication::setApplicationVersion(QStringLiteral(LUMORA_VERSION));
    const QStringList arguments = QCoreApplication::arguments();
    g_verbose = arguments.contains(QStringLiteral("-v")) || arguments.contains(QStringLiteral("--verbose"));
    qInstallMessageHandler(messageHandler);

    installTerminationHandler(app);
    Cli cli;
    QTimer::singleShot(0, &app, [&cli, arguments] { runAndQuit(cli, arguments); });
    return app.exec();
}
