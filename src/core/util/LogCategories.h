// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QLoggingCategory>

// Debug lines, one category per area. They are quiet unless asked for:
// QT_LOGGING_RULES="lumora.*.debug=true" (one area: "lumora.engine.debug=true"), or lumora -v.
Q_DECLARE_LOGGING_CATEGORY(lcEngine)  // lumora.engine: downloads, the tools' commands and output
Q_DECLARE_LOGGING_CATEGORY(lcUpdate)  // lumora.update: tool checks, fetches and installs
Q_DECLARE_LOGGING_CATEGORY(lcLibrary) // lumora.library: records, folders, files on disk
Q_DECLARE_LOGGING_CATEGORY(lcPlayer)  // lumora.player: the players and the media controls
Q_DECLARE_LOGGING_CATEGORY(lcWindow)  // lumora.window: screens, navigation, the desktop

namespace LogCategories {
// Turns every area's debug lines on (lumora -v).
void enableDebug();
} // namespace LogCategories
