// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "shell/FailureKind.h"

#include <QString>

// What a failed download's row says: one sentence per kind, one name per action, in the
// language chosen.
namespace FailureTexts {
QString sentence(FailureKind kind);
// Empty for FailureAction::none.
QString actionLabel(FailureAction action);
} // namespace FailureTexts
