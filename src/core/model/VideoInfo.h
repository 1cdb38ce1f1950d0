// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "model/Format.h"
#include "model/StreamDetails.h"
#include "model/Thumbnail.h"

#include <QList>
#include <QString>
#include <QtGlobal>
#include <nlohmann/json.hpp>
#include <optional>

// The typed view of the JSON object yt-dlp writes for one media item: the info file of a
// download or one entry of a playlist. Made afresh from the JSON text whenever it is needed.
struct VideoInfo : StreamDetails
{
    std::optional<QString> id;
    std::optional<QString> title;
    std::optional<QString> description;
    // Whole seconds; 0 when yt-dlp gave nothing that reads as a number.
    qint64 duration = 0;
    std::optional<qint64> timestamp;
    QList<QString> creators;
    std::optional<QString> channel;
    std::optional<QString> uploader;
    std::optional<QString> uploaderId;
    std::optional<qint64> viewCount;
    std::optional<qint64> likeCount;
    std::optional<qint64> repostCount;
    std::optional<qint64> commentCount;
    std::optional<QString> track;
    QList<QString> artists;
    std::optional<QString> channelId;
    std::optional<QString> uploaderUrl;
    QList<Format> formats;
    QList<Thumbnail> thumbnails;
    std::optional<QString> webpageUrl;
    std::optional<QString> originalUrl;
    std::optional<QString> displayId;
    std::optional<QString> fulltitle;
    std::optional<QString> durationString;
    std::optional<QString> uploadDate;
    std::optional<QString> artist;
    std::optional<QString> creator;
    // The rendition chosen: its id here, its details in StreamDetails.
    std::optional<QString> formatId;
    std::optional<QString> thumbnail;
    std::optional<QString> filename;
    // The extractor that knows an entry of a playlist listed without resolving it (yt-dlp's
    // "ie_key", e.g. "Youtube"); with `id` it says who the entry is.
    std::optional<QString> ieKey;

    // Set by the playlist flow to the folder the entry's download goes to; never in JSON.
    std::optional<qint64> targetFolderId;

    // Throws MetadataTypeError when the argument is not an object or a key has the wrong
    // type; unknown keys are ignored.
    static VideoInfo fromJson(const nlohmann::json &object);
    // As fromJson, for the JSON text kept in a download record; text that is not JSON also
    // throws MetadataTypeError.
    static VideoInfo fromJsonText(const QString &text);
    // Only the duration and the title, whatever the types of the other keys: what a download
    // needs from any info file yt-dlp writes (it writes "timestamp" as a fraction for some
    // sites, which the strict conversion refuses). Text that is not a JSON object gives none.
    static VideoInfo essentialsFromJsonText(const QString &text);
    // Every key, in one fixed order, with null for an empty field.
    nlohmann::ordered_json toJson() const;

    bool operator==(const VideoInfo &other) const = default;
};
