// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>
#include <QtGlobal>
#include <nlohmann/json.hpp>
#include <optional>

// One entry of yt-dlp's "thumbnails" list.
struct Thumbnail
{
    std::optional<QString> url;
    std::optional<qint64> width;
    std::optional<qint64> height;
    std::optional<QString> id;
    std::optional<QString> resolution;

    // Throws MetadataTypeError when the argument is not an object or a key has the wrong type.
    static Thumbnail fromJson(const nlohmann::json &object);
    nlohmann::ordered_json toJson() const;

    bool operator==(const Thumbnail &other) const = default;
};
