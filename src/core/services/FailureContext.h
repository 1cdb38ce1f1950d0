// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "shell/FailureClassifier.h"
#include "update/ToolCheck.h"

#include <QString>
#include <optional>

class StorageService;

// What the action of a failed download depends on, read from the settings and the last tool
// check; the window's rows and `lumora` ask the same.
namespace FailureContext {
// `link`: the failed download's; empty when no link is at hand (then it counts as covered).
FailureClassifier::Context read(StorageService &storage, const std::optional<ToolCheck> &lastCheck,
                                const QString &link = {});
// "Try yt-dlp's nightly build": the channel the next tool update follows.
void chooseNightly(StorageService &storage);
} // namespace FailureContext
