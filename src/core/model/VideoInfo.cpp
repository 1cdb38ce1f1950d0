// SPDX-License-Identifier: GPL-3.0-or-later
#include "model/VideoInfo.h"

#include "model/MetadataJson.h"

#include <cmath>
#include <limits>

using namespace MetadataJson;

namespace {

// The bounds a duration is clamped to when its value would not fit in qint64.
constexpr qint64 maxSeconds = std::numeric_limits<qint64>::max();
constexpr qint64 minSeconds = std::numeric_limits<qint64>::min();

// Drops the fraction toward zero: 12.9 gives 12 and -3.7 gives -3. NaN and infinities give 0, and
// values at or past ±2^63 give the nearest bound.
qint64 truncateSeconds(double seconds)
{
    if (!std::isfinite(seconds))
        return 0;
    // 2^63 is exact as a double; casting anything at or beyond it would be undefined.
    constexpr double limit = 9223372036854775808.0;
    if (seconds >= limit)
        return maxSeconds;
    if (seconds <= -limit)
        return minSeconds;
    return static_cast<qint64>(seconds);
}

// yt-dlp writes the duration as an integer, a fraction or, from some extractors, as text.
// Whatever it is, its text form is read as a decimal number; anything else means 0.
qint64 readDuration(const nlohmann::json &object)
{
    const nlohmann::json *value = find(object, "duration");
    if (!value)
        return 0;
    // nlohmann stores a parsed non-negative integer as unsigned, so this comes first.
    // 18446744073709551615 is clamped to maxSeconds instead of becoming -1 through the signed
    // read.
    if (value->is_number_unsigned())
        return value->get<quint64>() > quint64(maxSeconds) ? maxSeconds : value->get<qint64>();
    // Signed integers, such as a parsed negative value, are taken as they are.
    if (value->is_number_integer())
        return value->get<qint64>();
    if (value->is_number_float())
        return truncateSeconds(value->get<double>());
    if (!value->is_string())
        return 0;
    // " 125 " gives 125. "125.9" fails as a whole number and gives 125 through the double. "2:05"
    // reads as neither and gives 0.
    const QString text = QString::fromStdString(value->get_ref<const std::string &>()).trimmed();
    bool ok = false;
    // Whole numbers first, so large ones keep every digit a double would lose.
    const qint64 whole = text.toLongLong(&ok);
    if (ok)
        return whole;
    const double seconds = text.toDouble(&ok);
    return ok ? truncateSeconds(seconds) : 0;
}

QList<QString> textList(const nlohmann::json &object, const char *key)
{
    QList<QString> result;
    const nlohmann::json *value = find(object, key);
    if (!value)
        return result;
    // A missing key gives an empty list. A value that is not an array, or any element that is not
    // a string, throws naming the key, so one bad element rejects the whole list.
    if (!value->is_array())
        throw MetadataTypeError::forKey(key, "a list of strings");
    result.reserve(qsizetype(value->size()));
    for (const nlohmann::json &element : *value) {
        if (!element.is_string())
            throw MetadataTypeError::forKey(key, "a list of strings");
        result.append(QString::fromStdString(element.get_ref<const std::string &>()));
    }
    return result;
}

template <class Entry>
QList<Entry> entryList(const nlohmann::json &object, const char *key)
{
    QList<Entry> result;
    const nlohmann::json *value = find(object, key);
    if (!value)
        return result;
    if (!value->is_array())
        throw MetadataTypeError::forKey(key, "a list of objects");
    result.reserve(qsizetype(value->size()));
    for (std::size_t index = 0; index < value->size(); ++index) {
        // Only a MetadataTypeError is rewrapped, with the list's key and the zero-based index in
        // front: a bad third thumbnail reports "thumbnails"[2]: and then the entry's own message.
        // Other exceptions pass through unchanged.
        try {
            result.append(Entry::fromJson((*value)[index]));
        } catch (const MetadataTypeError &error) {
            // Say which entry was wrong; the entry's own message names the inner key.
            throw MetadataTypeError(std::string("\"") + key + "\"[" + std::to_string(index)
                                    + "]: " + error.what());
        }
    }
    return result;
}

template <class Entry>
nlohmann::ordered_json entriesToJson(const QList<Entry> &entries)
{
    // An empty list is written as [], never null, so the list keys always hold arrays.
    nlohmann::ordered_json list = nlohmann::ordered_json::array();
    for (const Entry &entry : entries)
        list.push_back(entry.toJson());
    return list;
}

nlohmann::ordered_json textsToJson(const QList<QString> &texts)
{
    nlohmann::ordered_json list = nlohmann::ordered_json::array();
    // Each text goes out as the UTF-8 that toStdString produces.
    for (const QString &text : texts)
        list.push_back(text.toStdString());
    return list;
}

} // namespace

