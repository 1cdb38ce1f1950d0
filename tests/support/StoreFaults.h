// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "data/LibraryStore.h"
#include "data/sqlite/SqliteConnection.h"

#include <string>

// Makes a library fail as a full disk or a damaged file would, through a connection of the
// test's own, so that the code under test meets the store's real errors.
class StoreFaults final
{
public:
    explicit StoreFaults(LibraryStore &store) : m_db(store.databasePath()) {}
    Q_DISABLE_COPY_MOVE(StoreFaults)

    // Writes of `event` ("UPDATE", "INSERT" or "DELETE") to `table` fail with "disk full",
    // those matching the SQL condition `when` (on OLD and NEW) only.
    void refuseWrites(const std::string &event, const std::string &table, const std::string &when = "1")
    {
        const std::string name = "store_fault_" + std::to_string(++m_triggers);
        m_db.exec(("CREATE TRIGGER " + name + " BEFORE " + event + " ON " + table + " WHEN " + when +
                   " BEGIN SELECT RAISE(ABORT, 'disk full'); END")
                      .c_str());
    }
    // Every read of the file records fails until `restoreFiles`.
    void hideFiles() { m_db.exec("ALTER TABLE YdlFile RENAME TO YdlFile_hidden"); }
    void restoreFiles() { m_db.exec("ALTER TABLE YdlFile_hidden RENAME TO YdlFile"); }

private:
    SqliteConnection m_db;
    int m_triggers = 0;
};
