// SPDX-License-Identifier: GPL-3.0-or-later
#include "services/DownloadFlow.h"

#include "data/LibraryCopies.h"
#include "data/LibraryStore.h"
#include "data/StorageService.h"
#include "data/SubtitleSettings.h"
#include "data/TagSettings.h"
#include "registry/ServiceRegistry.h"
#include "services/DownloadManager.h"
#include "services/LastUsedOptions.h"
#include "services/SponsorBlockSettings.h"
#include "util/LinkUtils.h"
#include "util/LogCategories.h"
#include "util/TimeUtils.h"

#include <QDate>
#include <QDebug>
#include <QPointer>

namespace {
// True only when the text is the stored value of an AudioFormat; any other text, including a video
// format, sends the record to the Video folder in foldersFor.
bool isAudioFormat(const QString &format)
{
    return optionFromValue<AudioFormat>(format).has_value();
}
} // namespace

// The store and the download manager must already be registered, or get throws
// ServiceNotFoundError. The settings are optional. Each lambda below reacts only to downloads that
// this flow has marked.
DownloadFlow::DownloadFlow(ServiceRegistry &registry, QObject *parent)
    : QObject(parent), m_store(*registry.get<LibraryStore>()), m_downloads(*registry.get<DownloadManager>()),
      m_settings(registry.contains<StorageService>() ? registry.get<StorageService>() : nullptr),
      m_config(LastUsedOptions::load(m_store))
{
    // Only ids in m_started are reported, so rejections of downloads started elsewhere stay
    // silent.
    connect(&m_downloads, &DownloadManager::linkUnresolved, this, [this](qint64 id, const QString &error) {
        if (m_started.contains(id))
            Q_EMIT downloadRejected(id, error);
    });
    // Only downloads started with skipPresent have a link stored. take() hands the link over and
    // removes it, and remove() on m_batch returns whether the id was there, which becomes inBatch.
    connect(&m_downloads, &DownloadManager::alreadyInLibrary, this, [this](qint64 id, qint64 presentId) {
        if (m_links.contains(id))
            Q_EMIT alreadyInLibrary(presentId, m_links.take(id), m_batch.remove(id));
    });
    // Clearing both markers once a download ends keeps a later report for the same id from being
    // forwarded.
    connect(&m_downloads, &DownloadManager::ended, this, [this](qint64 id) {
        m_links.remove(id);
        m_batch.remove(id);
    });
    saveSetting();
}

void DownloadFlow::saveSetting()
{
    LastUsedOptions::save(m_store, m_config);
}

SettingDownloadMapper DownloadFlow::queuedOptions() const
{
    SettingDownloadMapper options = m_config;
    // An explicit setEmbedTags wins. Without settings, tags are on. Otherwise TagSettings decides.
    // For example, setEmbedTags(false) gives false whatever the setting says.
    options.embedTags = m_embedTags.value_or(!m_settings || TagSettings(*m_settings).embedTags());
    if (m_subtitles)
        options.subtitles = *m_subtitles;
    else if (m_settings)
        options.subtitles = SubtitleSettings::load(*m_settings);
    if (m_sponsorBlock)
        options.sponsorBlockChoice = *m_sponsorBlock;
    else if (m_settings)
        options.sponsorBlockChoice = SponsorBlockSettings(*m_settings).choice();
    // Derived from the choice after the override, so the flag always matches the choice actually
    // kept.
    options.sponsorBlock = options.sponsorBlockChoice.isActive();
    return options;
}

// Stores before emitting, so a listener that reads the store already finds the new options.
void DownloadFlow::changeConfig(const SettingDownloadMapper &config)
{
    m_config = config;
    saveSetting();
    Q_EMIT configChanged();
}

void DownloadFlow::setSponsorBlock(const SponsorBlockChoice &choice)
{
    m_sponsorBlock = choice;
}

void DownloadFlow::setYtUrl(const QString &text)
{
    // Neither stored nor announced. The link is kept in memory only until another setter stores
    // the whole config.
    m_config = m_config.set({.ytUrl = text});
}

void DownloadFlow::setVideoFormat(VideoFormat format)
{
    // Each set returns a new mapper. Choosing a video format also turns video on and audio off;
    // setAudioFormat does the reverse.
    changeConfig(m_config.set({.vFormat = format}).set({.dlVideo = true}).set({.dlAudio = false}));
}

void DownloadFlow::setAudioFormat(AudioFormat format)
{
    changeConfig(m_config.set({.aFormat = format}).set({.dlAudio = true}).set({.dlVideo = false}));
}

void DownloadFlow::setVideoSize(VideoSize size)
{
    changeConfig(m_config.set({.vSize = size}));
}

void DownloadFlow::setAudioBitrate(AudioBitrate bitrate)
{
    changeConfig(m_config.set({.aBitrate = bitrate}));
}

void DownloadFlow::setStartTime(const QString &text)
{
    changeConfig(m_config.set({.startTime = text}));
}

void DownloadFlow::setEndTime(const QString &text)
{
    changeConfig(m_config.set({.endTime = text}));
}

void DownloadFlow::setUseStartTime(bool flag)
{
    changeConfig(m_config.set({.useStartTime = flag}));
}

