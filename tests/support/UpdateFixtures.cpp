// SPDX-License-Identifier: GPL-3.0-or-later
#include "UpdateFixtures.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHostAddress>
#include <QProcess>
#include <QSaveFile>
#include <QTcpServer>
#include <QTest>

#include <sodium.h>
#include <zip.h>

#include <memory>

namespace {
// Deleter that lets unique_ptr release a libzip source that no archive has taken over.
struct SourceFree
{
    void operator()(zip_source_t *source) const { zip_source_free(source); }
};

// An unreadable file gives empty bytes, which the callers then report as a missing certificate or
// key.
QByteArray readFile(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Everything the source holds, from the start.
QByteArray contentOf(zip_source_t *source)
{
    // The reads go on until zip_source_read returns 0. A negative read empties the result, so a
    // partial archive never passes as a whole one.
    if (zip_source_open(source) != 0)
        return {};
    QByteArray bytes;
    char block[16384];
    for (;;) {
        const zip_int64_t read = zip_source_read(source, block, sizeof block);
        if (read < 0) {
            bytes.clear();
            break;
        }
        if (read == 0)
            break;
        bytes.append(block, qsizetype(read));
    }
    zip_source_close(source);
    return bytes;
}
} // namespace

std::optional<TlsIdentity> makeLocalTlsIdentity(const QString &folder, QString *error)
{
    // Every failure path stores its reason only when the caller asked for one, and then yields no
    // identity.
    const auto fail = [error](const QString &why) -> std::optional<TlsIdentity> {
        if (error)
            *error = why;
        return std::nullopt;
    };
    if (!QDir().mkpath(folder))
        return fail(QStringLiteral("cannot create ") + folder);
    TlsIdentity identity;
    identity.certificateFile = folder + QStringLiteral("/c.pem");
    identity.keyFile = folder + QStringLiteral("/k.pem");
    QProcess openssl;
    openssl.setWorkingDirectory(folder);
    openssl.setProcessChannelMode(QProcess::MergedChannels);
    // -nodes leaves the key unencrypted, so QSslKey can load it without a passphrase.
    openssl.start(QStringLiteral("openssl"),
                  {QStringLiteral("req"), QStringLiteral("-x509"), QStringLiteral("-newkey"), QStringLiteral("rsa:2048"),
                   QStringLiteral("-nodes"), QStringLiteral("-days"), QStringLiteral("2"), QStringLiteral("-subj"),
                   QStringLiteral("/CN=127.0.0.1"), QStringLiteral("-addext"),
                   QStringLiteral("subjectAltName=IP:127.0.0.1"), QStringLiteral("-keyout"), identity.keyFile,
                   QStringLiteral("-out"), identity.certificateFile});
    // openssl talks to nobody, so blocking here starves no server.
    if (!openssl.waitForStarted(10000))
        return fail(QStringLiteral("openssl cannot start: ") + openssl.errorString());
    // After a timeout the process is killed and reaped before returning, so no openssl is left
    // running.
    if (!openssl.waitForFinished(60000)) {
        openssl.kill();
        openssl.waitForFinished(5000);
        return fail(QStringLiteral("openssl did not finish"));
    }
    const QString output = QString::fromLocal8Bit(openssl.readAll());
    // With merged channels, `output` includes openssl's error messages.
    if (openssl.exitStatus() != QProcess::NormalExit || openssl.exitCode() != 0)
        return fail(QStringLiteral("openssl failed: ") + output);
    // The file must hold exactly one certificate.
    const QList<QSslCertificate> certificates = QSslCertificate::fromData(readFile(identity.certificateFile), QSsl::Pem);
    if (certificates.size() != 1)
        return fail(QStringLiteral("no certificate in ") + identity.certificateFile);
    identity.certificate = certificates.first();
    // The key is read as RSA because openssl was asked for rsa:2048.
    identity.key = QSslKey(readFile(identity.keyFile), QSsl::Rsa, QSsl::Pem, QSsl::PrivateKey);
    if (identity.key.isNull())
        return fail(QStringLiteral("no private key in ") + identity.keyFile);
    return identity;
}

QByteArray makeZip(const QList<ZipEntry> &entries)
{
    zip_error_t error;
    zip_error_init(&error);
    // An empty, growable memory buffer that will receive the archive's bytes.
    std::unique_ptr<zip_source_t, SourceFree> target(zip_source_buffer_create(nullptr, 0, 0, &error));
    zip_error_fini(&error);
    if (!target)
        return {};
    zip_error_init(&error);
    // ZIP_TRUNCATE starts a new archive in the buffer, whatever it held.
    zip_t *archive = zip_open_from_source(target.get(), ZIP_CREATE | ZIP_TRUNCATE, &error);
    zip_error_fini(&error);
    if (!archive)
        return {};
    // The archive owns the source from here; it must outlive zip_close to be read back.
    zip_source_keep(target.get());
    // libzip reads the contents at zip_close: they stay alive in this list until then.
    QList<QByteArray> contents;
    contents.reserve(entries.size());
    bool ok = true;
    for (const ZipEntry &entry : entries) {
        const QByteArray name = entry.name.toUtf8();
        zip_int64_t index = -1;
        // A trailing '/' makes a folder entry, which carries no content.
        if (entry.name.endsWith(QLatin1Char('/'))) {
            index = zip_dir_add(archive, name.constData(), ZIP_FL_ENC_UTF_8);
        } else {
            contents.append(entry.bytes);
            // The 0 means libzip never frees these bytes: they are borrowed from `contents` until
            // zip_close.
            zip_source_t *source = zip_source_buffer(archive, contents.last().constData(),
                                                     zip_uint64_t(contents.last().size()), 0);
            if (!source) {
                ok = false;
                break;
            }
            // With ZIP_FL_OVERWRITE, a repeated name replaces the earlier entry. If the add fails,
            // the archive has not taken the source, so it is freed here.
            index = zip_file_add(archive, name.constData(), source, ZIP_FL_ENC_UTF_8 | ZIP_FL_OVERWRITE);
            if (index < 0)
                zip_source_free(source);
        }
        if (index < 0) {
            ok = false;
            break;
        }
        // The file type and permission bits go in the upper 16 bits of the external attributes.
        // For example, an executable file gives 0100755 << 16, and a folder gives 040755 << 16.
        const zip_uint32_t mode = entry.name.endsWith(QLatin1Char('/')) ? 040755u
                                  : entry.executable                    ? 0100755u
                                                                        : 0100644u;
        zip_file_set_external_attributes(archive, zip_uint64_t(index), 0, ZIP_OPSYS_UNIX, mode << 16);
    }
    if (!ok) {
        zip_discard(archive);
        return {};
    }
    // The archive is still open after a failed close, so it is discarded here.
    if (zip_close(archive) != 0) {
        zip_discard(archive);
        return {};
    }
    // The buffer outlives the archive because of zip_source_keep, and now holds the finished zip.
    return contentOf(target.get());
}

// An empty result from makeZip means failure. QSaveFile commits only a complete write, so `path`
// never holds half an archive.
bool writeZip(const QString &path, const QList<ZipEntry> &entries)
{
    const QByteArray bytes = makeZip(entries);
    if (bytes.isEmpty())
        return false;
    QSaveFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size() && file.commit();
}

QStringList zipEntryNames(const QByteArray &archive)
{
    zip_error_t error;
    zip_error_init(&error);
    // The source reads `archive` in place, without a copy. That is enough because `archive`
    // outlives this call.
    zip_source_t *source = zip_source_buffer_create(archive.constData(), zip_uint64_t(archive.size()), 0, &error);
    if (!source) {
        zip_error_fini(&error);
        return {};
    }
    // A failed open leaves the source with the caller, so it is freed here.
    zip_t *opened = zip_open_from_source(source, ZIP_RDONLY, &error);
    zip_error_fini(&error);
    if (!opened) {
        zip_source_free(source);
        return {};
    }
    QStringList names;
    // ZIP_FL_ENC_RAW returns the bytes exactly as stored, which are then decoded as UTF-8.
    const zip_int64_t count = zip_get_num_entries(opened, 0);
    for (zip_int64_t index = 0; index < count; ++index)
        names.append(QString::fromUtf8(zip_get_name(opened, zip_uint64_t(index), ZIP_FL_ENC_RAW)));
    zip_discard(opened);
    return names;
}

SigningKey::SigningKey()
{
    // sodium_init must run before any key is made. It returns 1 when it has already run, which is
    // not below 0, so making several keys is fine.
    if (sodium_init() < 0)
        qFatal("libsodium cannot start");
    m_publicKey.resize(crypto_sign_PUBLICKEYBYTES);
    m_secretKey.resize(crypto_sign_SECRETKEYBYTES);
    crypto_sign_keypair(reinterpret_cast<unsigned char *>(m_publicKey.data()),
                        reinterpret_cast<unsigned char *>(m_secretKey.data()));
}

QString SigningKey::publicKeyBase64() const
{
    return QString::fromLatin1(m_publicKey.toBase64());
}

QString SigningKey::signatureBase64(const QByteArray &archive) const
{
    // What is signed is the 32-byte digest, not the archive itself.
    const QByteArray digest = QCryptographicHash::hash(archive, QCryptographicHash::Sha256);
    QByteArray signature(crypto_sign_BYTES, Qt::Uninitialized);
    crypto_sign_detached(reinterpret_cast<unsigned char *>(signature.data()), nullptr,
                         reinterpret_cast<const unsigned char *>(digest.constData()), zip_uint64_t(digest.size()),
                         reinterpret_cast<const unsigned char *>(m_secretKey.constData()));
    return QString::fromLatin1(signature.toBase64());
}

QString SigningKey::sha256Hex(const QByteArray &archive)
{
    // The digest in lowercase hex, 64 characters long.
    return QString::fromLatin1(QCryptographicHash::hash(archive, QCryptographicHash::Sha256).toHex());
}

bool writeFile(const QString &path, const QByteArray &bytes)
{
    // The folder is made first. If mkpath fails, the open below fails and the result is false.
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
}

quint16 closedPort()
{
    // Port 0 lets the system pick a free port. Closing the server afterwards leaves that port with
    // nothing listening.
    QTcpServer probe;
    if (!probe.listen(QHostAddress::LocalHost, 0))
        qFatal("cannot find a free port");
    const quint16 port = probe.serverPort();
    probe.close();
    return port;
}

void addUnreachableServiceRows()
{
    // Each row fills this single bool column in turn: true for the closed-port row, false for the
    // untrusted-certificate row.
    QTest::addColumn<bool>("closed");
    QTest::newRow("closed port") << true;
    QTest::newRow("certificate not trusted") << false;
}
