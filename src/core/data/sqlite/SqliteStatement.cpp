// SPDX-License-Identifier: GPL-3.0-or-later
#include "data/sqlite/SqliteStatement.h"

#include "data/sqlite/StoreError.h"

#include <sqlite3.h>

// The SQL is read up to its terminating NUL, because the length is -1, and any text after the
// first statement is ignored. If preparing fails the constructor throws, so the destructor never
// runs; SQLite leaves the statement pointer null in that case.
SqliteStatement::SqliteStatement(sqlite3 *db, const char *sql) : m_db(db)
{
    const int code = sqlite3_prepare_v2(db, sql, -1, &m_statement, nullptr);
    if (code != SQLITE_OK)
        fail(code);
}

SqliteStatement::~SqliteStatement()
{
    // sqlite3_finalize does nothing when given a null statement.
    sqlite3_finalize(m_statement);
}

void SqliteStatement::fail(int code) const
{
    // The message comes from the connection, so it describes that connection's most recent
    // failure. The SQLite result code travels with the StoreError so callers can tell, for
    // example, a busy database from a full disk.
    throw StoreError(std::string("Library database error: ") + sqlite3_errmsg(m_db), code);
}

SqliteStatement &SqliteStatement::bind(int index, qint64 value)
{
    sqlite3_bind_int64(m_statement, index, value);
    return *this;
}

SqliteStatement &SqliteStatement::bind(int index, double value)
{
    sqlite3_bind_double(m_statement, index, value);
    return *this;
}

SqliteStatement &SqliteStatement::bind(int index, bool value)
{
    sqlite3_bind_int(m_statement, index, value ? 1 : 0);
    return *this;
}

SqliteStatement &SqliteStatement::bind(int index, const QString &value)
{
    const QByteArray utf8 = value.toUtf8();
    // SQLITE_TRANSIENT makes SQLite copy the bytes now. That copy is needed because `utf8` is
    // destroyed when this function returns.
    sqlite3_bind_text(m_statement, index, utf8.constData(), int(utf8.size()), SQLITE_TRANSIENT);
    return *this;
}

SqliteStatement &SqliteStatement::bind(int index, const std::optional<QString> &value)
{
    // Both branches return this statement, so calls can still be chained.
    return value ? bind(index, *value) : bindNull(index);
}

SqliteStatement &SqliteStatement::bind(int index, std::optional<bool> value)
{
    return value ? bind(index, *value) : bindNull(index);
}

SqliteStatement &SqliteStatement::bindNull(int index)
{
    sqlite3_bind_null(m_statement, index);
    return *this;
}

bool SqliteStatement::step()
{
    const int code = sqlite3_step(m_statement);
    if (code == SQLITE_ROW)
        return true;
    if (code == SQLITE_DONE)
        return false;
    // Any result other than a row or the end, such as busy, constraint or I/O, throws. The
    // statement is not reset here, so a caller that steps through rows itself must reset it.
    fail(code);
}

void SqliteStatement::run()
{
    try {
        // Rows are drained until SQLITE_DONE. Reset in both the failure path and the success path
        // releases the statement's read or write lock. Bound values stay in place, so a cached
        // statement can be rebound and run again.
        while (step()) {
        }
    } catch (...) {
        sqlite3_reset(m_statement);
        throw;
    }
    sqlite3_reset(m_statement);
}

void SqliteStatement::reset()
{
    sqlite3_reset(m_statement);
    // Clearing the bindings sets every parameter to NULL, so a value from the previous use cannot
    // reach the next one.
    sqlite3_clear_bindings(m_statement);
}

bool SqliteStatement::isNull(int column) const
{
    return sqlite3_column_type(m_statement, column) == SQLITE_NULL;
}

qint64 SqliteStatement::integer(int column) const
{
    return sqlite3_column_int64(m_statement, column);
}

double SqliteStatement::real(int column) const
{
    return sqlite3_column_double(m_statement, column);
}

QString SqliteStatement::text(int column) const
{
    // The text pointer is null for a NULL column, which is why NULL reads as empty text. The byte
    // count is asked for after the text, so it counts the UTF-8 bytes.
    const auto *data = reinterpret_cast<const char *>(sqlite3_column_text(m_statement, column));
    if (!data)
        return {};
    return QString::fromUtf8(data, sqlite3_column_bytes(m_statement, column));
}

std::optional<QString> SqliteStatement::optionalText(int column) const
{
    // NULL is tested first because text() returns empty text for NULL, which would hide the
    // difference between NULL and an empty string.
    if (isNull(column))
        return std::nullopt;
    return text(column);
}

std::optional<bool> SqliteStatement::optionalBoolean(int column) const
{
    if (isNull(column))
        return std::nullopt;
    return boolean(column);
}
