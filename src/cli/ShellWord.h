// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>

// A word as a POSIX shell reads it back whole, for commands `lumora` suggests: a link holds
// "&", "?" and the like, which a shell would take for its own.
namespace ShellWord {
// `text` itself when it holds only characters no shell treats specially; else in single
// quotes, each single quote written as '\''.
QString quoted(const QString &text);
} // namespace ShellWord
