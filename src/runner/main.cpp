// SPDX-License-Identifier: GPL-3.0-or-later
// The runner: one instance per user. The first start creates the application and the main
// window and loads the application library into it; a later start hands its links to the
// running instance, which shows its window, and ends.
#include "AppDelegate.h"
#include "LumoraVersion.h"
#include "services/LaunchService.h"
#include "MainWindow.h"
#include "SingleInstance.h"
#include "platform/ProcessMemory.h"

#include <QApplication>
#include <QDebug>
#include <QMessageBox>
#include <cstdio>
#include <cstring>

namespace {
constexpr const char *kHelp =
    "Usage: Lumora_Youtube_Downloader [URL...]\n"
    "Opens the Lumora window, which downloads video and audio from web links into a media\n"
    "library and plays them. A URL given goes into the window's link field, on the Download\n"
    "page. One Lumora runs per user: started again, it brings the running window to the front\n"
    "and hands the URL to it.\n"
    "\n"
    "Options:\n"
    "  -h, --help     show this help and end\n"
    "      --version  show the version and end\n"
    "\n"
    "Qt's own options (-platform, -style, -reverse and the like) are accepted as well.\n"
    "The command line program lumora works on the same library without a window.\n";

// Answered before the application object exists, so they need no display (the manual page is
// made from them at build time).
bool answeredFromArguments(int argc, char **argv)
{
    // The first help or version option wins, so "x --version -h" prints only the version; all
    // other arguments are ignored here.
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--help") == 0 || std::strcmp(argv[i], "-h") == 0) {
            std::fputs(kHelp, stdout);
            return true;
        }
        if (std::strcmp(argv[i], "--version") == 0) {
            std::printf("Lumora_Youtube_Downloader %s\n", LUMORA_VERSION);
            return true;
        }
    }
    return false;
}

// Runs an event loop only to wait for the hand-over result, then ends the process.
int handOverAndEnd(QApplication &app, SingleInstance &instance, const QStringList &links)
{
    qInfo() << "Lumora is already running: handing over to it";
    int result = 0;
    // Connected before handOver so the result is always seen; result lives in this frame and
    // outlives the loop.
    QObject::connect(&instance, &SingleInstance::handOverFinished, &app,
                     [&result](bool delivered, const QString &error) {
                         if (!delivered) {
                             std::fprintf(stderr, "Lumora is running but did not answer: %s\n", qPrintable(error));
                             result = 1;
                         }
                         QCoreApplication::quit();
                     });
    instance.handOver(links);
    const int loop = app.exec();
    // A failed hand-over returns 1 even though quit makes exec return 0.
    return result != 0 ? result : loop;
}
} // namespace

int main(int argc, char **argv)
{
    // Help and version end the process before any display connection is opened.
    if (answeredFromArguments(argc, argv))
        return 0;
    ProcessMemory::limitArenas();
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Lumora Youtube Downloader"));
    QApplication::setApplicationVersion(QStringLiteral(LUMORA_VERSION));
    // The desktop file name is the same string as the bus name, so both share one identifier.
    QGuiApplication::setDesktopFileName(SingleInstance::busName());
    // Links are parsed before the claim so either role can use them.
    const QStringList links = AppDelegate::linksFromArguments(QCoreApplication::arguments());

    SingleInstance instance;
    SingleInstance::Role role;
    try {
        role = instance.claim();
    } catch (const std::exception &error) {
        std::fprintf(stderr, "Cannot tell whether Lumora already runs: %s\n", error.what());
        return 1;
    }
    if (role == SingleInstance::Role::secondary)
        return handOverAndEnd(app, instance, links);
    qInfo().noquote() << QStringLiteral("single instance: ") +
                             (instance.channel() == SingleInstance::Channel::sessionBus ? QStringLiteral("session bus")
                                                                                        : instance.localSocketPath());

    AppDelegate delegate;
    // The application ends when the application library destroys the window, not before.
    auto *window = new MainWindow;
    QObject::connect(window, &QObject::destroyed, &app, &QCoreApplication::quit);
    if (!window->awake()) {
        QMessageBox::critical(nullptr, QStringLiteral("Lumora"),
                              QStringLiteral("Cannot start the application: ") + window->error());
        // Nothing else owns the unparented window, so it is deleted here.
        delete window;
        return 1;
    }
    // The delegate gets the window and launch service before any link reaches it, from this start
    // or a later one.
    delegate.setWindow(window);
    delegate.setLaunchService(window->launchService());
    QObject::connect(&instance, &SingleInstance::activated, &delegate, &AppDelegate::handleReopen);
    delegate.handleStartLinks(links);
    return app.exec();
}
