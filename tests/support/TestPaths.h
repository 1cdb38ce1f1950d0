// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>

// Where the test sources and the build live. Kept out of the test programs' command lines so
// that another checkout of the same sources compiles them to the same objects (the compiler
// cache then serves every clone).
namespace TestPaths {
// The tests/ folder of the source tree.
QString sourceDir();
// The top of the build tree.
QString binaryDir();
} // namespace TestPaths
