// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "data/YdlFile.h"
#include "model/SettingDownloadMapper.h"

#include <QCoro/QCoroTask>
#include <QObject>
#include <QHash>
#include <QSet>
#include <QString>
#include <QStringList>
#include <memory>
#include <optional>

class DownloadManager;
class LibraryStore;
class ServiceRegistry;
class StorageService;

// The road from a link to a queued download, and the download options behind it. The
// explorer screen and the command line both use it, so they start downloads the same way;
// the downloads themselves belong to the DownloadManager.
class DownloadFlow final : public QObject
{
    Q_OBJECT
public:
    // Reads the last used options (or the defaults) and writes them back at once.
    explicit DownloadFlow(ServiceRegistry &registry, QObject *parent = nullptr);

    const SettingDownloadMapper &config() const { return m_config; }

    // Option setters: each but setYtUrl stores the options at once.
    void setYtUrl(const QString &text);
    void setVideoFormat(VideoFormat format);
    void setAudioFormat(AudioFormat format);
    void setVideoSize(VideoSize size);
    void setAudioBitrate(AudioBitrate bitrate);
    void setStartTime(const QString &text);
    void setEndTime(const QString &text);
    void setUseStartTime(bool flag);
    void setUseEndTime(bool flag);
    void saveSetting();
    // Tags for the downloads this flow starts, whatever the setting says (a command's --no-tags).
    void setEmbedTags(bool on) { m_embedTags = on; }
    // Subtitles for the downloads this flow starts from now on, instead of the settings'
    // choice (a command's own options); not stored.
    void setSubtitles(const SubtitleChoice &choice) { m_subtitles = choice; }
    // The SponsorBlock choice of the downloads this flow starts from now on, instead of the
    // setting (a command's own option); never stored as a setting.
    void setSponsorBlock(const SponsorBlockChoice &choice);

    static bool isDownloadableLink(const QString &link);
    // A playlist link holds "list" but no "index" (a video inside a playlist is one video).
    static bool isPlaylistLink(const QString &link);

    // A new record for the link with the current options; not stored yet.
    YdlFile newRecordFor(const QString &link) const;
    // Stores the record in the given folder (if any), All, Download, and Audio or Video.
    void onAddListDownloadItem(YdlFile &record, std::optional<qint64> folderId = std::nullopt);
    // Hands the stored record to the DownloadManager with the current options. The task
    // completes when the download has ended; nobody has to wait for it. `skipPresent`: a media
    // the library holds already (found by its metadata) is not downloaded (alreadyInLibrary).
    QCoro::Task<void> downloadRecord(YdlFile record, bool skipPresent = false);
    // newRecordFor, onAddListDownloadItem and downloadRecord in a row; the record id
    // through `id`. Invalid links start nothing (id 0). Unless `again`, a media found in the
    // library once its metadata is known is not downloaded.
    QCoro::Task<void> onDownloadVideo(QString link, qint64 *id = nullptr, bool again = false);

    // A finished record of the link's media whose file is still on disk and which is what the
    // current options ask for (LibraryCopies::fits), found by the cleaned link; read from the
    // library now.
    std::optional<YdlFile> presentCopy(const QString &link);
    // The current options with the settings as they are now: what a new download keeps.
    SettingDownloadMapper queuedOptions() const;

    struct BatchResult
    {
        QList<qint64> queued;  // new records, in the order of the links
        QList<qint64> present; // records that hold a link's media already, not downloaded again
        QStringList playlists; // playlist links: a playlist is no one media, nothing queued for them
        int repeated = 0;      // links that clean to a link given before them, left out
    };
    // Many links at once with the current options: a link that cleans to one given before it
    // is left out, a playlist link is not downloaded (isPlaylistLink: its entries are chosen
    // through PlaylistFlow), and those the library holds already as asked (LibraryCopies::fits)
    // are skipped; the others become records, stored in one transaction in the order given, and
    // are queued (three run at a time). A media found in the library once its metadata is
    // known is skipped too (alreadyInLibrary with inBatch). `again`: every link is downloaded,
    // whatever the library holds. Throws the store's error, nothing queued then.
    BatchResult queueBatch(const QStringList &links, bool again = false);

Q_SIGNALS:
    // An option other than the link changed (and was stored).
    void configChanged();
    // The link of a download this flow started could not be resolved; the record is gone.
    void downloadRejected(qint64 id, const QString &error);
    // A download was queued; screens showing another folder move to Download.
    void downloadQueued(qint64 id);
    // A download this flow started stopped at its metadata: record `presentId` holds the same
    // media. `link` is what was given; `inBatch` when it came with many.
    void alreadyInLibrary(qint64 presentId, const QString &link, bool inBatch);

private:
    void changeConfig(const SettingDownloadMapper &config);
    QList<qint64> foldersFor(const YdlFile &record, std::optional<qint64> folderId) const;

    LibraryStore &m_store;
    DownloadManager &m_downloads;
    std::shared_ptr<StorageService> m_settings; // none in tests without settings
    SettingDownloadMapper m_config;
    std::optional<bool> m_embedTags;
    std::optional<SubtitleChoice> m_subtitles;
    std::optional<SponsorBlockChoice> m_sponsorBlock;
    QSet<qint64> m_started;
    QHash<qint64, QString> m_links; // of downloads started with skipPresent
    QSet<qint64> m_batch;
};
