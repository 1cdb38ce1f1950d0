// SPDX-License-Identifier: GPL-3.0-or-later
#include "LocalMediaServer.h"
#include "TestEnvironment.h"
#include "UpdateFixtures.h"

#include <QNetworkAccessManager>
#include <QNetworkProxy>
#include <QNetworkReply>
#include <QSignalSpy>
#include <QSslConfiguration>

#include <memory>

// The test server's HTTPS side and the answers the update tests need: bytes from memory,
// no Content-Length, a body cut short, pauses, the query in the log; and the archive and
// signing fixtures.
namespace {
// Each byte depends on its offset, so comparing against body.mid() or body.left() catches bytes
// sent from the wrong position.
QByteArray patternBytes(qsizetype size)
{
    QByteArray bytes(size, Qt::Uninitialized);
    for (qsizetype i = 0; i < size; ++i)
        bytes[i] = char(i * 7 % 251);
    return bytes;
}
} // namespace

class LocalMediaServerTlsTest : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void initTestCase()
    {
        QString error;
        m_identity = makeLocalTlsIdentity(makeTestFolder(QStringLiteral("tls")), &error);
        QVERIFY2(m_identity, qPrintable(error));
        QCOMPARE(m_identity->certificate.subjectInfo(QSslCertificate::CommonName), QStringList{QStringLiteral("127.0.0.1")});
    }

    // Each fresh server is started with startTls instead of start, before any client connects.
    void init()
    {
        m_server = std::make_unique<LocalMediaServer>();
        QVERIFY(m_server->startTls(m_identity->certificate, m_identity->key));
        QVERIFY(m_server->isTls());
        m_network = std::make_unique<QNetworkAccessManager>();
        m_network->setProxy(QNetworkProxy::NoProxy);
    }

    void cleanup()
    {
        m_network.reset();
        m_server.reset();
    }

    void servesBytesOverHttpsWithTheQueryLogged()
    {
        const QByteArray body = patternBytes(5000);
        m_server->addBytes(QStringLiteral("/api/version.php"), body, QByteArrayLiteral("application/json"));
        // The query is appended as text, so it is sent as written. requestLog() shows path and
        // query together, while requests() keeps them apart.
        const QUrl url = QUrl(m_server->url(QStringLiteral("/api/version.php")).toString() +
                              QStringLiteral("?current_version=1.2.0&os=Linux"));
        QCOMPARE(url.scheme(), QStringLiteral("https"));
        std::unique_ptr<QNetworkReply> reply(m_network->get(trusted(url)));
        QVERIFY(finishes(reply.get()));
        QCOMPARE(reply->error(), QNetworkReply::NoError);
        QCOMPARE(reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt(), 200);
        QCOMPARE(reply->header(QNetworkRequest::ContentLengthHeader).toLongLong(), qint64(body.size()));
        QCOMPARE(reply->readAll(), body);
        QCOMPARE(m_server->requestLog(),
                 QStringList{QStringLiteral("GET /api/version.php?current_version=1.2.0&os=Linux")});
        QCOMPARE(m_server->requests().first().path, QStringLiteral("/api/version.php"));
        QCOMPARE(m_server->requests().first().query, QStringLiteral("current_version=1.2.0&os=Linux"));
    }

    // The plain request lacks the added CA, so the handshake fails before any HTTP request is
    // read, and the log stays empty.
    void untrustedCertificateIsRefusedByTheClient()
    {
        m_server->addBytes(QStringLiteral("/x"), "x", QByteArrayLiteral("text/plain"));
        std::unique_ptr<QNetworkReply> reply(m_network->get(QNetworkRequest(m_server->url(QStringLiteral("/x")))));
        QVERIFY(finishes(reply.get()));
        QCOMPARE(reply->error(), QNetworkReply::SslHandshakeFailedError);
        QVERIFY(m_server->requestLog().isEmpty());
    }

    // A 500 from addBytes still delivers its JSON body. "bytes=10-19" on memory bytes yields ten
    // bytes starting at offset 10.
    void bytesCarryTheirStatusAndRanges()
    {
        const QByteArray body = patternBytes(1000);
        m_server->addBytes(QStringLiteral("/broken"), QByteArrayLiteral("{\"a\":1}"), QByteArrayLiteral("application/json"),
                           500);
        m_server->addBytes(QStringLiteral("/data"), body, QByteArrayLiteral("application/octet-stream"));
        std::unique_ptr<QNetworkReply> broken(m_network->get(trusted(m_server->url(QStringLiteral("/broken")))));
        QVERIFY(finishes(broken.get()));
        QCOMPARE(broken->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt(), 500);
        QCOMPARE(broken->readAll(), QByteArrayLiteral("{\"a\":1}"));

        QNetworkRequest ranged = trusted(m_server->url(QStringLiteral("/data")));
        ranged.setRawHeader("Range", "bytes=10-19");
        std::unique_ptr<QNetworkReply> part(m_network->get(ranged));
        QVERIFY(finishes(part.get()));
        QCOMPARE(part->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt(), 206);
        QCOMPARE(part->readAll(), body.mid(10, 10));
    }

    // With no length announced, the client reads until the connection closes and still reports
    // NoError. Passing false restores Content-Length on the next request.
    void bodyWithoutLengthEndsWithTheConnection()
    {
        const QByteArray body = patternBytes(200000);
        m_server->addBytes(QStringLiteral("/stream"), body, QByteArrayLiteral("application/zip"));
        m_server->setWithoutContentLength(QStringLiteral("/stream"));
        std::unique_ptr<QNetworkReply> reply(m_network->get(trusted(m_server->url(QStringLiteral("/stream")))));
        QVERIFY(finishes(reply.get()));
        QCOMPARE(reply->error(), QNetworkReply::NoError);
        QVERIFY(!reply->header(QNetworkRequest::ContentLengthHeader).isValid());
        QCOMPARE(reply->readAll(), body);

        m_server->setWithoutContentLength(QStringLiteral("/stream"), false);
        std::unique_ptr<QNetworkReply> again(m_network->get(trusted(m_server->url(QStringLiteral("/stream")))));
        QVERIFY(finishes(again.get()));
        QCOMPARE(again->header(QNetworkRequest::ContentLengthHeader).toLongLong(), qint64(body.size()));
    }

    // The answer announces 100000 bytes but closes after 40000, so the client gets a prefix of the
    // body and reports the early close as an error.
    void cutOffBodyAnnouncesMoreThanItSends()
    {
        const QByteArray body = patternBytes(100000);
        m_server->addBytes(QStringLiteral("/cut"), body, QByteArrayLiteral("application/zip"));
        m_server->setCutOffAfter(QStringLiteral("/cut"), 40000);
        std::unique_ptr<QNetworkReply> reply(m_network->get(trusted(m_server->url(QStringLiteral("/cut")))));
        QByteArray received;
        // Chunks are read as they come, and once more after finished, so nothing that arrived
        // before the close is lost.
        connect(reply.get(), &QNetworkReply::readyRead, this, [&] { received += reply->readAll(); });
        QVERIFY(finishes(reply.get()));
        received += reply->readAll();
        QCOMPARE(reply->header(QNetworkRequest::ContentLengthHeader).toLongLong(), qint64(body.size()));
        QCOMPARE(received, body.left(received.size()));
        QCOMPARE(received.size(), 40000);
        // The client notices that the answer ended early.
        QCOMPARE(reply->error(), QNetworkReply::RemoteHostClosedError);
    }

    // Pauses of 150 ms at 10000 and 29000 bytes add up to 300 ms; the check allows 250 for timer
    // slack.
    void pausesSplitTheBody()
    {
        const QByteArray body = patternBytes(30000);
        m_server->addBytes(QStringLiteral("/slow"), body, QByteArrayLiteral("application/zip"));
        m_server->setPausesAt(QStringLiteral("/slow"), {10000, 29000}, 150);
        std::unique_ptr<QNetworkReply> reply(m_network->get(trusted(m_server->url(QStringLiteral("/slow")))));
        QList<qint64> offsets;
        qint64 received = 0;
        QByteArray all;
        // Records how many bytes had arrived before each read, so a read beginning at exactly
        // 10000 or 29000 shows that a pause split the stream there.
        connect(reply.get(), &QNetworkReply::readyRead, this, [&] {
            offsets.append(received);
            const QByteArray chunk = reply->readAll();
            received += chunk.size();
            all += chunk;
        });
        QElapsedTimer clock;
        clock.start();
        QVERIFY(finishes(reply.get()));
        all += reply->readAll();
        QCOMPARE(all, body);
        QVERIFY(clock.elapsed() >= 250);
        // A read starts at each pause point.
        QVERIFY2(offsets.contains(10000) && offsets.contains(29000),
                 qPrintable(QString::number(offsets.size())));
    }

    // Entry names that climb out with "../", absolute names and a directory entry with no data
    // must be kept verbatim, both by makeZip in memory and by writeZip on disk. Each archive must
    // begin with the ZIP local file header signature.
    void zipArchivesKeepTheirNames()
    {
        const QList<ZipEntry> entries{{QStringLiteral("../evil"), "a"},
                                      {QStringLiteral("/abs/evil"), "b"},
                                      {QStringLiteral("dir/"), {}},
                                      {QStringLiteral("dir/sub/file"), patternBytes(3000)}};
        const QByteArray archive = makeZip(entries);
        QVERIFY(archive.startsWith("PK\x03\x04"));
        QCOMPARE(zipEntryNames(archive), (QStringList{QStringLiteral("../evil"), QStringLiteral("/abs/evil"),
                                                      QStringLiteral("dir/"), QStringLiteral("dir/sub/file")}));
        const QString path = makeTestFolder(QStringLiteral("zip")) + QStringLiteral("/a.zip");
        QVERIFY(writeZip(path, entries));
        QFile file(path);
        QVERIFY(file.open(QIODevice::ReadOnly));
        QCOMPARE(zipEntryNames(file.readAll()), zipEntryNames(archive));
    }

    // Expects a 32-byte public key and a 64-byte signature, and the same signature for the same
    // key and archive. The test also expects two default-constructed keys to give different
    // signatures, and one changed byte of the archive to change the signature.
    void signaturesAreOverTheDigest()
    {
        const SigningKey key;
        const QByteArray archive = patternBytes(777);
        // sha256Hex must equal Qt's SHA-256 digest in lowercase hex, as toHex() produces.
        QCOMPARE(SigningKey::sha256Hex(archive),
                 QString::fromLatin1(QCryptographicHash::hash(archive, QCryptographicHash::Sha256).toHex()));
        QCOMPARE(QByteArray::fromBase64(key.publicKeyBase64().toLatin1()).size(), 32);
        const QByteArray signature = QByteArray::fromBase64(key.signatureBase64(archive).toLatin1());
        QCOMPARE(signature.size(), 64);
        // Deterministic for one key and archive, different for another key.
        QCOMPARE(key.signatureBase64(archive), key.signatureBase64(archive));
        const SigningKey other;
        QVERIFY(other.signatureBase64(archive) != key.signatureBase64(archive));
        QVERIFY(key.signatureBase64(archive + 'x') != key.signatureBase64(archive));
    }

private:
    // Adds the test certificate to the default CA list for this one request only, so requests
    // built without it still see the server as untrusted.
    QNetworkRequest trusted(const QUrl &url) const
    {
        QNetworkRequest request(url);
        QSslConfiguration ssl = QSslConfiguration::defaultConfiguration();
        ssl.addCaCertificates({m_identity->certificate});
        request.setSslConfiguration(ssl);
        return request;
    }

    // Returns at once when the reply has already finished, because a spy made afterwards would
    // never see the signal. Otherwise it waits up to 15 s by default.
    static bool finishes(QNetworkReply *reply, int timeoutMs = 15000)
    {
        if (reply->isFinished())
            return true;
        QSignalSpy finished(reply, &QNetworkReply::finished);
        return finished.wait(timeoutMs);
    }

    // Empty when makeLocalTlsIdentity fails; the QVERIFY2 in initTestCase stops the class before
    // init dereferences it.
    std::optional<TlsIdentity> m_identity;
    std::unique_ptr<LocalMediaServer> m_server;
    std::unique_ptr<QNetworkAccessManager> m_network;
};

LUMORA_TEST_MAIN(LocalMediaServerTlsTest)
#include "LocalMediaServerTlsTest.moc"
