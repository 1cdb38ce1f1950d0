// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "model/StreamDetails.h"

#include <QString>
#include <nlohmann/json.hpp>
#include <optional>

// One entry of yt-dlp's "formats" list: a rendition, with its id and its description.
struct Format : StreamDetails
{
    std::optional<QString> formatId;
    std::optional<QString> format;

    // Throws MetadataTypeError when the argument is not an object or a key has the wrong type.
    static Format fromJson(const nlohmann::json &object);
    nlohmann::ordered_json toJson() const;

    bool operator==(const Format &other) const = default;
};
