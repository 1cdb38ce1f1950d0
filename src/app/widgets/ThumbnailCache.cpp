// SPDX-License-Identifier: GPL-3.0-or-later
#include "widgets/ThumbnailCache.h"

#include "net/HttpClient.h"

#include <QBuffer>
#include <QCryptographicHash>
#include <QDateTime>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QFutureWatcher>
#include <QImageReader>
#include <QPointer>
#include <QSaveFile>
#include <QStandardPaths>
#include <QTimer>
#include <QUrl>
#include <QtConcurrent/QtConcurrentRun>
#include <algorithm>

namespace {
// Disk limit of 200 MiB; pruneDisk then trims down to 80%, which is 160 MiB.
constexpr qint64 kDiskLimitBytes = 200LL * 1024 * 1024;
// Checked against the header size before decoding, so oversized pictures are never decoded.
constexpr int kMaxSourceSide = 20000;

// The picture, cropped to fill `pixels`.
QImage cover(const QImage &source, const QSize &pixels)
{
    if (source.isNull() || pixels.isEmpty())
        return QImage();
    const QImage scaled = source.scaled(pixels, Qt::KeepAspectRatioByExpanding, Qt::SmoothTransformation);
    // Scaling by expanding then cropping the middle. For example, 400×300 into 100×100 scales to
    // 133×100 and crops from x 16.
    const QRect middle(QPoint((scaled.width() - pixels.width()) / 2, (scaled.height() - pixels.height()) / 2), pixels);
    return scaled.copy(middle).convertToFormat(QImage::Format_ARGB32_Premultiplied);
}

QImage readPicture(QIODevice &device)
{
    QImageReader reader(&device);
    reader.setAutoTransform(true);
    const QSize size = reader.size();
    if (!size.isValid() || size.width() > kMaxSourceSide || size.height() > kMaxSourceSide)
        return QImage();
    // Large pictures are decoded small where the format allows it (JPEG).
    const QSize stored = ThumbnailCache::storedSize();
    // Large pictures are decoded at a reduced size where the format supports it.
    if (size.width() > stored.width() || size.height() > stored.height())
        reader.setScaledSize(size.scaled(stored, Qt::KeepAspectRatio));
    QImage image = reader.read();
    if (image.isNull())
        return QImage();
    // Formats that ignore setScaledSize are scaled down after decoding instead.
    if (image.width() > stored.width() || image.height() > stored.height())
        image = image.scaled(stored, Qt::KeepAspectRatio, Qt::SmoothTransformation);
    return image;
}
} // namespace

QString ThumbnailCache::defaultDiskFolder()
{
    return QStandardPaths::writableLocation(QStandardPaths::GenericCacheLocation) + QStringLiteral("/lumora/thumbnails");
}

ThumbnailCache::ThumbnailCache(HttpClient &http, QString diskFolder, QObject *parent)
    : QObject(parent), m_http(http), m_diskFolder(std::move(diskFolder))
{
    m_clock.start();
    m_pool.setMaxThreadCount(2);
    setMemoryLimit(48LL * 1024 * 1024);
    // The disk cache stays bounded: the oldest pictures go first.
    const QString folder = m_diskFolder;
    // Pruning runs on a pool thread so construction does not wait for the disk; the folder is
    // copied into the task.
    m_pool.start([folder] { pruneDisk(folder, kDiskLimitBytes); });
}

ThumbnailCache::~ThumbnailCache()
{
    // Queued tasks are dropped and running ones are awaited, so no worker outlives the cache.
    m_pool.clear();
    m_pool.waitForDone();
}

void ThumbnailCache::setMemoryLimit(qint64 bytes)
{
    // Costs are counted in KiB, with at least 1.
    m_memory.setMaxCost(qMax<qint64>(1, bytes / 1024));
}

QString ThumbnailCache::memoryKey(const QString &url, const QSize &pixels)
{
    // The key is "WxH url"; state() relies on the " url" suffix to find any size.
    return QString::number(pixels.width()) + QLatin1Char('x') + QString::number(pixels.height()) + QLatin1Char(' ') + url;
}

