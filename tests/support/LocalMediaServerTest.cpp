// SPDX-License-Identifier: GPL-3.0-or-later
#include "LocalMediaServer.h"
#include "MediaFixtures.h"
#include "TestEnvironment.h"

#include <QCoro/QCoroProcess>
#include <QElapsedTimer>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QNetworkAccessManager>
#include <QNetworkProxy>
#include <QNetworkReply>
#include <QProcess>
#include <QSignalSpy>
#include <QTcpSocket>

#include <memory>

namespace {
// Size of the file served at /data.bin. The range rows below build their expected totals
// ("/10000") and clamped ends from it.
constexpr qsizetype kFileSize = 10000;

// Each byte depends on its offset, so a range that answers with the wrong slice differs from the
// expected mid(). For example, byte 100 is 700 % 251 = 198.
QByteArray patternBytes(qsizetype size)
{
    QByteArray bytes(size, Qt::Uninitialized);
    for (qsizetype i = 0; i < size; ++i)
        bytes[i] = char(i * 7 % 251);
    return bytes;
}

// Stops the whole run with qFatal when the file cannot be opened or is written short, since every
// file route built from it would serve the wrong bytes.
QString writeFile(const QByteArray &bytes)
{
    const QString path = makeTestFolder(QStringLiteral("served")) + QStringLiteral("/data.bin");
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size())
        qFatal("cannot write the served file");
    return path;
}

// Returns at once when the reply has already finished, because a QSignalSpy made afterwards would
// never see the signal and would wait out the whole timeout. Otherwise it runs the event loop,
// which the server also needs in order to answer, for up to timeoutMs.
bool finishes(QNetworkReply *reply, int timeoutMs = 10000)
{
    if (reply->isFinished())
        return true;
    QSignalSpy finished(reply, &QNetworkReply::finished);
    return finished.wait(timeoutMs);
}

// Yields 0 when the reply carries no HTTP status, since toInt() of an invalid QVariant is 0.
int statusOf(const QNetworkReply *reply)
{
    return reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
}
} // namespace