VideoInfo VideoInfo::fromJson(const nlohmann::json &object)
{
    // Keys are read in this order and the first with a wrong type throws, so later keys go
    // unchecked. targetFolderId stays empty because no key feeds it.
    requireObject(object);
    VideoInfo result;
    result.id = text(object, "id");
    result.title = text(object, "title");
    result.description = text(object, "description");
    result.duration = readDuration(object);
    result.timestamp = integer(object, "timestamp");
    result.creators = textList(object, "creators");
    result.channel = text(object, "channel");
    result.uploader = text(object, "uploader");
    result.uploaderId = text(object, "uploader_id");
    result.viewCount = integer(object, "view_count");
    result.likeCount = integer(object, "like_count");
    result.repostCount = integer(object, "repost_count");
    result.commentCount = integer(object, "comment_count");
    result.track = text(object, "track");
    result.artists = textList(object, "artists");
    result.channelId = text(object, "channel_id");
    result.uploaderUrl = text(object, "uploader_url");
    result.formats = entryList<Format>(object, "formats");
    result.thumbnails = entryList<Thumbnail>(object, "thumbnails");
    result.webpageUrl = text(object, "webpage_url");
    result.originalUrl = text(object, "original_url");
    result.displayId = text(object, "display_id");
    result.fulltitle = text(object, "fulltitle");
    result.durationString = text(object, "duration_string");
    result.uploadDate = text(object, "upload_date");
    result.artist = text(object, "artist");
    result.creator = text(object, "creator");
    result.formatId = text(object, "format_id");
    // The inherited StreamDetails fields come from the same top-level object and describe the
    // rendition chosen.
    result.readStreamDetails(object);
    result.thumbnail = text(object, "thumbnail");
    result.filename = text(object, "filename");
    result.ieKey = text(object, "ie_key");
    return result;
}

VideoInfo VideoInfo::fromJsonText(const QString &text)
{
    nlohmann::json object;
    try {
        // Parse errors become MetadataTypeError, so a caller catches one type for both bad JSON
        // and bad key types; the message keeps nlohmann's text.
        object = nlohmann::json::parse(text.toStdString());
    } catch (const nlohmann::json::parse_error &error) {
        throw MetadataTypeError(std::string("metadata is not valid JSON: ") + error.what());
    }
    return fromJson(object);
}

VideoInfo VideoInfo::essentialsFromJsonText(const QString &text)
{
    VideoInfo result;
    // A non-throwing parse. A result that is not an object, a discarded parse included, returns
    // the empty VideoInfo with duration 0.
    const nlohmann::json object = nlohmann::json::parse(text.toStdString(), nullptr, false);
    if (!object.is_object())
        return result;
    result.duration = readDuration(object);
    // A title of any other type is ignored here instead of refused as in fromJson.
    const nlohmann::json *title = find(object, "title");
    if (title && title->is_string())
        result.title = QString::fromStdString(title->get_ref<const std::string &>());
    return result;
}

nlohmann::ordered_json VideoInfo::toJson() const
{
    nlohmann::ordered_json object = nlohmann::ordered_json::object();
    object["id"] = nullable(id);
    object["title"] = nullable(title);
    object["description"] = nullable(description);
    // Written as a number even when 0, since duration has no empty state.
    object["duration"] = duration;
    object["timestamp"] = nullable(timestamp);
    object["creators"] = textsToJson(creators);
    object["channel"] = nullable(channel);
    object["uploader"] = nullable(uploader);
    object["uploader_id"] = nullable(uploaderId);
    object["view_count"] = nullable(viewCount);
    object["like_count"] = nullable(likeCount);
    object["repost_count"] = nullable(repostCount);
    object["comment_count"] = nullable(commentCount);
    object["track"] = nullable(track);
    object["artists"] = textsToJson(artists);
    object["channel_id"] = nullable(channelId);
    object["uploader_url"] = nullable(uploaderUrl);
    object["formats"] = entriesToJson(formats);
    object["thumbnails"] = entriesToJson(thumbnails);
    object["webpage_url"] = nullable(webpageUrl);
    object["original_url"] = nullable(originalUrl);
    object["display_id"] = nullable(displayId);
    object["fulltitle"] = nullable(fulltitle);
    object["duration_string"] = nullable(durationString);
    object["upload_date"] = nullable(uploadDate);
    object["artist"] = nullable(artist);
    object["creator"] = nullable(creator);
    object["format_id"] = nullable(formatId);
    // Placed after format_id so the chosen rendition's id and details sit together; targetFolderId
    // is never written.
    writeStreamDetails(object);
    object["thumbnail"] = nullable(thumbnail);
    object["filename"] = nullable(filename);
    object["ie_key"] = nullable(ieKey);
    return object;
}
