// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

class SqliteConnection;

// Numbered schema migrations of the library database; PRAGMA user_version holds the number
// of the last one applied.
namespace LibrarySchema {
int currentVersion();
// Brings the database up to the current version, one migration per transaction. Refuses a
// database written by a newer program instead of touching it.
void migrate(SqliteConnection &connection);
} // namespace LibrarySchema
