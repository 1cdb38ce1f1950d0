// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>
#include <QtGlobal>
#include <nlohmann/json.hpp>
#include <optional>

// One entry of yt-dlp's "formats" list.
struct Format
{
    std::optional<QString> url;
    std::optional<QString> ext;
    std::optional<qint64> width;
    std::optional<qint64> height;
    std::optional<QString> protocol;
    std::optional<QString> resolution;
    std::optional<QString> dynamicRange;
    std::optional<double> aspectRatio;
    std::optional<QString> formatId;
    std::optional<QString> format;

    // Throws MetadataTypeError when the argument is not an object or a key has the wrong type.
    static Format fromJson(const nlohmann::json &object);
    nlohmann::ordered_json toJson() const;

    bool operator==(const Format &other) const = default;
};
