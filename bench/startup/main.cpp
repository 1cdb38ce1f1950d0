// SPDX-License-Identifier: GPL-3.0-or-later
// Start-up of the window program, as the runner does it, timed from the process's start to
// the first painted frame of the window; then the resident memory of the idle window.
// Prints one line: "first-paint-ms <n> idle-rss-mb <n> processor-ms-to-first-paint <n>".
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QLibrary>
#include <QMainWindow>
#include <QTimer>
#include <cstdio>
#include <ctime>
#include <sys/resource.h>
#include <unistd.h>

namespace {
// Milliseconds since this process started (the kernel's start time, in clock ticks since boot).
double sinceProcessStart()
{
    QFile stat(QStringLiteral("/proc/self/stat"));
    stat.open(QIODevice::ReadOnly);
    const QByteArray line = stat.readAll();
    const QList<QByteArray> fields = line.mid(line.lastIndexOf(')') + 2).split(' ');
    const double startTicks = fields.value(19).toDouble();
    timespec now{};
    clock_gettime(CLOCK_BOOTTIME, &now);
    return (now.tv_sec + now.tv_nsec / 1e9 - startTicks / double(sysconf(_SC_CLK_TCK))) * 1000.0;
}

double residentMegabytes()
{
    QFile status(QStringLiteral("/proc/self/status"));
    status.open(QIODevice::ReadOnly);
    for (const QByteArray &line : status.readAll().split('\n'))
        if (line.startsWith("VmRSS:"))
            return line.mid(6).trimmed().split(' ').first().toDouble() / 1024.0;
    return 0;
}

// Processor time this process has used so far (all its threads): on a busy machine it tells
// the work apart from the waiting.
double processorMilliseconds()
{
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return (usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) * 1000.0
           + (usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1000.0;
}

class FirstPaint final : public QObject
{
public:
    double at = -1;
    double processorAt = -1;
    bool eventFilter(QObject *, QEvent *event) override
    {
        if (event->type() == QEvent::Paint && at < 0) {
            at = sinceProcessStart();
            processorAt = processorMilliseconds();
        }
        return false;
    }
};
} // namespace

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    QApplication::setQuitOnLastWindowClosed(false);
    QMainWindow window;
    FirstPaint paint;
    window.installEventFilter(&paint);
    QLibrary library(QDir(QCoreApplication::applicationDirPath()).filePath(QStringLiteral("libApp")));
    const auto start = reinterpret_cast<int (*)(QWidget *, QObject *)>(library.resolve("lumoraStart"));
    if (!start || start(&window, nullptr) != 0) {
        std::fprintf(stderr, "cannot start: %s\n", qPrintable(library.errorString()));
        return 1;
    }
    QTimer::singleShot(2500, &app, [&] {
        std::printf("first-paint-ms %.0f idle-rss-mb %.1f processor-ms-to-first-paint %.0f\n", paint.at,
                    residentMegabytes(), paint.processorAt);
        QCoreApplication::exit(paint.at < 0 ? 1 : 0);
    });
    return app.exec();
}
