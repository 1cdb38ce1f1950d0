// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <stdexcept>

// libmpv could not be created or started.
class MpvError : public std::runtime_error
{
public:
    using std::runtime_error::runtime_error;
};
