// SPDX-License-Identifier: GPL-3.0-or-later
#include "services/QueueDownloadServices.h"

#include "util/Detached.h"

#include <QCoro/QCoroFuture>
#include <QFuture>
#include <QPointer>
#include <QPromise>
#include <stdexcept>

// Pairs a task with the promise that its enqueueRequest caller awaits.
struct QueueDownloadServices::Request
{
    Task task;
    QPromise<void> done;
};

QueueDownloadServices::QueueDownloadServices(int concurrency, QObject *parent)
    : QObject(parent), m_concurrency(concurrency)
{
}

QueueDownloadServices::~QueueDownloadServices()
{
    // Requests that never ran end with an error, not as if they had run.
    for (const auto &request : m_waiting) {
        request->done.setException(
            std::make_exception_ptr(std::runtime_error("The download queue closed before the task ran")));
        request->done.finish();
    }
}

QCoro::Task<void> QueueDownloadServices::enqueueRequest(Task task)
{
    auto request = std::make_shared<Request>();
    request->task = std::move(task);
    // The promise is started before its future is taken and the request is queued, so the
    // destructor or execute can finish it at any point.
    request->done.start();
    QFuture<void> done = request->done.future();
    m_waiting.push_back(request);
    // Starts this request at once when a slot is free.
    startWaiting();
    co_await done;
}

void QueueDownloadServices::startWaiting()
{
    // The loop's bound depends on execute raising m_runningCount before it first suspends;
    // otherwise every waiting request would start here.
    while (m_runningCount < m_concurrency && !m_waiting.empty()) {
        auto request = m_waiting.front();
        m_waiting.pop_front();
        // Runs on by itself; ends by starting the next. Its failures reach the request's waiter.
        runDetached(execute(std::move(request)), QStringLiteral("Queued task"));
    }
}

QCoro::Task<void> QueueDownloadServices::execute(std::shared_ptr<Request> request)
{
    // Detects whether the queue is destroyed while the task runs; the shared request keeps the
    // promise alive regardless.
    QPointer<QueueDownloadServices> self(this);
    ++m_runningCount;
    Q_EMIT runningCountChanged(m_runningCount);
    try {
        auto running = request->task();
        co_await running;
    } catch (...) {
        // Failures go to the waiter instead of escaping into runDetached.
        request->done.setException(std::current_exception());
    }
    // The promise is finished in both cases, so the waiter always resumes.
    request->done.finish();
    // If the queue is gone, the count update and the next start are skipped.
    if (!self)
        co_return;
    --m_runningCount;
    Q_EMIT runningCountChanged(m_runningCount);
    startWaiting();
}