class LocalMediaServerTest : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    // Each test function gets a fresh server and client, so routes, throttles and the request log
    // never carry over. The server is started before the /data.bin route is added.
    void init()
    {
        m_server = std::make_unique<LocalMediaServer>();
        QVERIFY(m_server->start());
        m_bytes = patternBytes(kFileSize);
        m_server->addFile(QStringLiteral("/data.bin"), writeFile(m_bytes), QByteArrayLiteral("video/mp4"));
        m_network = std::make_unique<QNetworkAccessManager>();
        m_network->setProxy(QNetworkProxy::NoProxy);
    }

    void cleanup()
    {
        // The client is destroyed first, so its connections are closed while the server object
        // still exists.
        m_network.reset();
        m_server.reset();
    }

    void rangeAnswersCarryTheRightBytes_data()
    {
        QTest::addColumn<QByteArray>("range");
        QTest::addColumn<int>("status");
        QTest::addColumn<qint64>("first");
        QTest::addColumn<qint64>("length");
        QTest::addColumn<QByteArray>("contentRange");
        QTest::newRow("whole") << QByteArray() << 200 << qint64(0) << qint64(kFileSize) << QByteArray();
        QTest::newRow("closed") << QByteArrayLiteral("bytes=100-199") << 206 << qint64(100) << qint64(100)
                                << QByteArrayLiteral("bytes 100-199/10000");
        QTest::newRow("open") << QByteArrayLiteral("bytes=9990-") << 206 << qint64(9990) << qint64(10)
                              << QByteArrayLiteral("bytes 9990-9999/10000");
        QTest::newRow("past end clamped") << QByteArrayLiteral("bytes=9000-20000") << 206 << qint64(9000)
                                          << qint64(1000) << QByteArrayLiteral("bytes 9000-9999/10000");
        QTest::newRow("suffix") << QByteArrayLiteral("bytes=-5") << 206 << qint64(9995) << qint64(5)
                                << QByteArrayLiteral("bytes 9995-9999/10000");
        QTest::newRow("unsatisfiable") << QByteArrayLiteral("bytes=10000-") << 416 << qint64(0) << qint64(-1)
                                       << QByteArrayLiteral("bytes */10000");
    }

    void rangeAnswersCarryTheRightBytes()
    {
        QFETCH(QByteArray, range);
        QFETCH(int, status);
        QFETCH(qint64, first);
        QFETCH(qint64, length);
        QFETCH(QByteArray, contentRange);

        QNetworkRequest request(m_server->url(QStringLiteral("/data.bin")));
        if (!range.isEmpty())
            request.setRawHeader(QByteArrayLiteral("Range"), range);
        std::unique_ptr<QNetworkReply> reply(m_network->get(request));
        QVERIFY(finishes(reply.get()));
        QCOMPARE(statusOf(reply.get()), status);
        QCOMPARE(reply->rawHeader(QByteArrayLiteral("Content-Range")), contentRange);
        const QByteArray body = reply->readAll();
        // Checked on every row, 416 included, so whatever body the server sends must match the
        // Content-Length it announced.
        QCOMPARE(reply->header(QNetworkRequest::ContentLengthHeader).toLongLong(), qint64(body.size()));
        if (length >= 0)
            QCOMPARE(body, m_bytes.mid(first, length));
    }

    // The path is given without its leading slash, yet the log must still read "HEAD /data.bin",
    // so url() has to accept both forms.
    void headGivesTheLengthWithoutABody()
    {
        std::unique_ptr<QNetworkReply> reply(
            m_network->head(QNetworkRequest(m_server->url(QStringLiteral("data.bin")))));
        QVERIFY(finishes(reply.get()));
        QCOMPARE(statusOf(reply.get()), 200);
        QCOMPARE(reply->header(QNetworkRequest::ContentLengthHeader).toLongLong(), qint64(kFileSize));
        QCOMPARE(reply->rawHeader(QByteArrayLiteral("Accept-Ranges")), QByteArrayLiteral("bytes"));
        QVERIFY(reply->readAll().isEmpty());
        QCOMPARE(m_server->requestLog(), QStringList{QStringLiteral("HEAD /data.bin")});
    }

    // The spy is attached before either request is made, so both arrivals are counted. The
    // unregistered /nope must get a 404 whose body names the status, and the canned /broken must
    // get its 500.
    void unknownAndCannedPathsAnswerErrors()
    {
        m_server->addStatus(QStringLiteral("/broken"), 500);
        QSignalSpy received(m_server.get(), &LocalMediaServer::requestReceived);

        std::unique_ptr<QNetworkReply> missing(m_network->get(QNetworkRequest(m_server->url(QStringLiteral("/nope")))));
        std::unique_ptr<QNetworkReply> broken(m_network->get(QNetworkRequest(m_server->url(QStringLiteral("/broken")))));
        QVERIFY(finishes(missing.get()));
        QVERIFY(finishes(broken.get()));
        QCOMPARE(statusOf(missing.get()), 404);
        QVERIFY(missing->readAll().contains("404 Not Found"));
        QCOMPARE(statusOf(broken.get()), 500);
        // requestReceived fires once per request, for unknown paths as well as registered ones.
        QCOMPARE(received.count(), 2);
    }

    // 24000 bytes at 48000 bytes per second take about 500 ms. So the slow reply must last at
    // least 400 ms, while the unthrottled 10000-byte /data.bin, started at the same moment, must
    // finish at least 200 ms sooner.
    void throttledRouteIsSlowWithoutBlockingOthers()
    {
        const QByteArray slowBytes = patternBytes(24000);
        m_server->addFile(QStringLiteral("/slow.bin"), writeFile(slowBytes), QByteArrayLiteral("video/mp4"));
        m_server->setThrottle(QStringLiteral("/slow.bin"), 48000); // about half a second

        QElapsedTimer clock;
        clock.start();
        std::unique_ptr<QNetworkReply> slow(m_network->get(QNetworkRequest(m_server->url(QStringLiteral("/slow.bin")))));
        std::unique_ptr<QNetworkReply> fast(m_network->get(QNetworkRequest(m_server->url(QStringLiteral("/data.bin")))));
        QVERIFY(finishes(fast.get()));
        const qint64 fastMs = clock.elapsed();
        QVERIFY(finishes(slow.get()));
        const qint64 slowMs = clock.elapsed();

        QCOMPARE(slow->readAll(), slowBytes);
        QCOMPARE(fast->readAll(), m_bytes);
        QVERIFY2(slowMs >= 400, qPrintable(QString::number(slowMs)));
        // A throttle that blocked the event loop would hold the other answer back too.
        QVERIFY2(fastMs + 200 < slowMs, qPrintable(QString::number(fastMs)));
    }

    // 2 MiB at 20000 bytes per second would take about 100 s, so the trickle transfer is still
    // running when the client aborts it after its first chunk. Five concurrent full downloads of
    // the same size must then still arrive byte for byte.
    void survivesAbortedAndConcurrentClients()
    {
        const QByteArray bigBytes = patternBytes(2 * 1024 * 1024);
        m_server->addFile(QStringLiteral("/big.bin"), writeFile(bigBytes), QByteArrayLiteral("video/mp4"));
        m_server->addFile(QStringLiteral("/trickle.bin"), writeFile(bigBytes), QByteArrayLiteral("video/mp4"));
        m_server->setThrottle(QStringLiteral("/trickle.bin"), 20000);

        std::unique_ptr<QNetworkReply> aborted(
            m_network->get(QNetworkRequest(m_server->url(QStringLiteral("/trickle.bin")))));
        QSignalSpy arrived(aborted.get(), &QNetworkReply::readyRead);
        QVERIFY(arrived.wait(5000));
        aborted->abort();

        std::vector<std::unique_ptr<QNetworkReply>> replies;
        for (int i = 0; i < 5; ++i)
            replies.emplace_back(m_network->get(QNetworkRequest(m_server->url(QStringLiteral("/big.bin")))));
        for (const auto &reply : replies) {
            QVERIFY(finishes(reply.get(), 30000));
            QCOMPARE(reply->readAll(), bigBytes);
        }
        // Every connection, the aborted one included, has been torn down (on a busy machine the
        // last disconnect can take longer than the default five seconds to arrive). The client
        // may have opened a connection it then had no request for: it closes its idle ones.
        m_network->clearConnectionCache();
        // Counts the server's QTcpSocket children, so it relies on each connection socket being
        // parented to the server. Zero means every connection object has been deleted.
        QTRY_COMPARE_WITH_TIMEOUT(m_server->findChildren<QTcpSocket *>().size(), qsizetype(0), 30000);
    }

    // A raw socket sends the request in two writes, split inside the header name "Range". While
    // only the first half has arrived, nothing may be logged: the server must wait for the blank
    // line that ends the headers.
    void requestSplitAcrossWritesIsBuffered()
    {
        QTcpSocket socket;
        socket.connectToHost(QHostAddress::LocalHost, m_server->port());
        QVERIFY(socket.waitForConnected(5000));
        socket.write(QByteArrayLiteral("GET /data.bin HTTP/1.1\r\nHost: 127.0.0.1\r\nRa"));
        socket.flush();
        QTest::qWait(100);
        QVERIFY(m_server->requestLog().isEmpty());
        socket.write(QByteArrayLiteral("nge: bytes=4-7\r\n\r\n"));
        // The server closes the connection after each answer, so the unconnected state means the
        // whole response has arrived.
        QTRY_COMPARE(socket.state(), QAbstractSocket::UnconnectedState);

        const QByteArray response = socket.readAll();
        QVERIFY2(response.startsWith("HTTP/1.1 206 "), response.constData());
        // "bytes=4-7" is a closed range of four bytes, offsets 4 to 7. They must follow the blank
        // line that ends the headers directly.
        QVERIFY(response.endsWith(QByteArray("\r\n\r\n" + m_bytes.mid(4, 4))));
        QCOMPARE(m_server->requests().value(0).range, QByteArrayLiteral("bytes=4-7"));
    }

    void pageCarriesVideoObjectJsonLd()
    {
        // Brace initialisation fills title, durationSeconds, contentPath and thumbnailPath in
        // order; /untimed leaves the duration unset.
        m_server->addVideoPage(QStringLiteral("/timed"),
                               {QStringLiteral("Timed"), 65, QStringLiteral("/data.bin"), QStringLiteral("/thumb.jpg")});
        m_server->addVideoPage(QStringLiteral("/untimed"), {QStringLiteral("Untimed"), {}, QStringLiteral("/data.bin")});

        // Cuts out the text between the ld+json script tag and the next </script> and parses it. A
        // reply that does not finish in time yields an empty object, so the comparisons below fail
        // instead of hanging.
        const auto jsonLdOf = [this](const QString &path) {
            std::unique_ptr<QNetworkReply> reply(m_network->get(QNetworkRequest(m_server->url(path))));
            if (!finishes(reply.get()))
                return QJsonObject();
            const QByteArray html = reply->readAll();
            const QByteArray open = QByteArrayLiteral("<script type=\"application/ld+json\">");
            const qsizetype start = html.indexOf(open) + open.size();
            return QJsonDocument::fromJson(html.mid(start, html.indexOf("</script>", start) - start)).object();
        };
        const QJsonObject timed = jsonLdOf(QStringLiteral("/timed"));
        QCOMPARE(timed.value(QStringLiteral("@type")).toString(), QStringLiteral("VideoObject"));
        // 65 seconds are rendered as the ISO 8601 duration one minute, five seconds.
        QCOMPARE(timed.value(QStringLiteral("duration")).toString(), QStringLiteral("PT1M5S"));
        QCOMPARE(timed.value(QStringLiteral("contentUrl")).toString(),
                 m_server->url(QStringLiteral("/data.bin")).toString());
        QCOMPARE(timed.value(QStringLiteral("thumbnailUrl")).toString(),
                 m_server->url(QStringLiteral("/thumb.jpg")).toString());
        const QJsonObject untimed = jsonLdOf(QStringLiteral("/untimed"));
        QCOMPARE(untimed.value(QStringLiteral("name")).toString(), QStringLiteral("Untimed"));
        QVERIFY(!untimed.contains(QStringLiteral("duration")));
    }

    // Skipped unless both tools are found. ffmpeg makes a real 3-second clip, and probing must
    // confirm its length within 0.2 s before yt-dlp is asked about it.
    void ytDlpReadsTitleAndDurationFromThePage()
    {
        if (ytDlpProgram().isEmpty() || ffmpegProgram().isEmpty())
            QSKIP("yt-dlp or ffmpeg is not installed");
        const QString folder = makeTestFolder(QStringLiteral("yt-dlp"));
        QString error;
        QVERIFY2(makeVideoClip(folder + QStringLiteral("/clip.mp4"), 3, &error), qPrintable(error));
        const std::optional<double> probed = probeDurationSeconds(folder + QStringLiteral("/clip.mp4"));
        QVERIFY(probed && qAbs(*probed - 3.0) < 0.2);

        // The title mixes an ampersand, an en dash and tag-like text, so the page must escape it
        // for HTML and JSON-LD, and yt-dlp must still recover it exactly.
        const QString title = QStringLiteral("Alpha & Omega \u2013 </loopback> clip");
        m_server->addFile(QStringLiteral("/media/clip.mp4"), folder + QStringLiteral("/clip.mp4"),
                          QByteArrayLiteral("video/mp4"));
        m_server->addVideoPage(QStringLiteral("/watch/alpha"), {title, 3, QStringLiteral("/media/clip.mp4")});

        QProcess process;
        // --ignore-config and --no-cache-dir keep user settings out. An empty --proxy makes yt-dlp
        // connect directly. --skip-download together with --write-info-json writes only
        // meta.info.json.
        process.start(ytDlpProgram(),
                      {QStringLiteral("--ignore-config"), QStringLiteral("--no-cache-dir"),
                       QStringLiteral("--proxy"), QString(), QStringLiteral("--skip-download"),
                       QStringLiteral("--write-info-json"), QStringLiteral("-o"),
                       folder + QStringLiteral("/meta.%(ext)s"),
                       m_server->url(QStringLiteral("/watch/alpha")).toString()});
        // A process that failed to start is NotRunning, and the exit check below then reports it.
        // Otherwise QCoro::waitFor keeps the event loop running while waiting, which the server
        // needs in order to answer yt-dlp at all.
        QVERIFY(process.state() == QProcess::NotRunning
                || QCoro::waitFor(qCoro(process).waitForFinished(120000)));
        QVERIFY2(process.exitStatus() == QProcess::NormalExit && process.exitCode() == 0,
                 process.readAllStandardError().constData());

        QFile infoFile(folder + QStringLiteral("/meta.info.json"));
        QVERIFY(infoFile.open(QIODevice::ReadOnly));
        const QJsonObject info = QJsonDocument::fromJson(infoFile.readAll()).object();
        QCOMPARE(info.value(QStringLiteral("title")).toString(), title);
        QCOMPARE(info.value(QStringLiteral("duration")).toDouble(), 3.0);
        // yt-dlp appends its own fragment to the media address.
        QVERIFY(info.value(QStringLiteral("url")).toString().startsWith(
            m_server->url(QStringLiteral("/media/clip.mp4")).toString()));
        // Confirms the page itself was fetched from this server.
        QVERIFY(m_server->requestLog().contains(QStringLiteral("GET /watch/alpha")));
    }

private:
    std::unique_ptr<LocalMediaServer> m_server;
    std::unique_ptr<QNetworkAccessManager> m_network;
    // The pattern served at /data.bin, kept for comparing bodies.
    QByteArray m_bytes;
};

LUMORA_TEST_MAIN(LocalMediaServerTest)
#include "LocalMediaServerTest.moc"
