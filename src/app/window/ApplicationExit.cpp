// SPDX-License-Identifier: GPL-3.0-or-later
#include "window/ApplicationExit.h"

#include "data/StorageService.h"
#include "registry/ServiceRegistry.h"
#include "services/DownloadManager.h"
#include "util/Detached.h"

#include <QCoreApplication>
#include <QDebug>
#include <QPointer>

// Until setExitHandler replaces it, the end quits the event loop.
ApplicationExit::ApplicationExit(ServiceRegistry &registry, QObject *parent)
    : QObject(parent), m_registry(registry), m_exit([] { QCoreApplication::quit(); })
{
}

void ApplicationExit::start()
{
    // Later calls return here, so started is emitted and the shutdown coroutine runs at most once.
    if (m_exiting)
        return;
    m_exiting = true;
    Q_EMIT started();
    // The coroutine runs detached: start returns before downloads and writes are put away.
    runDetached(putAwayAndEnd(), QStringLiteral("Ending the application"));
}

QCoro::Task<void> ApplicationExit::putAwayAndEnd()
{
    // The object may be destroyed while a step is awaited; then m_exit is not touched and the
    // event loop is quit directly.
    QPointer<ApplicationExit> self(this);
    auto downloads = m_registry.get<DownloadManager>();
    auto storage = m_registry.get<StorageService>();
    // Settings are flushed only after downloads have stopped; a throw skips the remaining step but
    // still reaches the end below.
    try {
        auto stopping = downloads->shutdown();
        co_await stopping;
        auto written = storage->finishWrites();
        co_await written;
    } catch (const std::exception &error) {
        // Ending must not hang on a failure: what could be put away is.
        qWarning() << "While ending:" << error.what();
    }
    if (self)
        m_exit();
    else
        QCoreApplication::quit();
}
