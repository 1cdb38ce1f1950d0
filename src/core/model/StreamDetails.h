// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>
#include <QtGlobal>
#include <nlohmann/json.hpp>
#include <optional>

// What yt-dlp says of one rendition of a media item: where it is, its container and protocol,
// its picture. Every entry of its "formats" list has these keys, and so has the info of a
// media item, for the rendition chosen.
struct StreamDetails
{
    std::optional<QString> url;
    std::optional<QString> ext;
    std::optional<qint64> width;
    std::optional<qint64> height;
    std::optional<QString> protocol;
    std::optional<QString> resolution;
    std::optional<QString> dynamicRange;
    std::optional<double> aspectRatio;

    // Throws MetadataTypeError when a key has the wrong type.
    void readStreamDetails(const nlohmann::json &object);
    // The keys in the order above, with null for an empty field.
    void writeStreamDetails(nlohmann::ordered_json &object) const;

    bool operator==(const StreamDetails &other) const = default;
};