void DownloadFlow::setUseEndTime(bool flag)
{
    changeConfig(m_config.set({.useEndTime = flag}));
}

bool DownloadFlow::isDownloadableLink(const QString &link)
{
    return validateUrl(link);
}

bool DownloadFlow::isPlaylistLink(const QString &link)
{
    // A plain substring test. "…watch?v=x&list=y" is a playlist, but "…&list=y&index=3" is one
    // video.
    return link.contains(QLatin1String("list")) && !link.contains(QLatin1String("index"));
}

YdlFile DownloadFlow::newRecordFor(const QString &link) const
{
    QString format;
    // The video format if one is set, else the audio format, else an empty text.
    if (m_config.vFormat)
        format = optionValue(*m_config.vFormat);
    else if (m_config.aFormat)
        format = optionValue(*m_config.aFormat);
    // A new record starts in the fetching status with today's date and the chosen video size.
    return YdlFile(format, QString(), 0, valueOf(DownloadStatus::fetching), QString(), dateText(QDate::currentDate()),
                   link, optionValue(m_config.vSize));
}

QList<qint64> DownloadFlow::foldersFor(const YdlFile &record, std::optional<qint64> folderId) const
{
    QList<qint64> folders;
    if (folderId)
        folders.append(*folderId);
    // The given folder comes first, then All, Download, and Audio or Video.
    folders << RootFolderId::all << RootFolderId::download
            << (isAudioFormat(record.format) ? RootFolderId::audio : RootFolderId::video);
    return folders;
}

void DownloadFlow::onAddListDownloadItem(YdlFile &record, std::optional<qint64> folderId)
{
    m_store.addFile(record, foldersFor(record, folderId));
}

std::optional<YdlFile> DownloadFlow::presentCopy(const QString &link)
{
    return LibraryCopies::ofLink(m_store, link, queuedOptions());
}

DownloadFlow::BatchResult DownloadFlow::queueBatch(const QStringList &links, bool again)
{
    BatchResult result;
    QList<YdlFile> records;
    const SettingDownloadMapper options = queuedOptions();
    QSet<QString> given;
    for (const QString &link : links) {
        if (!isDownloadableLink(link))
            continue;
        // One download per media, however its link was written (http or https, "www.", a
        // fragment, tracking parameters, a trailing "/").
        const QString cleaned = cleanedLink(link);
        // The repeat check comes before the playlist check, so a playlist link given twice counts
        // once in playlists and once in repeated. Invalid links are dropped without being counted
        // at all.
        if (given.contains(cleaned)) {
            ++result.repeated;
            continue;
        }
        given.insert(cleaned);
        if (isPlaylistLink(link)) {
            result.playlists.append(link);
            continue;
        }
        // With again set, the library is never consulted.
        if (const std::optional<YdlFile> copy = again ? std::nullopt : LibraryCopies::ofLink(m_store, link, options)) {
            result.present.append(copy->id);
            continue;
        }
        YdlFile record = newRecordFor(link);
        // Stored with the record in the same transaction, so starting it writes nothing more.
        record.setDownloadOptions(options);
        records.append(std::move(record));
    }
    // When nothing new is left, nothing is stored and downloadQueued is not emitted.
    if (records.isEmpty())
        return result;
    // The first record's folders are used for all of them. They share the same options, so each
    // has the same format and lands in the same Audio or Video folder.
    m_store.addFiles(records, foldersFor(records.constFirst(), std::nullopt));
    for (const YdlFile &record : std::as_const(records)) {
        m_started.insert(record.id);
        // With again set, no link is kept, so alreadyInLibrary never fires for these records.
        if (!again) {
            m_links.insert(record.id, record.url);
            m_batch.insert(record.id);
        }
        m_downloads.start(record, options, !again);
        result.queued.append(record.id);
    }
    // Emitted once per batch, with the first new id.
    Q_EMIT downloadQueued(result.queued.constFirst());
    return result;
}

QCoro::Task<void> DownloadFlow::downloadRecord(YdlFile record, bool skipPresent)
{
    qCDebug(lcEngine) << "Starting the download";
    DownloadManager *downloads = &m_downloads;
    const qint64 id = record.id;
    m_started.insert(id);
    // Only a skipPresent download keeps its link, which is what lets alreadyInLibrary be forwarded
    // for it.
    if (skipPresent)
        m_links.insert(id, record.url);
    downloads->start(record, queuedOptions(), skipPresent);
    Q_EMIT downloadQueued(id);
    auto ended = downloads->waitForEnd(id);
    co_await ended;
}

QCoro::Task<void> DownloadFlow::onDownloadVideo(QString link, qint64 *id, bool again)
{
    // Cleared first, so a caller sees 0 when the link is invalid and nothing was stored.
    if (id)
        *id = 0;
    qCDebug(lcEngine).noquote() << QStringLiteral("handle download video: ") + link;
    if (!isDownloadableLink(link))
        co_return;
    YdlFile record = newRecordFor(link);
    onAddListDownloadItem(record, std::nullopt);
    if (id)
        *id = record.id;
    // skipPresent is the opposite of again. The record is already stored at this point, so the
    // download manager receives it with an id.
    auto queued = downloadRecord(record, !again);
    co_await queued;
}
