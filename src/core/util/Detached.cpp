// SPDX-License-Identifier: GPL-3.0-or-later
#include "util/Detached.h"

#include <QDebug>

namespace {
QCoro::Task<void> guarded(QCoro::Task<void> task, QString what)
{
    try {
        co_await task;
    } catch (const std::exception &error) {
        qWarning().noquote() << what + QStringLiteral(" failed: ") + QString::fromUtf8(error.what());
    } catch (...) {
        qWarning().noquote() << what + QStringLiteral(" failed with an unknown error");
    }
}
} // namespace

void runDetached(QCoro::Task<void> task, QString what)
{
    // The guard runs on by itself; its frame goes when it ends.
    guarded(std::move(task), std::move(what));
}
