// SPDX-License-Identifier: GPL-3.0-or-later
#include "TestPaths.h"

QString TestPaths::sourceDir()
{
    // The folder comes from a macro fixed when this file is compiled.
    return QStringLiteral(LUMORA_TEST_SOURCE_DIR);
}

QString TestPaths::binaryDir()
{
    return QStringLiteral(LUMORA_TEST_BINARY_DIR);
}