QString ThumbnailCache::diskPathIn(const QString &folder, const QString &url)
{
    const QByteArray digest = QCryptographicHash::hash(url.toUtf8(), QCryptographicHash::Sha256).toHex();
    // The first 40 hex characters of the URL's SHA-256, giving one file name per URL.
    return folder + QLatin1Char('/') + QString::fromLatin1(digest.left(40)) + QStringLiteral(".jpg");
}

ThumbnailCache::State ThumbnailCache::state(const QString &url) const
{
    // Failed is checked before loading, and loading before memory. Ready means at least one size
    // is held in memory.
    if (m_failed.contains(url))
        return State::failed;
    if (m_jobs.contains(url))
        return State::loading;
    const QString suffix = QLatin1Char(' ') + url;
    const QList<QString> keys = m_memory.keys();
    const bool inMemory = std::any_of(keys.cbegin(), keys.cend(), [&suffix](const QString &key) {
        return key.endsWith(suffix);
    });
    return inMemory ? State::ready : State::unknown;
}

QPixmap ThumbnailCache::thumbnail(const QString &url, const QSize &pixels)
{
    if (url.isEmpty() || pixels.isEmpty())
        return QPixmap();
    // On a miss the job is started or extended and a null pixmap is returned; the caller paints
    // again after ready.
    if (const QPixmap *cached = m_memory.object(memoryKey(url, pixels)))
        return *cached;
    want(url, pixels);
    return QPixmap();
}

QString ThumbnailCache::storedCopy(const QString &url)
{
    if (url.isEmpty())
        return {};
    // The path is returned only once a disk copy is recorded in m_stored; otherwise loading starts
    // with no size to decode.
    if (m_stored.contains(url))
        return diskPath(url);
    want(url, std::nullopt);
    return {};
}

void ThumbnailCache::want(const QString &url, const std::optional<QSize> &pixels)
{
    // A URL that failed is never fetched again by this cache.
    if (m_failed.contains(url))
        return;
    auto it = m_jobs.find(url);
    if (it != m_jobs.end()) {
        // An existing job is marked as wanted now and gains the new size if it is missing.
        it->lastWanted = m_clock.elapsed();
        if (pixels && !it->sizes.contains(*pixels))
            it->sizes.append(*pixels);
        return;
    }
    const QUrl address(url, QUrl::StrictMode);
    const QString scheme = address.scheme().toLower();
    // Only http or https addresses with a host are accepted. The failure signal is queued so that
    // the caller returns before it arrives.
    if (!address.isValid() || address.host().isEmpty() ||
        (scheme != QLatin1String("http") && scheme != QLatin1String("https"))) {
        // Only web pictures: a file, data or other address in the metadata is never read.
        m_failed.insert(url);
        QMetaObject::invokeMethod(this, [this, url] { Q_EMIT failed(url); }, Qt::QueuedConnection);
        return;
    }
    Job job;
    if (pixels)
        job.sizes.append(*pixels);
    job.lastWanted = m_clock.elapsed();
    m_jobs.insert(url, job);
    // Each new job tries the disk copy first; a download follows only if that fails.
    readFromDisk(url);
}

void ThumbnailCache::readFromDisk(const QString &url)
{
    const QString path = diskPath(url);
    // Sizes are copied now, so sizes added while the file is read are not in this result.
    const QList<QSize> sizes = m_jobs.value(url).sizes;
    auto *watcher = new QFutureWatcher<Decoded>(this);
    connect(watcher, &QFutureWatcher<Decoded>::finished, this, [this, watcher, url] {
        const Decoded decoded = watcher->result();
        watcher->deleteLater();
        // The result is dropped if the job was removed meanwhile.
        if (!m_jobs.contains(url))
            return;
        if (decoded.ok) {
            deliver(url, decoded);
            return;
        }
        // A missing or damaged disk copy makes the job wait for a download slot.
        m_jobs[url].stage = Stage::waiting;
        pump();
    });
    watcher->setFuture(QtConcurrent::run(&m_pool, &ThumbnailCache::decodeFile, path, sizes));
}

