// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>
#include <optional>

struct sqlite3;
struct sqlite3_stmt;

// One prepared statement. Binding indexes start at 1, column indexes at 0.
class SqliteStatement final
{
public:
    SqliteStatement(sqlite3 *db, const char *sql);
    ~SqliteStatement();
    Q_DISABLE_COPY_MOVE(SqliteStatement)

    SqliteStatement &bind(int index, qint64 value);
    SqliteStatement &bind(int index, double value);
    SqliteStatement &bind(int index, bool value);
    SqliteStatement &bind(int index, const QString &value);
    SqliteStatement &bind(int index, const std::optional<QString> &value);
    SqliteStatement &bind(int index, std::optional<bool> value);
    SqliteStatement &bindNull(int index);

    // Advances to the next row; false when done.
    bool step();
    // Runs a statement that returns no rows, and resets it (also when it fails), so that it
    // holds no lock afterwards.
    void run();
    // Back to the start, with no values bound.
    void reset();

    bool isNull(int column) const;
    qint64 integer(int column) const;
    double real(int column) const;
    bool boolean(int column) const { return integer(column) != 0; }
    QString text(int column) const; // NULL reads as the empty text
    std::optional<QString> optionalText(int column) const;
    std::optional<bool> optionalBoolean(int column) const;

private:
    [[noreturn]] void fail(int code) const;

    sqlite3 *m_db;
    sqlite3_stmt *m_statement = nullptr;
};
