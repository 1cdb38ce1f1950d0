// SPDX-License-Identifier: GPL-3.0-or-later
#include "update/ArchiveVerifier.h"

#include "update/SignatureVerifier.h"

#include <QByteArray>
#include <sodium.h>

namespace {
// Never returns: every refusal throws ToolVerificationError with the archive's name, the reason
// and the note that the installed tool stays.
[[noreturn]] void refuse(const QString &name, const QString &why)
{
    throw ToolVerificationError(
        QString(QStringLiteral("The %1 archive was refused: ") + why + QStringLiteral("; the installed tool is kept"))
            .arg(name)
            .toStdString());
}
} // namespace

void ArchiveVerifier::checkAnnouncement(const QString &name, const QString &sha256Hex, const QString &signatureBase64,
                                        const QString &publicKeyBase64)
{
    // sodium_init returns a negative value only on failure; 1 (already started) also passes, so
    // repeated calls are fine.
    if (sodium_init() < 0)
        refuse(name, QStringLiteral("the signature library cannot start"));
    const QByteArray publicKey = QByteArray::fromBase64(publicKeyBase64.trimmed().toLatin1());
    // The key is judged after base64 decoding, so a blank or malformed setting decodes to the
    // wrong length and is refused before the digest is looked at.
    if (publicKey.size() != crypto_sign_PUBLICKEYBYTES)
        refuse(name, QStringLiteral("no valid signing key is configured (setting toolSigningPublicKey)"));
    const QByteArray digest = QByteArray::fromHex(sha256Hex.trimmed().toLatin1());
    // The hex must decode to exactly 32 bytes; malformed hex gives another length and is refused.
    if (digest.size() != crypto_hash_sha256_BYTES)
        refuse(name, QStringLiteral("the update service gave no SHA-256 digest"));
    const QByteArray signature = QByteArray::fromBase64(signatureBase64.trimmed().toLatin1());
    // What is signed is the raw 32-byte digest, not its hex text or the archive; a signature of
    // the wrong length is refused before libsodium is called.
    if (signature.size() != crypto_sign_BYTES ||
        crypto_sign_verify_detached(reinterpret_cast<const unsigned char *>(signature.constData()),
                                    reinterpret_cast<const unsigned char *>(digest.constData()), digest.size(),
                                    reinterpret_cast<const unsigned char *>(publicKey.constData())) != 0)
        refuse(name, QStringLiteral("its signature does not verify"));
}
