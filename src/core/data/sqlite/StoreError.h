// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <stdexcept>

// A failure of the library database: it cannot be opened, a statement failed, the disk
// is full. The message names the database file where that helps the user.
class StoreError : public std::runtime_error
{
public:
    explicit StoreError(const std::string &message, int code = 0) : std::runtime_error(message), m_code(code) {}
    int code() const { return m_code; }

private:
    int m_code;
};
