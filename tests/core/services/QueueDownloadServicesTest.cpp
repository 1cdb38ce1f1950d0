// SPDX-License-Identifier: GPL-3.0-or-later
#include "TestEnvironment.h"
#include "services/QueueDownloadServices.h"

#include <QCoro/QCoroFuture>
#include <QCoro/QCoroTask>
#include <QFuture>
#include <QPromise>
#include <QSignalSpy>

#include <algorithm>
#include <memory>
#include <optional>
#include <stdexcept>
#include <vector>

namespace {
class TaskFailure : public std::runtime_error
{
public:
    using std::runtime_error::runtime_error;
};

// Tasks that each wait on their own gate until the test opens it.
struct Gates
{
    explicit Gates(int count)
    {
        for (int i = 0; i < count; ++i) {
            promises.push_back(std::make_unique<QPromise<void>>());
            promises.back()->start();
        }
    }
    // at() throws std::out_of_range for an index of count or more, so a test can only open gates
    // that the constructor made.
    void open(int i) { promises.at(size_t(i))->finish(); }

    std::vector<std::unique_ptr<QPromise<void>>> promises;
    // Each index is appended the moment its task body begins, before any wait, so this list shows
    // the order in which the queue admitted the tasks.
    QList<int> started;
    // Each index is appended when its task stops, including tasks that throw. A task that fails at
    // once is added here right after it is added to started.
    QList<int> ended;
};

// None ends normally once its gate opens. AfterWaiting throws after its gate opens. AtOnce throws
// before it reaches the await, so its gate is never used.
enum class Failure { None, AfterWaiting, AtOnce };

// The Gates pointer is taken by value, so the coroutine frame keeps the Gates alive even after the
// caller's copy is gone.
QCoro::Task<void> gatedTask(std::shared_ptr<Gates> gates, int i, Failure failure)
{
    gates->started.append(i);
    // Throwing before the first co_await covers a task that fails as soon as the queue starts it.
    if (failure == Failure::AtOnce) {
        gates->ended.append(i);
        throw TaskFailure("task " + std::to_string(i) + " failed at once");
    }
    // Each task waits on its own promise's future. Tasks 0, 1 and 2 can all be suspended at once
    // and then released one at a time in any order.
    QFuture<void> gate = gates->promises.at(size_t(i))->future();
    co_await gate;
    gates->ended.append(i);
    if (failure == Failure::AfterWaiting)
        throw TaskFailure("task " + std::to_string(i) + " failed");
}

// The queue receives a factory, not a running task. gatedTask is only called, and its index only
// appended to started, when the queue invokes the lambda.
QueueDownloadServices::Task makeTask(const std::shared_ptr<Gates> &gates, int i, Failure failure = Failure::None)
{
    return [gates, i, failure] { return gatedTask(gates, i, failure); };
}

// How an enqueueRequest task ended; filled in when it has.
struct Outcome
{
    bool failed = false;
    bool taskFailure = false; // the task's own exception came back
    // This holds what() of the caught exception. It stays empty on success and when the thrown
    // object is not a std::exception.
    QString text;
};

// Awaits a request and writes into the shared slot how it ended. TaskFailure is caught before
// std::exception, so only the task's own exception sets taskFailure. Other std exceptions set
// failed and text, and anything else sets only failed.
QCoro::Task<void> collect(QCoro::Task<void> task, std::shared_ptr<std::optional<Outcome>> into)
{
    Outcome outcome;
    try {
        co_await task;
    } catch (const TaskFailure &error) {
        outcome.failed = true;
        outcome.taskFailure = true;
        outcome.text = QString::fromStdString(error.what());
    } catch (const std::exception &error) {
        outcome.failed = true;
        outcome.text = QString::fromStdString(error.what());
    } catch (...) {
        outcome.failed = true;
    }
    *into = outcome;
}

// Watches enqueueRequest tasks without blocking on them.
class Requests
{
public:
    // The slot is shared with the collect coroutine, which fills it when the request ends. Storing
    // that coroutine in m_collectors keeps its frame alive so the write can still happen.
    void add(QCoro::Task<void> task)
    {
        auto slot = std::make_shared<std::optional<Outcome>>();
        m_outcomes.push_back(slot);
        m_collectors.push_back(collect(std::move(task), slot));
    }
    // Indices follow the order of the add calls. The result is true once collect has assigned the
    // slot, whether the request succeeded or failed.
    bool done(int i) const { return m_outcomes.at(size_t(i))->has_value(); }
    // Call this only after done(i) is true; before that the optional is empty and dereferencing it
    // is undefined.
    const Outcome &outcome(int i) const { return **m_outcomes.at(size_t(i)); }

private:
    std::vector<std::shared_ptr<std::optional<Outcome>>> m_outcomes;
    std::vector<QCoro::Task<void>> m_collectors;
};

// Returns the first argument of each recorded emission in emission order, which is the running
// count the signal announced.
QList<int> counts(const QSignalSpy &spy)
{
    QList<int> values;
    for (const QList<QVariant> &arguments : spy)
        values.append(arguments.at(0).toInt());
    return values;
}
} // namespace

