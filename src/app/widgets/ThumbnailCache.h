// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QCache>
#include <QElapsedTimer>
#include <QHash>
#include <QList>
#include <QObject>
#include <QPixmap>
#include <QSet>
#include <QSize>
#include <QString>
#include <QThreadPool>
#include <chrono>
#include <memory>
#include <optional>

class HttpClient;

// Thumbnails of the rows, asked for while rows are painted. A picture at hand in memory is
// handed out at once; otherwise it is read from the disk cache or fetched through the
// program's HttpClient, decoded and scaled on worker threads, and `ready` says when to paint
// again. Memory holds a bounded number of scaled pictures; the disk cache (under
// XDG_CACHE_HOME) keeps small copies between runs. Only http and https addresses are fetched;
// an address that fails (an error status, no answer in time, too large, not a picture) is
// not asked again this run and the row paints its empty box. Nothing blocks the caller.
class ThumbnailCache final : public QObject
{
    Q_OBJECT
public:
    enum class State { unknown, loading, ready, failed };

    static QString defaultDiskFolder();

    ThumbnailCache(HttpClient &http, QString diskFolder, QObject *parent = nullptr);
    // Waits for the worker threads' current pictures (short).
    ~ThumbnailCache() override;
    Q_DISABLE_COPY_MOVE(ThumbnailCache)

    // The picture for `url`, exactly `pixels` in size (cropped to fill it), or a null pixmap
    // while it is not at hand; then it is loaded unless it failed before.
    QPixmap thumbnail(const QString &url, const QSize &pixels);
    // The picture's copy on disk, for those that show a file (the desktop's media controls),
    // or empty while there is none; then it is loaded as for thumbnail().
    QString storedCopy(const QString &url);
    State state(const QString &url) const;

    void setMemoryLimit(qint64 bytes);
    void setMaxDownloads(int count) { m_maxDownloads = qMax(1, count); }
    void setDownloadTimeout(std::chrono::milliseconds timeout) { m_timeout = timeout; }
    void setMaxDownloadBytes(qint64 bytes) { m_maxBytes = bytes; }
    // A wanted picture not asked for again within this time is not fetched any more (its
    // row was scrolled away).
    void setWantedFor(std::chrono::milliseconds time) { m_wantedFor = time; }
    int downloadsRunning() const { return m_downloads; }
    QString diskFolder() const { return m_diskFolder; }
    QString diskPath(const QString &url) const { return diskPathIn(m_diskFolder, url); }
    static QString diskPathIn(const QString &folder, const QString &url);

    // The largest size a picture is kept on disk at.
    static QSize storedSize() { return {480, 270}; }

Q_SIGNALS:
    void ready(const QString &url);
    void failed(const QString &url);

private:
    enum class Stage { disk, waiting, downloading, decoding };
    struct Job
    {
        QList<QSize> sizes;
        qint64 lastWanted = 0;
        Stage stage = Stage::disk;
        quint64 generation = 0;
    };
    struct Decoded
    {
        bool ok = false;
        bool onDisk = false;
        QList<QPair<QSize, QImage>> images;
    };

    // Starts loading `url`, unless it is under way or failed before; `pixels` joins the sizes
    // wanted of it (none: only the copy on disk).
    void want(const QString &url, const std::optional<QSize> &pixels);
    void readFromDisk(const QString &url);
    void pump();
    void download(QString url, quint64 generation);
    void decodeDownloaded(const QString &url, QByteArray bytes);
    void deliver(const QString &url, const Decoded &decoded);
    void fail(const QString &url);
    void endDownload(const QString &url, quint64 generation);
    static QString memoryKey(const QString &url, const QSize &pixels);
    static Decoded decodeFile(const QString &path, const QList<QSize> &sizes);
    static Decoded decodeAndStore(const QByteArray &bytes, const QString &path, const QList<QSize> &sizes);
    static void pruneDisk(const QString &folder, qint64 maxBytes);

    HttpClient &m_http;
    QString m_diskFolder;
    QCache<QString, QPixmap> m_memory;
    QHash<QString, Job> m_jobs;
    QSet<QString> m_failed;
    // Pictures known to have their copy on disk.
    QSet<QString> m_stored;
    QThreadPool m_pool;
    QElapsedTimer m_clock;
    quint64 m_generation = 0;
    int m_downloads = 0;
    int m_maxDownloads = 4;
    qint64 m_maxBytes = 8 * 1024 * 1024;
    std::chrono::milliseconds m_timeout{15000};
    std::chrono::milliseconds m_wantedFor{4000};
};
