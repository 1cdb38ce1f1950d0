// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "model/MetadataTypeError.h"

#include <QString>
#include <QtGlobal>
#include <limits>
#include <nlohmann/json.hpp>
#include <optional>

// Field readers and writers shared by VideoInfo, Format and Thumbnail. A reader returns
// none for an absent or null key and throws MetadataTypeError for any other JSON type than
// the field's; a writer turns an empty field into null, because every key is always written.
namespace MetadataJson {

inline void requireObject(const nlohmann::json &value)
{
    if (!value.is_object())
        throw MetadataTypeError(std::string("expected a JSON object, got ") + value.type_name());
}

inline const nlohmann::json *find(const nlohmann::json &object, const char *key)
{
    const auto it = object.find(key);
    if (it == object.end() || it->is_null())
        return nullptr;
    return &*it;
}

inline std::optional<QString> text(const nlohmann::json &object, const char *key)
{
    const nlohmann::json *value = find(object, key);
    if (!value)
        return std::nullopt;
    if (!value->is_string())
        throw MetadataTypeError::forKey(key, "a string");
    return QString::fromStdString(value->get_ref<const std::string &>());
}

// Signed and unsigned JSON integers both count; a number with a fraction does not.
inline std::optional<qint64> integer(const nlohmann::json &object, const char *key)
{
    const nlohmann::json *value = find(object, key);
    if (!value)
        return std::nullopt;
    if (!value->is_number_integer())
        throw MetadataTypeError::forKey(key, "an integer");
    if (value->is_number_unsigned()
        && value->get<quint64>() > quint64(std::numeric_limits<qint64>::max()))
        throw MetadataTypeError::forKey(key, "an integer within the 64-bit range");
    return value->get<qint64>();
}

// yt-dlp writes ratios such as 1.78 with a fraction; a whole number is not accepted.
inline std::optional<double> fraction(const nlohmann::json &object, const char *key)
{
    const nlohmann::json *value = find(object, key);
    if (!value)
        return std::nullopt;
    if (!value->is_number_float())
        throw MetadataTypeError::forKey(key, "a number with a fraction");
    return value->get<double>();
}

inline nlohmann::ordered_json nullable(const std::optional<QString> &value)
{
    return value ? nlohmann::ordered_json(value->toStdString()) : nlohmann::ordered_json();
}

template <class Number>
nlohmann::ordered_json nullable(const std::optional<Number> &value)
{
    return value ? nlohmann::ordered_json(*value) : nlohmann::ordered_json();
}

} // namespace MetadataJson