void ThumbnailCache::pump()
{
    const qint64 now = m_clock.elapsed();
    // While slots are free, the waiting job with the latest lastWanted is started. Jobs not asked
    // for within m_wantedFor are removed instead.
    while (m_downloads < m_maxDownloads) {
        // The picture asked for last is the one most likely on screen.
        QString next;
        qint64 newest = -1;
        QStringList stale;
        for (auto it = m_jobs.cbegin(); it != m_jobs.cend(); ++it) {
            if (it->stage != Stage::waiting)
                continue;
            if (now - it->lastWanted > m_wantedFor.count()) {
                stale.append(it.key());
                continue;
            }
            if (it->lastWanted > newest) {
                newest = it->lastWanted;
                next = it.key();
            }
        }
        // Rows scrolled away: forget them; painting them again asks again.
        for (const QString &url : std::as_const(stale))
            m_jobs.remove(url);
        if (next.isEmpty())
            return;
        Job &job = m_jobs[next];
        job.stage = Stage::downloading;
        // The generation lets the timeout and the transfer tell whether the job is still the one
        // they started.
        job.generation = ++m_generation;
        ++m_downloads;
        download(next, job.generation);
    }
}

void ThumbnailCache::endDownload(const QString &url, quint64 generation)
{
    auto it = m_jobs.find(url);
    // Only the first of the timeout or the transfer's end frees the slot; the stage check makes
    // the second a no-op.
    if (it == m_jobs.end() || it->generation != generation || it->stage != Stage::downloading)
        return;
    --m_downloads;
    it->stage = Stage::decoding;
}

void ThumbnailCache::download(QString url, quint64 generation)
{
    // A server that never answers gives up its place after the timeout.
    QTimer::singleShot(m_timeout, this, [this, url, generation] {
        auto it = m_jobs.find(url);
        // The job is still downloading, so the timeout marks it failed and frees the slot for the
        // next one.
        if (it == m_jobs.end() || it->generation != generation || it->stage != Stage::downloading)
            return;
        endDownload(url, generation);
        fail(url);
        pump();
    });
    // The values are passed as parameters rather than captures because parameters are copied into
    // the coroutine frame, while the temporary lambda is gone after its first suspension.
    [](QPointer<ThumbnailCache> self, HttpClient *http, QString url, quint64 generation,
       qint64 maxBytes) -> QCoro::Task<void> {
        QByteArray body;
        bool accepted = false;
        bool tooLarge = false;
        try {
            auto transfer = http->stream(
                QUrl(url),
                [&accepted, maxBytes](int status, std::optional<qint64> length) {
                    // Only status 200 is accepted, with a declared length no larger than maxBytes,
                    // or no length given.
                    accepted = status == 200 && (!length || *length <= maxBytes);
                    return accepted;
                },
                [&body, &tooLarge, maxBytes](const QByteArray &chunk) {
                    // Once the body would pass maxBytes it is flagged as too large and later
                    // chunks are ignored.
                    if (body.size() + chunk.size() > maxBytes)
                        tooLarge = true;
                    else if (!tooLarge)
                        body += chunk;
                });
            co_await transfer;
        } catch (...) {
            accepted = false;
        }
        // The QPointer is null if the cache was destroyed during the transfer.
        if (!self)
            co_return;
        auto it = self->m_jobs.find(url);
        if (it == self->m_jobs.end() || it->generation != generation || it->stage != Stage::downloading)
            co_return; // timed out meanwhile
        self->endDownload(url, generation);
        // A rejected, oversized or empty answer fails; otherwise decoding runs on the pool.
        if (!accepted || tooLarge || body.isEmpty())
            self->fail(url);
        else
            self->decodeDownloaded(url, body);
        // The freed slot goes to the next waiting job.
        self->pump();
    }(QPointer<ThumbnailCache>(this), &m_http, url, generation, m_maxBytes);
}

