// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QCoro/QCoroTask>
#include <QElapsedTimer>
#include <QtTest>

// How long an end-to-end step (a real download, a shutdown) may take before a test gives up.
constexpr int kTaskTimeoutMs = 120000;

// Spins the event loop until `task` is ready or `timeoutMs` have passed; says whether it is.
inline bool finishes(const QCoro::Task<void> &task, int timeoutMs = kTaskTimeoutMs)
{
    QElapsedTimer clock;
    clock.start();
    while (!task.isReady() && clock.elapsed() < timeoutMs)
        QTest::qWait(20);
    return task.isReady();
}
