// SPDX-License-Identifier: GPL-3.0-or-later
// A batch of 1,000 pasted links: how long from the text to every link stored and queued (one
// write to the library), and the longest the event loop is held up while the queue then works
// through them three at a time (here each run ends at once: no tools are installed, the
// hardest case for the loop). Run: build/bench/lumora_batch_bench
#include "data/LibraryStore.h"
#include "registry/ServiceRegistry.h"
#include "services/DownloadFlow.h"
#include "services/DownloadManager.h"
#include "startup/AppPaths.h"
#include "startup/CoreStartup.h"
#include "util/LinkBatch.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QTemporaryDir>
#include <QTimer>
#include <cstdio>

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    QTemporaryDir home;
    AppPaths::set(home.path() + QStringLiteral("/resources"), home.path() + QStringLiteral("/documents"));
    ServiceRegistry registry;
    CoreStartup::start(registry);
    DownloadFlow flow(registry);

    constexpr int count = 1000;
    QStringList lines;
    for (int i = 0; i < count; ++i)
        // A port nobody listens on: each run ends at its first step, without leaving the machine.
        lines.append(QStringLiteral("http://127.0.0.1:9/watch?v=%1").arg(i));
    const QString pasted = lines.join(QStringLiteral("\r\n"));

    QElapsedTimer clock;
    clock.start();
    const LinkBatch batch = LinkBatch::parse(pasted);
    const qint64 parsedNs = clock.nsecsElapsed();
    const DownloadFlow::BatchResult result = flow.queueBatch(batch.links);
    const qint64 queuedNs = clock.nsecsElapsed();
    auto store = registry.get<LibraryStore>();
    if (result.queued.size() != count || store->getAllFiles().size() != count) {
        std::fprintf(stderr, "expected %d queued records, got %lld\n", count, qlonglong(result.queued.size()));
        return 1;
    }
    for (int i = 1; i < count; ++i)
        if (result.queued.at(i) <= result.queued.at(i - 1)) {
            std::fprintf(stderr, "records are not in the order of the links\n");
            return 1;
        }
    std::printf("%d links: parsed in %.1f ms, stored and queued in %.1f ms (total %.1f ms)\n", count,
                parsedNs / 1e6, (queuedNs - parsedNs) / 1e6, queuedNs / 1e6);

    // The share of the library write alone, on a library of its own.
    {
        QTemporaryDir other;
        auto alone = LibraryStore::open(other.path());
        QList<YdlFile> records;
        for (const QString &link : batch.links)
            records.append(flow.newRecordFor(link));
        QElapsedTimer write;
        write.start();
        alone->addFiles(records, {RootFolderId::all, RootFolderId::download, RootFolderId::video});
        std::printf("of which the one write of %d records to the library: %.1f ms\n", count, write.nsecsElapsed() / 1e6);
    }

    // The loop's longest stall while the queue runs them all.
    auto downloads = registry.get<DownloadManager>();
    qint64 longestStallNs = 0;
    QElapsedTimer tick;
    tick.start();
    QTimer heartbeat;
    heartbeat.setInterval(5);
    QObject::connect(&heartbeat, &QTimer::timeout, [&] {
        longestStallNs = std::max(longestStallNs, tick.nsecsElapsed());
        tick.restart();
    });
    heartbeat.start();
    QElapsedTimer runs;
    runs.start();
    while ((downloads->runningCount() > 0 || downloads->waitingCount() > 0) && runs.elapsed() < 120000)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
    std::printf("queue worked through them in %.1f s; longest event-loop stall %.1f ms (timer every 5 ms)\n",
                runs.nsecsElapsed() / 1e9, longestStallNs / 1e6);
    return 0;
}