void ThumbnailCache::decodeDownloaded(const QString &url, QByteArray bytes)
{
    const QList<QSize> sizes = m_jobs.value(url).sizes;
    auto *watcher = new QFutureWatcher<Decoded>(this);
    connect(watcher, &QFutureWatcher<Decoded>::finished, this, [this, watcher, url] {
        const Decoded decoded = watcher->result();
        watcher->deleteLater();
        if (!m_jobs.contains(url))
            return;
        if (decoded.ok)
            deliver(url, decoded);
        else
            fail(url);
    });
    // Decoding and writing to disk happen off the main thread.
    watcher->setFuture(
        QtConcurrent::run(&m_pool, &ThumbnailCache::decodeAndStore, std::move(bytes), diskPath(url), sizes));
}

void ThumbnailCache::deliver(const QString &url, const Decoded &decoded)
{
    // QCache takes ownership of each pixmap, and its cost in KiB counts against the memory limit.
    m_jobs.remove(url);
    if (decoded.onDisk)
        m_stored.insert(url);
    for (const auto &[size, image] : decoded.images) {
        auto *pixmap = new QPixmap(QPixmap::fromImage(image));
        m_memory.insert(memoryKey(url, size), pixmap, qMax<qint64>(1, qint64(image.sizeInBytes()) / 1024));
    }
    Q_EMIT ready(url);
}

void ThumbnailCache::fail(const QString &url)
{
    m_jobs.remove(url);
    // A failure is remembered, so want() never retries the URL.
    m_failed.insert(url);
    Q_EMIT failed(url);
}

// ---- worker threads ----

ThumbnailCache::Decoded ThumbnailCache::decodeFile(const QString &path, const QList<QSize> &sizes)
{
    Decoded decoded;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return decoded;
    // A file that opens counts as on disk even if decoding then fails.
    decoded.onDisk = true;
    const QImage image = readPicture(file);
    file.close();
    if (image.isNull()) {
        // A damaged copy is fetched again.
        QFile::remove(path);
        return decoded;
    }
    for (const QSize &size : sizes)
        decoded.images.append({size, cover(image, size)});
    decoded.ok = true;
    return decoded;
}

ThumbnailCache::Decoded ThumbnailCache::decodeAndStore(const QByteArray &bytes, const QString &path,
                                                       const QList<QSize> &sizes)
{
    Decoded decoded;
    QBuffer buffer;
    buffer.setData(bytes);
    if (!buffer.open(QIODevice::ReadOnly))
        return decoded;
    const QImage image = readPicture(buffer);
    if (image.isNull())
        return decoded;
    // The folder is created on first use.
    QDir().mkpath(QFileInfo(path).absolutePath());
    // QSaveFile replaces the file only on commit, so a failed write leaves no partial picture.
    QSaveFile copy(path);
    if (copy.open(QIODevice::WriteOnly)) {
        // The already reduced picture is stored as opaque JPEG at quality 85. onDisk is true only
        // if the commit succeeds.
        QImage opaque = image.convertToFormat(QImage::Format_RGB32);
        if (opaque.save(&copy, "JPG", 85))
            decoded.onDisk = copy.commit();
        else
            copy.cancelWriting();
    }
    // Images are returned even when the disk write fails.
    for (const QSize &size : sizes)
        decoded.images.append({size, cover(image, size)});
    decoded.ok = true;
    return decoded;
}

void ThumbnailCache::pruneDisk(const QString &folder, qint64 maxBytes)
{
    QList<QFileInfo> files;
    qint64 total = 0;
    QDirIterator it(folder, {QStringLiteral("*.jpg")}, QDir::Files);
    while (it.hasNext()) {
        it.next();
        files.append(it.fileInfo());
        total += it.fileInfo().size();
    }
    // Nothing is removed while the folder is within the limit.
    if (total <= maxBytes)
        return;
    std::sort(files.begin(), files.end(),
              [](const QFileInfo &a, const QFileInfo &b) { return a.lastModified() < b.lastModified(); });
    for (const QFileInfo &info : std::as_const(files)) {
        // The oldest-modified files go first until the total falls to 80%: with 250 MiB and a 200
        // MiB limit, files are removed until 160 MiB or less remains.
        if (total <= maxBytes * 8 / 10)
            break;
        if (QFile::remove(info.absoluteFilePath()))
            total -= info.size();
    }
}
