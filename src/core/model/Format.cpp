// SPDX-License-Identifier: GPL-3.0-or-later
#include "model/Format.h"

#include "model/MetadataJson.h"

using namespace MetadataJson;

Format Format::fromJson(const nlohmann::json &object)
{
    requireObject(object);
    Format result;
    result.url = text(object, "url");
    result.ext = text(object, "ext");
    result.width = integer(object, "width");
    result.height = integer(object, "height");
    result.protocol = text(object, "protocol");
    result.resolution = text(object, "resolution");
    result.dynamicRange = text(object, "dynamic_range");
    result.aspectRatio = fraction(object, "aspect_ratio");
    result.formatId = text(object, "format_id");
    result.format = text(object, "format");
    return result;
}

nlohmann::ordered_json Format::toJson() const
{
    nlohmann::ordered_json object = nlohmann::ordered_json::object();
    object["url"] = nullable(url);
    object["ext"] = nullable(ext);
    object["width"] = nullable(width);
    object["height"] = nullable(height);
    object["protocol"] = nullable(protocol);
    object["resolution"] = nullable(resolution);
    object["dynamic_range"] = nullable(dynamicRange);
    object["aspect_ratio"] = nullable(aspectRatio);
    object["format_id"] = nullable(formatId);
    object["format"] = nullable(format);
    return object;
}
