// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QByteArray>
#include <QString>
#include <stdexcept>

class ArchiveVerificationError : public std::runtime_error
{
public:
    using std::runtime_error::runtime_error;
};

// Tool archives hold programs that Lumora runs: each must match the SHA-256 digest the update
// service announced, and that digest must carry the maker's Ed25519 signature.
namespace ArchiveVerifier {
// Throws ArchiveVerificationError naming the archive and what did not match.
void verify(const QString &name, const QByteArray &archive, const QString &sha256Hex, const QString &signatureBase64,
            const QString &publicKeyBase64);
QString sha256Hex(const QByteArray &data);
} // namespace ArchiveVerifier
