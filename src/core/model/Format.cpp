// SPDX-License-Identifier: GPL-3.0-or-later
#include "model/Format.h"

#include "model/MetadataJson.h"

using namespace MetadataJson;

Format Format::fromJson(const nlohmann::json &object)
{
    // Missing or null keys become none, and a key of the wrong type throws MetadataTypeError. The
    // StreamDetails fields are read before format_id and format.
    requireObject(object);
    Format result;
    result.readStreamDetails(object);
    result.formatId = text(object, "format_id");
    result.format = text(object, "format");
    return result;
}

nlohmann::ordered_json Format::toJson() const
{
    // Every key is written, null when the field is empty. Because ordered_json keeps insertion
    // order, the StreamDetails keys come first, then format_id and format.
    nlohmann::ordered_json object = nlohmann::ordered_json::object();
    writeStreamDetails(object);
    object["format_id"] = nullable(formatId);
    object["format"] = nullable(format);
    return object;
}
