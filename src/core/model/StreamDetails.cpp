// SPDX-License-Identifier: GPL-3.0-or-later
#include "model/StreamDetails.h"

#include "model/MetadataJson.h"

using namespace MetadataJson;

void StreamDetails::readStreamDetails(const nlohmann::json &object)
{
    // Every field is assigned from its key, so nothing held before survives; VideoInfo::fromJson
    // runs this on the whole info object.
    url = text(object, "url");
    ext = text(object, "ext");
    width = integer(object, "width");
    height = integer(object, "height");
    protocol = text(object, "protocol");
    resolution = text(object, "resolution");
    dynamicRange = text(object, "dynamic_range");
    aspectRatio = fraction(object, "aspect_ratio");
}

void StreamDetails::writeStreamDetails(nlohmann::ordered_json &object) const
{
    // VideoInfo::toJson calls this after "format_id", and ordered_json keeps insertion order, so
    // these keys sit between it and "thumbnail".
    object["url"] = nullable(url);
    object["ext"] = nullable(ext);
    object["width"] = nullable(width);
    object["height"] = nullable(height);
    object["protocol"] = nullable(protocol);
    object["resolution"] = nullable(resolution);
    object["dynamic_range"] = nullable(dynamicRange);
    object["aspect_ratio"] = nullable(aspectRatio);
}
