// SPDX-License-Identifier: GPL-3.0-or-later
#include "LocalMediaServer.h"
#include "WidgetTestMain.h"
#include "net/HttpClient.h"
#include "widgets/ThumbnailCache.h"

#include <QBuffer>
#include <QElapsedTimer>
#include <QFile>
#include <QImage>
#include <QSignalSpy>

namespace {
// Encodes a solid-colour image of the given size in the given Qt image format, so the server
// serves real picture bytes; the red channel of 200 is what the checks later read back from the
// scaled pixmap.
QByteArray picture(const QSize &size, const char *format)
{
    QImage image(size, QImage::Format_RGB32);
    image.fill(QColor(200, 30, 60));
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, format);
    return bytes;
}

// Counts the server log entries that equal "GET " followed by the path, so a test can show whether
// the cache went to the network or not.
int requestsFor(const LocalMediaServer &server, const QString &path)
{
    return int(server.requestLog().count(QStringLiteral("GET ") + path));
}
} // namespace

class ThumbnailCacheTest : public QObject
{
    Q_OBJECT

    std::unique_ptr<LocalMediaServer> m_server;
    // Built fresh in each init and shared by every cache a test makes.
    std::unique_ptr<HttpClient> m_http;
    // The disk folder handed to each cache; since all caches in one test use it, a second cache
    // finds the files the first one wrote.
    QString m_disk;

    // The 1.5 s download timeout is well inside the 20 s that waitFor allows, so any download that
    // has not ended by then is failed rather than still pending when waitFor gives up.
    std::unique_ptr<ThumbnailCache> makeCache()
    {
        auto cache = std::make_unique<ThumbnailCache>(*m_http, m_disk);
        cache->setDownloadTimeout(std::chrono::milliseconds(1500));
        return cache;
    }

    // Asks until the picture is at hand or the cache gave up, as repainting rows would.
    static QPixmap waitFor(ThumbnailCache &cache, const QString &url, const QSize &size)
    {
        // Polls every 20 ms and lets the event loop run between polls so downloads can progress.
        // Returns the first non-null pixmap, a null one once the state is failed, or a null one
        // after 20 s.
        QElapsedTimer clock;
        clock.start();
        while (clock.elapsed() < 20000) {
            const QPixmap pixmap = cache.thumbnail(url, size);
            if (!pixmap.isNull() || cache.state(url) == ThumbnailCache::State::failed)
                return pixmap;
            QTest::qWait(20);
        }
        return QPixmap();
    }

private Q_SLOTS:
    void init()
    {
        // A new server, client and folder for each test, so request logs and cached files never
        // carry over from one data row to the next.
        m_server = std::make_unique<LocalMediaServer>();
        QVERIFY(m_server->start());
        m_http = std::make_unique<HttpClient>();
        m_disk = makeTestFolder(QStringLiteral("thumbnails"));
    }

    void cleanup()
    {
        // The client is dropped before the server it talks to.
        m_http.reset();
        m_server.reset();
    }

    void picturesComeFromTheNetworkThenFromDisk_data()
    {
        QTest::addColumn<QByteArray>("format");
        QTest::newRow("jpeg") << QByteArray("JPG");
        QTest::newRow("png") << QByteArray("PNG");
        QTest::newRow("webp") << QByteArray("WEBP");
    }
    void picturesComeFromTheNetworkThenFromDisk()
    {
        QFETCH(QByteArray, format);
        // The MIME type is built from the lowercased format, e.g. "JPG" gives "image/jpg".
        m_server->addBytes(QStringLiteral("/thumb"), picture(QSize(1280, 720), format.constData()), "image/" + format.toLower());
        const QString url = m_server->url(QStringLiteral("/thumb")).toString();
        {
            auto cache = makeCache();
            QSignalSpy ready(cache.get(), &ThumbnailCache::ready);
            // Not at hand yet: nothing waits for it.
            QVERIFY(cache->thumbnail(url, QSize(128, 72)).isNull());
            const QPixmap pixmap = waitFor(*cache, url, QSize(128, 72));
            QCOMPARE(pixmap.size(), QSize(128, 72));
            // Pixel (64, 36) is the centre of the 128×72 result, and its red channel must still be
            // 200 after decoding and scaling.
            QCOMPARE(pixmap.toImage().pixelColor(64, 36).red(), 200);
            QCOMPARE(ready.size(), 1);
            QVERIFY(QFile::exists(cache->diskPath(url)));
            // One download for the first size.
            QCOMPARE(requestsFor(*m_server, QStringLiteral("/thumb")), 1);
            // Another size of the same picture: from disk, no request.
            QCOMPARE(waitFor(*cache, url, QSize(256, 144)).size(), QSize(256, 144));
            // The 256×144 request is served from the file on disk, so the count stays at 1.
            QCOMPARE(requestsFor(*m_server, QStringLiteral("/thumb")), 1);
        }
        // The next run finds it on disk.
        auto again = makeCache();
        // A new cache over the same folder serves a third size from disk, again without a request.
        QCOMPARE(waitFor(*again, url, QSize(102, 58)).size(), QSize(102, 58));
        QCOMPARE(requestsFor(*m_server, QStringLiteral("/thumb")), 1);
    }

