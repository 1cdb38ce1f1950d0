// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <stdexcept>
#include <string>
#include <string_view>

// yt-dlp's metadata does not have the shape the records need: the text is not JSON, the
// value is not an object, or a key holds a value of another JSON type than its field.
class MetadataTypeError : public std::runtime_error
{
public:
    using std::runtime_error::runtime_error;

    static MetadataTypeError forKey(std::string_view key, std::string_view expected)
    {
        return MetadataTypeError(std::string("\"").append(key).append("\": expected ").append(expected));
    }
};
