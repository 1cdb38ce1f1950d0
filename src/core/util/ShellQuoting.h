// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>

// Words for a command a person pastes into a POSIX shell (sh, bash, zsh).
namespace ShellQuoting {
// The word as it is when the shell leaves it so (letters, digits and "@%+=:,./_-"); else in
// single quotes, each single quote inside written as '\''.
QString quote(const QString &word);
} // namespace ShellQuoting
