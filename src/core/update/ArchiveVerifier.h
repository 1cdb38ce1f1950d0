// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>

// Tool archives of the update service hold programs that Lumora runs: the SHA-256 digest the
// service announces for one must carry the maker's Ed25519 signature, and the archive fetched
// must then have that digest.
namespace ArchiveVerifier {
// Throws ToolVerificationError naming the archive and what is wrong with its announcement:
// no usable key, no digest, or a signature that does not verify.
void checkAnnouncement(const QString &name, const QString &sha256Hex, const QString &signatureBase64,
                       const QString &publicKeyBase64);
} // namespace ArchiveVerifier
