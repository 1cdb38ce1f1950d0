// SPDX-License-Identifier: GPL-3.0-or-later
#include "update/ToolUpdateRun.h"

#include "update/ToolBootstrap.h"
#include "update/ToolUpdateFlow.h"

// Completes with text rather than throwing. When the check finds nothing due, the result is the
// check's own error, which is empty unless the check failed.
QCoro::Task<QString> ToolUpdateRun::run(ToolUpdateFlow &flow)
{
    try {
        auto checking = flow.check();
        const ToolCheck check = co_await checking;
        if (!check.toolsDue())
            co_return check.error;
        // The fetch object lives in this frame until its start() task completes, so its error()
        // can be read afterwards.
        std::unique_ptr<ToolBootstrap> fetch = flow.makeFetch(check);
        auto fetching = fetch->start();
        co_await fetching;
        co_return fetch->error();
    } catch (const std::exception &error) {
        co_return QString::fromUtf8(error.what());
    }
}
