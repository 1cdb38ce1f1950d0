// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "shell/FailureKind.h"

#include <QString>

// What `lumora` says of a failed download: the sentence of its kind and the command that
// fixes it (the window offers the same as a button on the row).
namespace FailureAdvice {
QString sentence(FailureKind kind);
// Empty when no command helps (a removed video, say). `again` is the command that tries the
// download again ("lumora resume 12", or "lumora download LINK" when no record was kept).
QString fixCommand(FailureKind kind, FailureAction action, const QString &again);
} // namespace FailureAdvice
