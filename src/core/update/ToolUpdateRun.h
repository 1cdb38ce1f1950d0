// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QCoro/QCoroTask>
#include <QString>

class ToolUpdateFlow;

// "Update yt-dlp" from a failed download's row: checks the tools now and fetches what the
// check found due, without a splash screen. Completes with what failed (empty: the tools are
// the newest now). Never throws.
namespace ToolUpdateRun {
QCoro::Task<QString> run(ToolUpdateFlow &flow);
} // namespace ToolUpdateRun
