// SPDX-License-Identifier: GPL-3.0-or-later
#include "model/Thumbnail.h"

#include "model/MetadataJson.h"

using namespace MetadataJson;

Thumbnail Thumbnail::fromJson(const nlohmann::json &object)
{
    // Checked first, so an array or a string throws before any key is looked at.
    requireObject(object);
    Thumbnail result;
    result.url = text(object, "url");
    result.width = integer(object, "width");
    result.height = integer(object, "height");
    result.id = text(object, "id");
    result.resolution = text(object, "resolution");
    return result;
}

nlohmann::ordered_json Thumbnail::toJson() const
{
    // Every key is written, empty ones as null, in one fixed order, whatever keys the source
    // object had.
    nlohmann::ordered_json object = nlohmann::ordered_json::object();
    object["url"] = nullable(url);
    object["width"] = nullable(width);
    object["height"] = nullable(height);
    object["id"] = nullable(id);
    object["resolution"] = nullable(resolution);
    return object;
}