    void badPicturesFailOnceAndAreNotAskedAgain_data()
    {
        QTest::addColumn<QString>("path");
        QTest::addColumn<int>("expectedRequests");
        // Each row allows exactly one request before the address is marked failed. "/missing" is
        // never registered on the server, which makes it the 404 row.
        QTest::newRow("404") << QStringLiteral("/missing") << 1;
        QTest::newRow("500") << QStringLiteral("/broken") << 1;
        QTest::newRow("not a picture") << QStringLiteral("/page") << 1;
        QTest::newRow("hangs") << QStringLiteral("/slow") << 1;
        QTest::newRow("too large") << QStringLiteral("/huge") << 1;
    }
    void badPicturesFailOnceAndAreNotAskedAgain()
    {
        QFETCH(QString, path);
        QFETCH(int, expectedRequests);
        m_server->addStatus(QStringLiteral("/broken"), 500);
        m_server->addBytes(QStringLiteral("/page"), QByteArray("<html>not a picture</html>"), "image/jpeg");
        m_server->addBytes(QStringLiteral("/slow"), picture(QSize(640, 360), "PNG"), "image/png");
        // The "hangs" row depends on this throttle together with the timeout set in makeCache.
        m_server->setThrottle(QStringLiteral("/slow"), 10);
        // 2 MiB of filler, twice the 1 MiB limit set on the cache below.
        m_server->addBytes(QStringLiteral("/huge"), QByteArray(2 * 1024 * 1024, 'x'), "image/jpeg");
        auto cache = makeCache();
        cache->setMaxDownloadBytes(1024 * 1024);
        const QString url = m_server->url(path).toString();
        QSignalSpy failed(cache.get(), &ThumbnailCache::failed);
        QVERIFY(waitFor(*cache, url, QSize(128, 72)).isNull());
        QCOMPARE(cache->state(url), ThumbnailCache::State::failed);
        QCOMPARE(failed.size(), 1);
        QCOMPARE(cache->downloadsRunning(), 0);
        // Painting the row again asks nothing of the network.
        QVERIFY(cache->thumbnail(url, QSize(128, 72)).isNull());
        // Gives any late request time to reach the server log before it is counted.
        QTest::qWait(50);
        QCOMPARE(requestsFor(*m_server, path), expectedRequests);
        // A failed address leaves no file behind in the disk folder.
        QVERIFY(!QFile::exists(cache->diskPath(url)));
    }

    void onlyWebAddressesAreFetched_data()
    {
        QTest::addColumn<QString>("url");
        // None of these rows is an http or https address with a host, so the server log must stay
        // empty.
        QTest::newRow("file") << QStringLiteral("file:///etc/passwd");
        QTest::newRow("data") << QStringLiteral("data:image/png;base64,AAAA");
        QTest::newRow("no scheme") << QStringLiteral("/etc/hostname");
        QTest::newRow("ftp") << QStringLiteral("ftp://127.0.0.1/x.jpg");
        QTest::newRow("garbage") << QStringLiteral("http://");
    }
    void onlyWebAddressesAreFetched()
    {
        QFETCH(QString, url);
        auto cache = makeCache();
        QSignalSpy failed(cache.get(), &ThumbnailCache::failed);
        QVERIFY(cache->thumbnail(url, QSize(128, 72)).isNull());
        // The failure is signalled after thumbnail() returns, so the spy waits for it.
        QVERIFY(failed.wait(2000));
        QCOMPARE(cache->state(url), ThumbnailCache::State::failed);
        QVERIFY(m_server->requestLog().isEmpty());
    }

    void rowsScrolledAwayAreNotFetched()
    {
        // Two at a time, each taking seconds; of many asked for once, only those still wanted
        // when a place frees up are fetched (a slower machine only makes more of them stale).
        for (int i = 0; i < 12; ++i) {
            const QString path = QStringLiteral("/t%1").arg(i);
            m_server->addBytes(path, picture(QSize(160, 90), "PNG"), "image/png");
            m_server->setThrottle(path, 100);
        }
        auto cache = makeCache();
        // Two download slots. The 30 s timeout keeps any download from ending by timeout, and each
        // request stays wanted for 200 ms after it was asked for.
        cache->setMaxDownloads(2);
        cache->setDownloadTimeout(std::chrono::milliseconds(30000));
        cache->setWantedFor(std::chrono::milliseconds(200));
        // Each picture is asked for once, as a single paint of a long list would.
        for (int i = 0; i < 12; ++i)
            cache->thumbnail(m_server->url(QStringLiteral("/t%1").arg(i)).toString(), QSize(64, 36));
        QTRY_VERIFY(cache->downloadsRunning() <= 2);
        // Only the last one stays on screen.
        const QString kept = m_server->url(QStringLiteral("/t11")).toString();
        // waitFor keeps asking for t11, which keeps it wanted until it arrives.
        QVERIFY(!waitFor(*cache, kept, QSize(64, 36)).isNull());
        QTest::qWait(600);
        // Most of the twelve pictures must never be requested; on failure, the log is printed.
        QVERIFY2(m_server->requestLog().size() <= 4, qPrintable(m_server->requestLog().join(QLatin1Char(' '))));
        QVERIFY(cache->downloadsRunning() <= 2);
    }
};

LUMORA_WIDGET_TEST_MAIN(ThumbnailCacheTest)
#include "ThumbnailCacheTest.moc"
