#include "Cli.h"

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
    auto running = cli.run(std::move(arguments));
    const int status = co_await running;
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

    Cli cli;
    QTimer::singleShot(0, &app, [&cli, arguments] { runAndQuit(cli, arguments); });
    return app.exec();
}
