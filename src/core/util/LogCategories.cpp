// SPDX-License-Identifier: GPL-3.0-or-later
#include "util/LogCategories.h"

// With QtInfoMsg as the default threshold, qCDebug lines in these categories stay off until a
// filter rule such as the one in enableDebug turns them on.
Q_LOGGING_CATEGORY(lcEngine, "lumora.engine", QtInfoMsg)
Q_LOGGING_CATEGORY(lcUpdate, "lumora.update", QtInfoMsg)
Q_LOGGING_CATEGORY(lcLibrary, "lumora.library", QtInfoMsg)
Q_LOGGING_CATEGORY(lcPlayer, "lumora.player", QtInfoMsg)
Q_LOGGING_CATEGORY(lcWindow, "lumora.window", QtInfoMsg)

void LogCategories::enableDebug()
{
    QLoggingCategory::setFilterRules(QStringLiteral("lumora.*.debug=true"));
}
