// SPDX-License-Identifier: GPL-3.0-or-later
#include "data/YdlFile.h"

#include "data/SettingDownload.h"
#include "model/VideoInfo.h"
#include "util/LinkUtils.h"

#include <nlohmann/json.hpp>

namespace {
QString textAt(const nlohmann::json &object, const char *key)
{
    auto it = object.find(key);
    if (it == object.end() || !it->is_string())
        return {};
    return QString::fromStdString(it->get<std::string>());
}

// The artists yt-dlp writes into the file's tags (--embed-metadata): the first present of
// artist(s), creator(s), uploader and uploader_id, so the players show what the file says. The
// list form goes first where both are given: yt-dlp makes "artist" by joining "artists".
QStringList taggedArtists(const nlohmann::json &object)
{
    for (const char *key : {"artists", "artist", "creators", "creator", "uploader", "uploader_id"}) {
        auto value = object.find(key);
        if (value == object.end() || value->is_null())
            continue;
        QStringList names;
        const auto add = [&names](const nlohmann::json &name) {
            if (name.is_string() && !name.get<std::string>().empty())
                names.append(QString::fromStdString(name.get<std::string>()));
            else if (name.is_number())
                names.append(QString::fromStdString(name.dump()));
        };
        if (value->is_array())
            for (const auto &name : *value)
                add(name);
        else
            add(*value);
        return names;
    }
    return {};
}
} // namespace

MediaSummary MediaSummary::fromMetaData(const QString &metaData)
{
    // Lenient on purpose: a summary is for display, a broken JSON just shows nothing.
    const nlohmann::json object = nlohmann::json::parse(metaData.toStdString(), nullptr, false);
    MediaSummary summary;
    if (!object.is_object())
        return summary;
    summary.title = textAt(object, "title");
    summary.thumbnail = textAt(object, "thumbnail");
    summary.artists = taggedArtists(object);
    summary.extractor = textAt(object, "extractor_key").toLower();
    if (summary.extractor.isEmpty())
        summary.extractor = textAt(object, "extractor").toLower();
    // Some extractors give a number as the id.
    auto id = object.find("id");
    if (id != object.end() && id->is_number_integer())
        summary.mediaId = QString::number(id->get<qint64>());
    else
        summary.mediaId = textAt(object, "id");
    // The generic extractor makes its id from the link's last path segment, which pages of
    // different sites share ("index", "video"): its media is known by the page's link instead.
    if (summary.extractor == QLatin1String("generic")) {
        const QString page = textAt(object, "webpage_url");
        summary.mediaId = page.isEmpty() ? QString() : cleanedLink(page);
    }
    return summary;
}

YdlFile::YdlFile(QString format_, QString path_, double percentDownloaded_, qint64 status_, QString title_,
                 QString updatedAt_, QString url_, QString videoQuality_)
    : title(std::move(title_)), path(std::move(path_)), url(std::move(url_)), format(std::move(format_)),
      videoQuality(std::move(videoQuality_)), updatedAt(std::move(updatedAt_)),
      percentDownloaded(percentDownloaded_), status(status_)
{
}

void YdlFile::setMetaData(QString metaData)
{
    m_summary = MediaSummary::fromMetaData(metaData);
    m_metaData.set(std::move(metaData));
}

VideoInfo YdlFile::metadata() const
{
    return VideoInfo::fromJsonText(metaData());
}

std::optional<SettingDownloadMapper> YdlFile::downloadOptions() const
{
    if (m_downloadOptions.isEmpty())
        return std::nullopt;
    const std::optional<SettingDownload> stored = SettingDownload::fromJson(m_downloadOptions);
    if (!stored)
        return std::nullopt;
    return stored->toSettingMapper();
}

void YdlFile::setDownloadOptions(const SettingDownloadMapper &options)
{
    m_downloadOptions = SettingDownload::fromSettingMapper(options).toJson();
}

void YdlFile::addParentFolder(qint64 folderId)
{
    if (!m_parentFolders.get().contains(folderId))
        m_parentFolders.edit().append(folderId);
}

void YdlFile::removeParentFolder(qint64 folderId)
{
    if (m_parentFolders.get().contains(folderId))
        m_parentFolders.edit().removeAll(folderId);
}

YdlFile &YdlFile::copyWith(const Changes &changes)
{
    if (changes.commandDownload)
        commandDownload = *changes.commandDownload;
    if (changes.commandInfo)
        commandInfo = *changes.commandInfo;
    if (changes.commnadFormatAndCut)
        commnadFormatAndCut = *changes.commnadFormatAndCut;
    if (changes.duration)
        duration = *changes.duration;
    if (changes.error)
        error = *changes.error;
    if (changes.metaData)
        setMetaData(*changes.metaData);
    if (changes.path)
        path = *changes.path;
    if (changes.percentDownloaded)
        percentDownloaded = *changes.percentDownloaded;
    if (changes.status)
        status = *changes.status;
    if (changes.title)
        title = *changes.title;
    if (changes.workFolder)
        workFolder = *changes.workFolder;
    return *this;
}
