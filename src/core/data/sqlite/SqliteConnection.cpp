// SPDX-License-Identifier: GPL-3.0-or-later
#include "data/sqlite/SqliteConnection.h"

#include "data/sqlite/StoreError.h"

#include <QDebug>
#include <sqlite3.h>

SqliteConnection::SqliteConnection(const QString &path) : m_path(path)
{
    // NOMUTEX switches off SQLite's own locking for this connection, so it must not be used from
    // two threads at once.
    const int code = sqlite3_open_v2(path.toUtf8().constData(), &m_db,
                                     SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_NOMUTEX, nullptr);
    if (code != SQLITE_OK) {
        // A failed open may still return a handle that holds the error text; without one, only the
        // code's generic text is available.
        const std::string message = m_db ? sqlite3_errmsg(m_db) : sqlite3_errstr(code);
        sqlite3_close(m_db);
        throw StoreError("Cannot open the library database " + path.toStdString() + ": " + message, code);
    }
    try {
        // Waits up to 5000 ms for another connection's lock before a statement reports that the
        // database is busy.
        sqlite3_busy_timeout(m_db, 5000);
        // Reading the schema is the first access to the file: a file that is not a
        // database fails here.
        exec("SELECT count(*) FROM sqlite_master");
    } catch (const StoreError &error) {
        sqlite3_close(m_db);
        throw StoreError("Cannot open the library database " + path.toStdString() + ": " + error.what(),
                         error.code());
    }
}

SqliteConnection::~SqliteConnection()
{
    // A statement left unfinalized would keep the database open.
    m_statements.clear();
    sqlite3_close(m_db);
}

SqliteStatement &SqliteConnection::cached(const char *sql)
{
    std::unique_ptr<SqliteStatement> &statement = m_statements[sql];
    if (!statement) {
        try {
            statement = std::make_unique<SqliteStatement>(m_db, sql);
        } catch (...) {
            // Drops the empty slot that operator[] inserted, so no null entry stays in the cache.
            m_statements.erase(sql);
            throw;
        }
    }
    statement->reset();
    return *statement;
}

void SqliteConnection::exec(const char *sql)
{
    char *message = nullptr;
    const int code = sqlite3_exec(m_db, sql, nullptr, nullptr, &message);
    if (code != SQLITE_OK) {
        // SQLite allocates the message and it must be freed with sqlite3_free; a null message
        // falls back to the code's generic text.
        const std::string text = message ? message : sqlite3_errstr(code);
        sqlite3_free(message);
        throw StoreError("Library database error: " + text, code);
    }
}

qint64 SqliteConnection::lastInsertId() const
{
    return sqlite3_last_insert_rowid(m_db);
}

int SqliteConnection::changes() const
{
    return sqlite3_changes(m_db);
}

WriteTransaction::WriteTransaction(SqliteConnection &connection) : m_connection(connection)
{
    // IMMEDIATE takes the write lock at once, so a competing writer waits here under the busy
    // timeout instead of failing partway through.
    m_connection.exec("BEGIN IMMEDIATE");
}

WriteTransaction::~WriteTransaction()
{
    // Without a successful commit(), for example during exception unwinding, the changes roll
    // back; a failure is only logged because a destructor must not throw.
    if (!m_done) {
        try {
            m_connection.exec("ROLLBACK");
        } catch (const StoreError &error) {
            qWarning() << "Rollback failed:" << error.what();
        }
    }
}

void WriteTransaction::commit()
{
    m_connection.exec("COMMIT");
    m_done = true;
}

ReadTransaction::ReadTransaction(SqliteConnection &connection) : m_connection(connection)
{
    m_connection.exec("BEGIN DEFERRED");
}

ReadTransaction::~ReadTransaction()
{
    try {
        // Ending a read with COMMIT changes nothing.
        m_connection.exec("COMMIT");
    } catch (const StoreError &error) {
        qWarning() << "Ending a read failed:" << error.what();
    }
}