class QueueDownloadServicesTest : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    // Uses five gated requests with the default limit. Three start in request order, a finished
    // task's place goes to the oldest waiting one, and every announced count matches
    // runningCount() at that moment.
    void atMostThreeRunInRequestOrder()
    {
        auto gates = std::make_shared<Gates>(5);
        QueueDownloadServices queue;
        QSignalSpy changes(&queue, &QueueDownloadServices::runningCountChanged);
        // Each announced count is the one the queue reports at that moment.
        QList<int> seenByQueue;
        // This is a direct connection, so runningCount() is read during the emission itself.
        // Comparing the result with the spy's values at the end shows the signal never carries a
        // stale count.
        connect(&queue, &QueueDownloadServices::runningCountChanged, this,
                [&queue, &seenByQueue](int) { seenByQueue.append(queue.runningCount()); });

        Requests requests;
        for (int i = 0; i < 5; ++i)
            requests.add(queue.enqueueRequest(makeTask(gates, i)));

        QTRY_COMPARE(gates->started, (QList<int>{0, 1, 2}));
        // QTRY_COMPARE returns as soon as three have started. This pause gives the event loop a
        // chance to wrongly admit a fourth before the next check.
        QTest::qWait(100); // a chance for a fourth to start by mistake
        QCOMPARE(gates->started, (QList<int>{0, 1, 2}));
        QCOMPARE(queue.runningCount(), 3);
        QCOMPARE(queue.waitingCount(), 2);
        // Only the first three emissions are fixed: 1, 2 and 3, as each of the first tasks starts.
        QCOMPARE(counts(changes).mid(0, 3), (QList<int>{1, 2, 3}));
        for (int i = 0; i < 5; ++i)
            QVERIFY(!requests.done(i));

        // The second one ends first: the fourth takes its place.
        gates->open(1);
        // Task 1 ended and task 3 was admitted, while tasks 0 and 2 still run. That leaves 3
        // running and only task 4 waiting.
        QTRY_COMPARE(gates->started, (QList<int>{0, 1, 2, 3}));
        QTRY_VERIFY(requests.done(1));
        QVERIFY(!requests.outcome(1).failed);
        QCOMPARE(gates->ended, QList<int>{1});
        QCOMPARE(queue.runningCount(), 3);
        QCOMPARE(queue.waitingCount(), 1);
        // Request 0 is still gated although request 1 is done, so requests complete in the order
        // their tasks end, not the order they were made.
        QVERIFY(!requests.done(0));

        // The next one to end lets the fifth start.
        gates->open(3);
        QTRY_COMPARE(gates->started, (QList<int>{0, 1, 2, 3, 4}));
        QCOMPARE(queue.runningCount(), 3);
        QCOMPARE(queue.waitingCount(), 0);

        // The remaining gates open in whatever order. Once all tasks have ended, the running count
        // must fall back to 0.
        gates->open(0);
        gates->open(2);
        gates->open(4);
        QTRY_COMPARE(queue.runningCount(), 0);
        for (int i = 0; i < 5; ++i) {
            QTRY_VERIFY(requests.done(i));
            QVERIFY2(!requests.outcome(i).failed, qPrintable(requests.outcome(i).text));
        }
        QCOMPARE(gates->ended.size(), 5);

        const QList<int> values = counts(changes);
        QCOMPARE(values.last(), 0);
        // No emission ever exceeded the limit of three running tasks.
        QCOMPARE(*std::max_element(values.cbegin(), values.cend()), 3);
        QCOMPARE(seenByQueue, values);
    }

    // One row per failure point: a throw after the gate opens, or a throw before the task awaits
    // anything.
    void failingTaskMakesRoom_data()
    {
        QTest::addColumn<bool>("atOnce");
        QTest::newRow("fails after waiting") << false;
        QTest::newRow("fails at once") << true;
    }

    void failingTaskMakesRoom()
    {
        QFETCH(bool, atOnce);
        auto gates = std::make_shared<Gates>(5);
        QueueDownloadServices queue;
        QSignalSpy changes(&queue, &QueueDownloadServices::runningCountChanged);
        Requests requests;
        requests.add(queue.enqueueRequest(makeTask(gates, 0)));
        // Only request 1 fails, and it fails in the way the row chooses. Requests 0, 2, 3 and 4
        // are expected to succeed.
        requests.add(queue.enqueueRequest(makeTask(gates, 1, atOnce ? Failure::AtOnce : Failure::AfterWaiting)));
        for (int i = 2; i < 5; ++i)
            requests.add(queue.enqueueRequest(makeTask(gates, i)));

        // In the after-waiting case, task 1 is running and must be released to fail. In the
        // at-once case, it fails the moment it starts, so task 3 should be admitted with no action
        // from the test.
        if (!atOnce) {
            QTRY_COMPARE(gates->started, (QList<int>{0, 1, 2}));
            QCOMPARE(queue.runningCount(), 3);
            gates->open(1);
        }
        // The failed task's place goes to the next in line.
        QTRY_COMPARE(gates->started, (QList<int>{0, 1, 2, 3}));
        QCOMPARE(queue.runningCount(), 3);
        QCOMPARE(queue.waitingCount(), 1);

        QTRY_VERIFY(requests.done(1));
        QVERIFY(requests.outcome(1).failed);
        // The queue must pass the task's own TaskFailure through to the awaiting request rather
        // than replace it with an exception of its own.
        QVERIFY2(requests.outcome(1).taskFailure, qPrintable(requests.outcome(1).text));
        // startsWith matches both messages: the plain failure and the one that fails at once.
        QVERIFY2(requests.outcome(1).text.startsWith(QStringLiteral("task 1 failed")), qPrintable(requests.outcome(1).text));

        gates->open(0);
        QTRY_COMPARE(gates->started, (QList<int>{0, 1, 2, 3, 4}));
        gates->open(2);
        gates->open(3);
        gates->open(4);
        QTRY_COMPARE(queue.runningCount(), 0);
        // Request 1 is left out here because its failure was checked above.
        for (int i : {0, 2, 3, 4}) {
            QTRY_VERIFY(requests.done(i));
            QVERIFY2(!requests.outcome(i).failed, qPrintable(requests.outcome(i).text));
        }
        QCOMPARE(counts(changes).last(), 0);
    }

    // Request tasks that are destroyed at once still run to the end. A failure inside one of them
    // still frees its place in the queue.
    void nobodyHasToAwaitTheRequest()
    {
        auto gates = std::make_shared<Gates>(4);
        QueueDownloadServices queue;
        QSignalSpy changes(&queue, &QueueDownloadServices::runningCountChanged);
        for (int i = 0; i < 4; ++i) {
            // The returned task is dropped at once.
            auto request = queue.enqueueRequest(makeTask(gates, i, i == 2 ? Failure::AfterWaiting : Failure::None));
        }
        QTRY_COMPARE(gates->started, (QList<int>{0, 1, 2}));
        QCOMPARE(queue.runningCount(), 3);

        // Even a failure nobody waits for makes room.
        gates->open(2);
        QTRY_COMPARE(gates->started, (QList<int>{0, 1, 2, 3}));
        gates->open(0);
        gates->open(1);
        gates->open(3);
        QTRY_COMPARE(gates->ended.size(), 4);
        // Gate 2 was opened first while the others were still closed, so task 2 must be first in
        // ended.
        QCOMPARE(gates->ended.first(), 2);
        QTRY_COMPARE(queue.runningCount(), 0);
        QCOMPARE(counts(changes).last(), 0);
        QCOMPARE(queue.waitingCount(), 0);
    }

    // The constructor argument sets the limit. With 1, each task may start only after the previous
    // one has ended.
    void concurrencyIsAParameter()
    {
        auto gates = std::make_shared<Gates>(3);
        QueueDownloadServices queue(1);
        Requests requests;
        for (int i = 0; i < 3; ++i)
            requests.add(queue.enqueueRequest(makeTask(gates, i)));
        QTRY_COMPARE(gates->started, QList<int>{0});
        // Gives a second task time to start by mistake before checking that only task 0 has begun.
        QTest::qWait(100);
        QCOMPARE(gates->started, QList<int>{0});
        gates->open(0);
        QTRY_COMPARE(gates->started, (QList<int>{0, 1}));
        gates->open(1);
        QTRY_COMPARE(gates->started, (QList<int>{0, 1, 2}));
        gates->open(2);
        QTRY_VERIFY(requests.done(2));
        // Request 2 is the last to end, so by the time its outcome is recorded no task may still
        // be counted as running.
        QCOMPARE(queue.runningCount(), 0);
    }
};

LUMORA_TEST_MAIN(QueueDownloadServicesTest)
#include "QueueDownloadServicesTest.moc"
