// SPDX-License-Identifier: GPL-3.0-or-later
#include "model/PlaylistPage.h"

#include "model/MetadataJson.h"
#include "util/LogCategories.h"

#include <QDebug>

namespace {
// Unlike MetadataJson::text, a value of the wrong type gives none here instead of throwing.
std::optional<QString> textOrNone(const nlohmann::json &object, const char *key)
{
    const auto it = object.find(key);
    if (it == object.end() || !it->is_string())
        return std::nullopt;
    return QString::fromStdString(it->get_ref<const std::string &>());
}

// The keys a playlist shows and downloads, each taken only when it has its documented type.
VideoInfo tolerantEntry(const nlohmann::json &object)
{
    // Fields not read below keep their default values.
    VideoInfo info;
    info.id = textOrNone(object, "id");
    info.title = textOrNone(object, "title");
    info.url = textOrNone(object, "url");
    info.webpageUrl = textOrNone(object, "webpage_url");
    info.thumbnail = textOrNone(object, "thumbnail");
    info.ieKey = textOrNone(object, "ie_key");
    // Non-string artists are dropped one by one; the strings in the same list are still kept.
    if (const auto artists = object.find("artists"); artists != object.end() && artists->is_array()) {
        for (const auto &artist : *artists)
            if (artist.is_string())
                info.artists.append(QString::fromStdString(artist.get<std::string>()));
    }
    if (const auto thumbnails = object.find("thumbnails"); thumbnails != object.end() && thumbnails->is_array()) {
        for (const auto &thumbnail : *thumbnails) {
            if (!thumbnail.is_object())
                continue;
            // Only the url of each thumbnail object is read; entries that are not objects are
            // skipped.
            Thumbnail picture;
            picture.url = textOrNone(thumbnail, "url");
            info.thumbnails.append(picture);
        }
    }
    return info;
}
} // namespace

bool PlaylistPage::mayHaveMore(int pageSize) const
{
    // A short page ends the list. With a known count, the pages so far are compared with it: start
    // 51, 50 entries and a count of 100 give 50 + 50 < 100, which is false. With no count, a full
    // page assumes more may follow.
    if (entries.size() < pageSize)
        return false;
    if (playlistCount)
        return start - 1 + entries.size() < *playlistCount;
    return true;
}

PlaylistPage PlaylistPage::fromInfoJson(const QByteArray &json, int start)
{
    // Because exceptions are turned off, bad JSON gives a discarded value instead of throwing, and
    // is reported as a PlaylistFormatError.
    const nlohmann::json root = nlohmann::json::parse(json.constBegin(), json.constEnd(), nullptr, false);
    if (root.is_discarded())
        throw PlaylistFormatError("the playlist info file is not JSON");
    if (!root.is_object())
        throw PlaylistFormatError("the playlist info file does not hold a JSON object");
    // The entries and the title are required; playlist_count is optional.
    const auto entries = root.find("entries");
    if (entries == root.end() || !entries->is_array())
        throw PlaylistFormatError("the playlist info file has no list of entries");
    const auto title = root.find("title");
    if (title == root.end() || !title->is_string())
        throw PlaylistFormatError("the playlist info file has no title");

    PlaylistPage page;
    page.title = QString::fromStdString(title->get_ref<const std::string &>());
    page.start = start;
    // A count of any other type is ignored, so mayHaveMore falls back to the full-page test.
    if (const auto count = root.find("playlist_count"); count != root.end() && count->is_number_integer())
        page.playlistCount = count->get<qint64>();
    page.entries.reserve(qsizetype(entries->size()));
    for (const nlohmann::json &entry : *entries) {
        // One entry that is not an object fails the whole page, whereas a key with the wrong type
        // only narrows that entry.
        if (!entry.is_object())
            throw PlaylistFormatError("an entry of the playlist is not a JSON object");
        try {
            // The strict reader is tried first, so well-formed entries keep every field
            // VideoInfo::fromJson reads.
            page.entries.append(VideoInfo::fromJson(entry));
        } catch (const MetadataTypeError &error) {
            // yt-dlp writes some keys with other types than it documents (a timestamp with
            // a fraction, for feeds): the entry is still a good one.
            qCDebug(lcEngine) << "Playlist entry read with its usable keys only:" << error.what();
            page.entries.append(tolerantEntry(entry));
        }
    }
    return page;
}
