// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QByteArray>
#include <QList>
#include <QSslCertificate>
#include <QSslKey>
#include <QString>
#include <QStringList>

#include <optional>

// Fixtures for the update service and its tool archives: a certificate for an HTTPS
// LocalMediaServer, zip archives with any entry names, and an Ed25519 signing key.

// A self-signed certificate for IP 127.0.0.1 (subjectAltName and common name) with its key,
// made by the system's openssl in `folder` (files c.pem and k.pem). Valid for two days.
struct TlsIdentity
{
    QSslCertificate certificate;
    QSslKey key;
    QString certificateFile;
    QString keyFile;
};
std::optional<TlsIdentity> makeLocalTlsIdentity(const QString &folder, QString *error = nullptr);

// One entry of a test archive. A name ending in '/' is a folder entry. The name is stored as
// given, so an archive can hold "../evil" or "/abs/evil" as a hostile one would.
struct ZipEntry
{
    QString name;
    QByteArray bytes;
    bool executable = true; // unix mode 0755 rather than 0644 in the entry's attributes
};
// The archive's bytes; empty when libzip fails.
QByteArray makeZip(const QList<ZipEntry> &entries);
bool writeZip(const QString &path, const QList<ZipEntry> &entries);
// The entry names as stored, in order (to show a hostile name really is in the archive).
QStringList zipEntryNames(const QByteArray &archive);

// A fresh Ed25519 key pair (libsodium); signs archives the way tool archives are signed:
// the detached signature of the archive's raw 32-byte SHA-256 digest.
class SigningKey final
{
public:
    SigningKey();

    QString publicKeyBase64() const;
    QString signatureBase64(const QByteArray &archive) const;

    static QString sha256Hex(const QByteArray &archive);

private:
    QByteArray m_publicKey;
    QByteArray m_secretKey;
};

// Writes `bytes` to `path`, making its folder first (an installed tool, a settings file).
bool writeFile(const QString &path, const QByteArray &bytes);

// A port on 127.0.0.1 where nothing listens.
quint16 closedPort();

// The two ways the update service cannot be reached, as the rows of a data-driven test:
// bool column "closed", true for a port where nothing listens, false for a service whose
// self-signed certificate the client does not trust.
void addUnreachableServiceRows();
