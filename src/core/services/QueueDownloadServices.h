// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QCoro/QCoroTask>
#include <QObject>
#include <deque>
#include <functional>
#include <memory>

// New downloads wait here: at most three run at once, in the order they were requested.
class QueueDownloadServices final : public QObject
{
    Q_OBJECT
public:
    using Task = std::function<QCoro::Task<void>()>;

    explicit QueueDownloadServices(int concurrency = 3, QObject *parent = nullptr);
    ~QueueDownloadServices() override;

    // Queues the task; the returned task completes when it has run (and rethrows its failure).
    // Nobody has to wait for it.
    QCoro::Task<void> enqueueRequest(Task task);

    // Queued tasks executing now.
    int runningCount() const { return m_runningCount; }
    int waitingCount() const { return int(m_waiting.size()); }

Q_SIGNALS:
    void runningCountChanged(int count);

private:
    struct Request;
    void startWaiting();
    QCoro::Task<void> execute(std::shared_ptr<Request> request);

    int m_concurrency;
    int m_runningCount = 0;
    std::deque<std::shared_ptr<Request>> m_waiting;
};
