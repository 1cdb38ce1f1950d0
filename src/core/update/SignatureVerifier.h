// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QByteArray>
#include <QCoro/QCoroTask>
#include <QString>
#include <stdexcept>

// Something fetched for a tool did not pass its check (signature, digest, a program that
// does not run); the message says which and why.
class ToolVerificationError : public std::runtime_error
{
public:
    using std::runtime_error::runtime_error;
};

// Checks detached OpenPGP signatures with Debian's gpgv, run with an argument list against a
// keyring made from one public key in a private temporary folder; the program's own keyrings
// and the user's are never used.
namespace SignatureVerifier {
// Completes when `signature` is a good signature of `data` by `publicKey` (armored or
// binary); throws ToolVerificationError naming `what` otherwise.
QCoro::Task<void> verifyDetached(QByteArray data, QByteArray signature, QByteArray publicKey, QString what);
} // namespace SignatureVerifier
