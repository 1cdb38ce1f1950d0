// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "data/LazyField.h"
#include "model/DownloadStatus.h"
#include "model/SettingDownloadMapper.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <optional>

class VideoInfo;

// The few metadata fields a list row shows, and the media's identity, kept beside the
// metadata JSON so that lists and the look for a copy in the library never read the JSON.
struct MediaSummary
{
    QString title;
    QString thumbnail;
    QStringList artists;
    // Who yt-dlp says the media is: its extractor (yt-dlp's "extractor_key", else
    // "extractor", in lower case) and the id that extractor gives it (for the generic
    // extractor, whose ids are weak, the page's cleaned link); empty when unknown.
    QString extractor;
    QString mediaId;

    static MediaSummary fromMetaData(const QString &metaData);
    bool operator==(const MediaSummary &) const = default;
};

// One media item of the library: a download in progress, a finished or a failed one.
class YdlFile
{
public:
    // Fields `copyWith` may change; members in the order of its named arguments.
    struct Changes
    {
        std::optional<QString> commandDownload;
        std::optional<QString> commandInfo;
        std::optional<QString> commnadFormatAndCut;
        std::optional<qint64> duration;
        std::optional<QString> error;
        std::optional<QString> metaData;
        std::optional<QString> path;
        std::optional<double> percentDownloaded;
        std::optional<qint64> status;
        std::optional<QString> title;
        std::optional<QString> workFolder;
    };

    YdlFile() = default;
    YdlFile(QString format, QString path, double percentDownloaded, qint64 status, QString title,
            QString updatedAt, QString url, QString videoQuality);

    qint64 id = 0; // 0 until the store assigns one
    QString title; // the finished file's name without extension; shownTitle() is what people see
    qint64 duration = 0; // seconds of the downloaded part
    QString path;        // the finished file; empty until the download succeeds
    QString url;
    QString format;       // a VideoFormat or AudioFormat value; decides video or audio
    QString videoQuality; // a VideoSize value
    QString updatedAt;    // creation date, day-month-year
    double percentDownloaded = 0;
    qint64 status = 0; // a DownloadStatus value
    QString error;
    QString commandInfo;
    QString commandDownload;
    QString commnadFormatAndCut;
    // The download's own work folder (absolute), made on its first run; empty before.
    QString workFolder;

    // The options this download was started with; none for records of earlier versions.
    std::optional<SettingDownloadMapper> downloadOptions() const;
    void setDownloadOptions(const SettingDownloadMapper &options);
    // The stored form of the options (JSON, empty when none).
    const QString &downloadOptionsText() const { return m_downloadOptions; }
    void setDownloadOptionsText(QString text) { m_downloadOptions = std::move(text); }

    // yt-dlp's metadata JSON; "{}" until known. Loaded lazily for records read in lists.
    const QString &metaData() const { return m_metaData.get(); }
    void setMetaData(QString metaData);
    // Title, thumbnail and artists of the metadata, available without loading it.
    const MediaSummary &summary() const { return m_summary; }
    // The title people see and search, everywhere: the media's own, else the stored one
    // (the finished file's name, for records whose metadata has no title); empty before
    // either is known. LibraryStore's search reads the same.
    QString shownTitle() const { return m_summary.title.isEmpty() ? title : m_summary.title; }
    // The metadata as a typed record; throws when the JSON is not a valid info object.
    VideoInfo metadata() const;

    DownloadStatus downloadStatus() const { return downloadStatusFromValue(status); }

    // Ids of the folders listing this file, in the order they were added.
    const QList<qint64> &parentFolders() const { return m_parentFolders.get(); }
    void addParentFolder(qint64 folderId);
    void removeParentFolder(qint64 folderId);

    // Sets the given fields on this very record and returns it.
    YdlFile &copyWith(const Changes &changes);

    // Store plumbing.
    LazyField<QString> &metaDataField() { return m_metaData; }
    LazyField<QList<qint64>> &parentFoldersField() { return m_parentFolders; }
    void setStoredSummary(MediaSummary summary) { m_summary = std::move(summary); }

private:
    LazyField<QString> m_metaData{QStringLiteral("{}")};
    MediaSummary m_summary;
    LazyField<QList<qint64>> m_parentFolders{QList<qint64>{}};
    QString m_downloadOptions;
};
