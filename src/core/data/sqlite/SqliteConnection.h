// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "data/sqlite/SqliteStatement.h"

#include <QString>
#include <memory>
#include <string>
#include <unordered_map>

struct sqlite3;

// An open SQLite database file. Opening checks that the file really is a database, so a
// damaged file is reported at start-up instead of at the first query.
class SqliteConnection final
{
public:
    explicit SqliteConnection(const QString &path);
    ~SqliteConnection();
    Q_DISABLE_COPY_MOVE(SqliteConnection)

    void exec(const char *sql);
    SqliteStatement prepare(const char *sql) { return SqliteStatement(m_db, sql); }
    // The statement for this SQL, prepared on first use and kept for the connection's life,
    // ready to bind: for the statements a write repeats for every record (preparing one,
    // triggers and all, costs more than running it).
    SqliteStatement &cached(const char *sql);
    qint64 lastInsertId() const;
    int changes() const;
    const QString &path() const { return m_path; }

private:
    sqlite3 *m_db = nullptr;
    QString m_path;
    std::unordered_map<std::string, std::unique_ptr<SqliteStatement>> m_statements;
};

// A write transaction that rolls back unless committed.
class WriteTransaction final
{
public:
    explicit WriteTransaction(SqliteConnection &connection);
    ~WriteTransaction();
    Q_DISABLE_COPY_MOVE(WriteTransaction)
    void commit();

private:
    SqliteConnection &m_connection;
    bool m_done = false;
};

// A read transaction: several statements see one consistent state of the database.
class ReadTransaction final
{
public:
    explicit ReadTransaction(SqliteConnection &connection);
    ~ReadTransaction();
    Q_DISABLE_COPY_MOVE(ReadTransaction)

private:
    SqliteConnection &m_connection;
};
